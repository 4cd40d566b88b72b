#include "support/SceneHarness.h"

#include <utility>

#include "effects/BaseEase.h"

namespace testsupport {

SceneHarness::SceneHarness(SceneSetup setup) : hw(setup.screen) {
  if (!setup.device) {
    audio = std::make_shared<scene::RecordingAudio>();
    setup.device = audio;
  }
  scene::setAudioBackend(std::move(setup.device));
  if (setup.eases) w.setEaseCatalog(&BaseEaseCatalog::instance());
  if (!setup.layers.empty()) w.setSortingLayers(setup.layers);
  camera = w.createNode("Main Camera");
  camera->setPosition({0, 0, -10});
  w.setMainCamera(camera->addComponent<scene::Camera>());
  if (setup.adaptation) adaptation = camera->addComponent<ScreenAdaptation>();
  prefabs::registerTextPrefabs(w);
  prefabs::registerSoundPrefabs(w);

  scene::Node* c = w.createNode("GameControl");
  control = c->addComponent<QuietControl>();
  control->CameraObject = adaptation;
  control->Sound = w.instantiate(prefabs::kSoundLink, c)->getComponent<SoundManage>();
}

SceneHarness::~SceneHarness() {
  scene::setAudioBackend(nullptr);
  // Now as well as after the world: a scene's own members (a preference store, say) are gone
  // already, and the world's teardown must not reach them through the statics.
  resetGameGlobals();
}

void SceneHarness::tapOn(const scene::Node& n) {
  const scene::Vec3 d = CoordinateSystem::WorldToFlash(n.position());
  hw.tap({d.x, d.y});
}

size_t SceneHarness::plays(const std::string& clip) const {
  size_t n = 0;
  if (audio)
    for (const auto& p : audio->plays) n += p.clip == clip ? 1u : 0u;
  return n;
}

}  // namespace testsupport
