#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/ScreenAdaptation.h"
#include "effects/BaseEase.h"
#include "levels/LevelConfig.h"
#include "levels/LevelIcon.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "prefabs/LevelPrefabs.h"
#include "prefabs/SoundPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/Audio.h"
#include "scene/Camera.h"
#include "scene/Prefs.h"
#include "scene/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "sound/SoundManage.h"

namespace levelmap_test {

inline const std::string kButtonClip = "sound/effect_1.wav";

// What the controller did, in order, with how many sounds had played by then.
struct Arrival {
  int index;
  scene::ParamsPtr table;
  size_t soundsBefore;
};
inline std::vector<Arrival>* arrivals = nullptr;
inline std::shared_ptr<scene::RecordingAudio> audio;

// Stands for the menu and board pages: records that the controller brought it up.
class ArrivalPage : public PageInterface {
 public:
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override {
    if (init) return;
    init = true;
    PageInterface::OnInit(game, index);
    if (arrivals) arrivals->push_back({index, table, audio ? audio->plays.size() : 0});
  }
  void Dispose() override { PageInterface::Dispose(); }
};

class QuietControl : public GameControl {
 public:
  void start() override {}
  void onQuit() override {}
  void onFocus(bool) override {}
};

// Progress as the saved data leaves it: unlock, current and before levels, and level scores.
struct Progress {
  int total = 20;
  int unlock = 1;
  int current = 1;
  int before = -1;
  std::vector<int> scores;
};

// The level page on its controller, built from the real templates.
struct LevelMapScene {
  explicit LevelMapScene(scene::ScreenSize screen = {480, 800}) : hw(screen) {
    GameData::ResetForTests();
    GameConfig::ResetForTests();
    LevelConfig::ResetForTests();
    ScreenAdaptation::clip_height = 0;
    CoordinateSystem::Reinit(480, 800);
    GameData::SetPreferenceStore(&prefs);
    audio = std::make_shared<scene::RecordingAudio>();
    scene::setAudioBackend(audio);
    arrivals = &log;
    w.setEaseCatalog(&BaseEaseCatalog::instance());
    scene::Node* cam = w.createNode("Main Camera");
    cam->setPosition({0, 0, -10});
    w.setMainCamera(cam->addComponent<scene::Camera>());
    adaptation = cam->addComponent<ScreenAdaptation>();
    prefabs::registerTextPrefabs(w);
    prefabs::registerSoundPrefabs(w);
    prefabs::registerLevelPrefabs(w);
    w.registerTemplate("arrival", [](scene::World& world, scene::Node& parent) {
      scene::Node* n = world.createNode("arrival", &parent);
      n->addComponent<ArrivalPage>();
      return n;
    });
    scene::Node* c = w.createNode("GameControl");
    control = c->addComponent<QuietControl>();
    control->Sound = w.instantiate(prefabs::kSoundLink, c)->getComponent<SoundManage>();
    control->Pages = {"arrival", "arrival", "arrival", "arrival", "arrival"};
    control->CameraObject = adaptation;
  }
  ~LevelMapScene() {
    arrivals = nullptr;
    scene::setAudioBackend(nullptr);
    audio.reset();
    ScreenAdaptation::clip_height = 0;
    CoordinateSystem::Reinit(480, 800);
    GameData::ResetForTests();
    GameConfig::ResetForTests();
    LevelConfig::ResetForTests();
  }
  LevelMapScene(const LevelMapScene&) = delete;
  LevelMapScene& operator=(const LevelMapScene&) = delete;

  static void setProgress(const Progress& p) {
    LevelConfig::init();
    LevelConfig::total_level = p.total;
    for (int i = 0; i < p.total; ++i) GameConfig::levelList.push_back(LevelUO{});
    LevelConfig::unlock_level = p.unlock;
    LevelConfig::current_level = p.current;
    LevelConfig::before_level = p.before;
    GameData::levelScoreAry = p.scores;
    GameData::levelScoreAry.resize(static_cast<size_t>(p.total), 0);
    GameData::levelStarAry.assign(static_cast<size_t>(p.total), 0);
  }

  // The page as the controller brings it in: made, a frame for its start, then OnInit.
  LevelPage* open(const Progress& p) {
    setProgress(p);
    scene::Node* n = w.instantiate(prefabs::kLevelPageLink, &control->node());
    page = n ? n->getComponent<LevelPage>() : nullptr;
    if (!page) return nullptr;
    control->CurGameView = n;
    GameControl::GAME_STATE = GameControl::LEVEL_INDEX;
    hw.step();
    page->OnInit(*control, GameControl::LEVEL_INDEX, scene::makeParams());
    return page;
  }

  std::vector<LevelSelectThume*> thumbs() const {
    std::vector<LevelSelectThume*> out;
    for (const auto& r : page->SelectObj_ary)
      if (auto* t = dynamic_cast<LevelSelectThume*>(r.get())) out.push_back(t);
    return out;
  }
  LevelSelectThume* thumb(int level) const {
    for (LevelSelectThume* t : thumbs())
      if (t->levelId == level) return t;
    return nullptr;
  }
  size_t buttonSounds() const {
    size_t n = 0;
    for (const auto& p : audio->plays) n += p.clip == kButtonClip ? 1u : 0u;
    return n;
  }
  void tapOn(const scene::Node& n) {
    const scene::Vec3 d = CoordinateSystem::WorldToFlash(n.position());
    hw.tap({d.x, d.y});
  }

  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  scene::MemoryPreferences prefs;
  std::vector<Arrival> log;
  ScreenAdaptation* adaptation = nullptr;
  QuietControl* control = nullptr;
  LevelPage* page = nullptr;
};

}  // namespace levelmap_test
