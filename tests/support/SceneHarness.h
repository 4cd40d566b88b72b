#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "display/CoordinateSystem.h"
#include "display/ScreenAdaptation.h"
#include "prefabs/SoundPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/host/TestDriver.h"
#include "scene/sound/Audio.h"
#include "sound/SoundManage.h"
#include "support/GameGlobals.h"
#include "support/QuietControl.h"

namespace testsupport {

// What a scene needs beyond the common part.
struct SceneSetup {
  scene::ScreenSize screen{480, 800};
  // The sorting layers, "Default" first; empty keeps the world's own list.
  std::vector<std::string> layers;
  // The game's ease catalogue, for scenes whose objects tween.
  bool eases = true;
  // A screen adaptation on the camera, handed to the controller but not run.
  bool adaptation = false;
  // The sound device; when none, a RecordingAudio kept in `audio`.
  std::shared_ptr<scene::AudioBackend> device;
};

// What every scene of the game's tests starts from: the game's statics reset before the world
// is made and after it is gone, a sound device, a main camera at z -10, the text and sound
// templates, and a quiet controller with its sound player.
class SceneHarness {
 public:
  explicit SceneHarness(SceneSetup setup = {});
  ~SceneHarness();
  SceneHarness(const SceneHarness&) = delete;
  SceneHarness& operator=(const SceneHarness&) = delete;

 private:
  // Declared first: made before the world and destroyed after it.
  GlobalsReset globals_;

 public:
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  // Null when the scene brought its own device.
  std::shared_ptr<scene::RecordingAudio> audio;
  scene::Node* camera = nullptr;
  ScreenAdaptation* adaptation = nullptr;
  QuietControl* control = nullptr;

  // Presses and releases at the design point under a node's centre.
  void tapOn(const scene::Node& n);
  // How often a clip was played on the recording device.
  size_t plays(const std::string& clip) const;
};

}  // namespace testsupport
