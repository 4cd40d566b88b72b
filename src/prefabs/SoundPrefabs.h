#pragma once

#include <string>
#include <string_view>

#include "scene/system/Platform.h"

namespace scene {
class World;
}

namespace prefabs {

inline constexpr std::string_view kSoundLink = "Sound_link";
inline constexpr std::string_view kMusicLink = "Music_link";

// The clips' format: WAV on the desktop (read with no decoder's memory or start-up), Ogg Vorbis
// in the browser (a tenth of the download). The art generator writes the one the build ships.
inline constexpr std::string_view kSoundExtension = scene::kBrowser ? ".ogg" : ".wav";

// "sound/effect_N.<ext>" for the effects 1..9; "sound/music.<ext>".
std::string effectClip(int n);
std::string musicClip();

// The effect player with its nine clips and the music player with the looping music.
void registerSoundPrefabs(scene::World& world);

}  // namespace prefabs
