#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelConfig.h"
#include "levels/LevelIcon.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "prefabs/LevelPrefabs.h"
#include "prefabs/SoundPrefabs.h"
#include "scene/host/TestDriver.h"
#include "scene/sound/Audio.h"
#include "scene/storage/Prefs.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/SceneHarness.h"
#include "support/StandInPage.h"

namespace levelmap_test {

inline const std::string kButtonClip = prefabs::effectClip(1);

// What the controller did, in order, with how many sounds had played by then.
using Arrival = testsupport::StandInPage::Arrival;

// Progress as the saved data leaves it: unlock, current and before levels, and level scores.
struct Progress {
  int total = 20;
  int unlock = 1;
  int current = 1;
  int before = -1;
  std::vector<int> scores;
};

// The level page on its controller, built from the real templates.
struct LevelMapScene : testsupport::SceneHarness {
  explicit LevelMapScene(scene::ScreenSize screen = {480, 800})
      : SceneHarness({.screen = screen, .adaptation = true}) {
    GameData::SetPreferenceStore(&prefs);
    prefabs::registerLevelPrefabs(w);
    w.registerTemplate("arrival", [](scene::World& world, scene::Node& parent) {
      scene::Node* n = world.createNode("arrival", &parent);
      n->addComponent<testsupport::StandInPage>();  // the menu, the board
      return n;
    });
    control->Pages = {"arrival", "arrival", "arrival", "arrival", "arrival"};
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
  size_t buttonSounds() const { return plays(kButtonClip); }

  scene::MemoryPreferences prefs;
  std::vector<Arrival> log;
  testsupport::StandInPage::Record record{log, audio};
  LevelPage* page = nullptr;
};

}  // namespace levelmap_test
