// The editor page in the game's own scene: painting by press and drag, undo and redo by
// buttons, the rules shown on their squares and keeping the level from being saved, saving,
// a test play on the board page and the way back to the editor with the level as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/GameConfig.h"
#include "board/LevelFile.h"
#include "board/MainPage.h"
#include "display/CoordinateSystem.h"
#include "display/GameButton.h"
#include "editor/EditorPage.h"
#include "levels/LevelPage.h"
#include "scene/core/Node.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "support/OfflineGame.h"
#include "support/Screenshots.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;

class EditorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("orbelle-editor-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    EditorPage::DefaultFolder = (dir / "levels").string();
    game.start();
    ASSERT_TRUE(until([&] { return game.shown<MenuPage>() != nullptr; }));
  }
  void TearDown() override { fs::remove_all(dir); }

  template <class Pred>
  bool until(Pred done, int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      game.hw.step(1);
      if (done()) return true;
    }
    return false;
  }
  EditorPage* open(const std::string& file) {
    game.control()->GoToPage(GameControl::EDIT_INDEX, scene::makeParams({{"File", file}}));
    EXPECT_TRUE(until([&] { return game.shown<EditorPage>() != nullptr; }));
    return game.shown<EditorPage>();
  }
  scene::Vec2 squarePoint(EditorPage& page, int k) {
    const scene::Vec3 p =
        CoordinateSystem::WorldToFlash(page.Squares[static_cast<size_t>(k)].node->position());
    return {p.x, p.y};
  }
  void tap(const scene::Ref<GameButton>& b) {
    ASSERT_TRUE(b);
    game.tapNode(b->node());
    game.hw.step(2);
  }
  // A picture to look at, on request (ORBELLE_SHOT_DIR).
  void shot(const char* name) {
    if (const auto path = testsupport::requestedShotPath(name)) {
      scene::OffscreenRenderer r(game.hw.world().screenSize());
      r.draw(game.hw.world());
      EXPECT_TRUE(r.savePng(*path));
    }
  }
  int toolIndex(EditorPage& page, LevelDesign::Tool t) {
    for (size_t i = 0; i < page.Tools.size(); ++i)
      if (page.Tools[i] == t) return static_cast<int>(i);
    return -1;
  }

  testsupport::OfflineGame game{"editor"};
  fs::path dir;
};

TEST_F(EditorPageTest, DrawTestAndComeBackAsItWas) {
  const fs::path file = dir / "Garden.txt";
  EditorPage* page = open(file.string());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->design().unsaved());

  // A drag of one-hit bricks along the top row, mirrored left to right.
  const int brick = toolIndex(*page, {LevelDesign::Kind::Brick1});
  ASSERT_GE(brick, 0);
  tap(page->ToolButtons[static_cast<size_t>(brick)]);
  EXPECT_EQ(page->tool(), brick);
  tap(page->MirrorXButton);
  EXPECT_TRUE(page->design().mirrorLeftRight);
  game.hw.press(squarePoint(*page, 0));
  game.hw.step(1);
  game.hw.drag(squarePoint(*page, 1));
  game.hw.step(1);
  game.hw.drag(squarePoint(*page, 2));
  game.hw.step(1);
  game.hw.release(squarePoint(*page, 2));
  game.hw.step(1);
  for (int c : {0, 1, 2, 5, 6, 7}) EXPECT_EQ(page->design().at(0, c).B, 1) << c;
  EXPECT_EQ(page->design().at(0, 3).B, 0);

  // A preset gem on a hole: shown on its square, and the level is not saved.
  tap(page->MirrorXButton);
  tap(page->ToolButtons[static_cast<size_t>(toolIndex(*page, {LevelDesign::Kind::Hole}))]);
  game.hw.tap(squarePoint(*page, 20));
  game.hw.step(1);
  tap(page->ToolButtons[static_cast<size_t>(toolIndex(*page, {LevelDesign::Kind::Gem, 3}))]);
  game.hw.tap(squarePoint(*page, 20));
  game.hw.step(1);
  ASSERT_EQ(page->problems().size(), 1u);
  EXPECT_EQ(page->problems()[0].square, 20);
  EXPECT_TRUE(page->Squares[20].problem->activeSelf());
  EXPECT_FALSE(page->Squares[19].problem->activeSelf());
  shot("editor_rule_broken.png");
  tap(page->SaveButton);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_NE(page->statusText().find("square 2,4 has a preset gem on a hole"), std::string::npos)
      << page->statusText();

  // Undo takes the gem back; redo and undo again; then it saves.
  tap(page->UndoButton);
  EXPECT_TRUE(page->problems().empty());
  EXPECT_FALSE(page->Squares[20].problem->activeSelf());
  tap(page->RedoButton);
  EXPECT_EQ(page->problems().size(), 1u);
  tap(page->UndoButton);
  tap(page->SaveButton);
  ASSERT_TRUE(fs::exists(file));
  const auto saved = LevelFile::open(file.string(), nullptr);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(LevelFile::text(*saved), LevelFile::text(page->design().squares()));
  EXPECT_FALSE(page->design().unsaved());
  const std::string before = LevelFile::text(page->design().squares());

  // Test: the board page plays it; leaving the board comes back to the editor.
  tap(page->TestButton);
  ASSERT_TRUE(until([&] {
    MainPage* board = game.shown<MainPage>();
    return board && board->GameField;
  }));
  MainPage* board = game.shown<MainPage>();
  game.hw.step(30);
  shot("editor_test_play.png");
  EXPECT_TRUE(board->testPlay());
  EXPECT_EQ(board->board.m_backs_detonations_num, 6 + 0) << "the six bricks drawn";
  board->handlePaused();
  ASSERT_TRUE(until([&] { return static_cast<bool>(board->PausedWinObj); }));
  board->HandleResume("menu");
  ASSERT_TRUE(until([&] { return game.shown<EditorPage>() != nullptr; }));
  page = game.shown<EditorPage>();
  EXPECT_EQ(LevelFile::text(page->design().squares()), before);
  EXPECT_EQ(page->file(), file.string());
  EXPECT_TRUE(page->design().canUndo()) << "its history came back too";
}

TEST_F(EditorPageTest, LeavingWithUnsavedChangesAsksFirst) {
  EditorPage* page = open("");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(fs::path(page->file()).parent_path(), dir / "levels");
  game.hw.tap(squarePoint(*page, 9));
  game.hw.step(1);
  ASSERT_TRUE(page->design().unsaved());
  tap(page->BackButton);
  EXPECT_TRUE(page->confirming());
  tap(page->StayButton);
  EXPECT_FALSE(page->confirming());
  EXPECT_EQ(game.shown<EditorPage>(), page);
  const std::string file = page->file();
  tap(page->BackButton);
  tap(page->LeaveButton);
  EXPECT_TRUE(until([&] { return game.shown<LevelPage>() != nullptr; }));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(EditorPageTest, AFileThatIsNoLevelOpensWithAMessageAndStaysAsItWas) {
  const fs::path file = dir / "notes.txt";
  ASSERT_TRUE(scene::writeText(file.string(), "shopping list"));
  EditorPage* page = open(file.string());
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->statusText().find("is not a level file"), std::string::npos)
      << page->statusText();
  EXPECT_NE(page->file(), file.string());
  tap(page->SaveButton);
  EXPECT_EQ(scene::readText(file.string()), "shopping list");
}

}  // namespace
}  // namespace editor_test
