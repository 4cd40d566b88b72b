#pragma once

// The whole game in a headless world, with a player who reaches the board the way a person
// does: START on the menu, then a level on the map.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/MainPage.h"
#include "display/GameButton.h"
#include "levels/LevelPage.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Files.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "shell/ModesPage.h"
#include "support/OfflineGame.h"

namespace mainpage_test {

class BoardScene : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  BoardScene() {
    hw.world().random().seed(7);
    game.start();
    hw.run(0.3);
  }

  template <class Page>
  Page* shown() const {
    return game.shown<Page>();
  }
  GameControl* control() const { return game.control(); }
  void tapNode(const scene::Node& n) { game.tapNode(n); }

  // Menu → map → level n, until the field has slid in.
  MainPage* openLevel(int n) {
    readCatalogue();
    if (!shown<LevelPage>()) return nullptr;
    control()->LevelSelectHandle(n);
    hw.run(0.8);
    MainPage* page = shown<MainPage>();
    if (page) hw.run(0.4);  // the field's slide-in
    return page;
  }

  // Menu → modes page → a board of that mode, until the field has slid in.
  MainPage* openMode(GameMode mode) {
    if (MenuPage* menu = shown<MenuPage>()) {
      tapNode(menu->ModesButton->node());
      hw.run(0.8);
    }
    ModesPage* modes = shown<ModesPage>();
    const ModesPage::Entry* e = modes ? modes->entry(mode) : nullptr;
    if (!e || !e->Play) return nullptr;
    tapNode(e->Play->node());
    hw.run(0.8);
    MainPage* page = shown<MainPage>();
    if (page) hw.run(0.4);  // the field's slide-in
    return page;
  }

  // A level of the player's own, played as level `n` of the catalogue (read from the cache).
  void useLevelFile(int n, const std::string& name, const std::string& text) {
    ASSERT_TRUE(scene::writeText((game.data / "Resources" / (name + ".txt")).string(), text));
    ASSERT_GE(static_cast<int>(GameConfig::levelList.size()), n);
    LevelUO& entry = GameConfig::levelList[static_cast<size_t>(n - 1)];
    entry.Check = false;
    entry.isResources = false;
    entry.levelFile = name;
  }

  // The board's first valid swap dragged by the pointer, a frame for each of press, drag and
  // release.
  void dragFirstMove(MainPage::Board& b) {
    const Move m = b.m_possible_moves.front();
    const auto p = b.getPointFromIndex(m.SRC);
    const auto q = b.getPointFromIndex(m.DEST);
    hw.press({static_cast<float>(p.x), static_cast<float>(p.y)});
    hw.step(1, kFrame);
    hw.drag({static_cast<float>(q.x), static_cast<float>(q.y)});
    hw.step(1, kFrame);
    hw.release({static_cast<float>(q.x), static_cast<float>(q.y)});
    hw.step(1, kFrame);
  }

  // The menu's START: the map reads the catalogue.
  void readCatalogue() {
    if (MenuPage* menu = shown<MenuPage>()) {
      tapNode(menu->PlayButton->node());
      hw.run(0.8);
    }
  }

  testsupport::OfflineGame game{"board"};
  scene::HeadlessWorld& hw = game.hw;
};

// 64 squares from a picture: '.' a plain square, '1'/'2' bricks, '#' a hole; presets from a
// second picture of gem codes ('1'…'7', 'B' bomb, '.' none).
inline std::string levelXml(const std::string& bricks, const std::string& gems = "") {
  std::string out = "<cells>";
  int k = 0;
  for (size_t i = 0; i < bricks.size(); ++i) {
    const char ch = bricks[i];
    if (ch != '.' && ch != '1' && ch != '2' && ch != '#') continue;
    const int b = ch == '#' ? -1 : ch == '.' ? 0 : ch - '0';
    int c = -1;
    if (!gems.empty()) {
      int seen = 0;
      for (char g : gems) {
        if (g == ' ' || g == '\n') continue;
        if (seen++ == k) {
          c = g == '.' ? -1 : g == 'B' ? 21 : g - '0';
          break;
        }
      }
    }
    out += "<cl b=\"" + std::to_string(b) + "\" c=\"" + std::to_string(c) + "\"/>";
    ++k;
  }
  return out + "</cells>";
}

}  // namespace mainpage_test
