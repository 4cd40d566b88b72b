#include "scene/sound/Audio.h"

namespace scene {

// The page has no sound server to stream to: the mixer plays through SDL's Web Audio device.
std::unique_ptr<AudioBackend> openPulseAudio(std::string* why) {
  if (why) *why = "no sound server in the browser";
  return nullptr;
}

}  // namespace scene
