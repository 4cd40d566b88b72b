// Keys and controller buttons through the whole game, offline: each action must become a press
// at the spot of the button, level or square it means, so the very handler a tap there reaches
// runs, and nothing of the game's own rules is touched.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/DesktopActivity.h"
#include "app/DesktopInput.h"
#include "app/InputNavigator.h"
#include "app/LocalLeaderboard.h"
#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "board/MouseEvent.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "editor/EditorPage.h"
#include "levels/LevelConfig.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "platform/Popup.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/GameScene.h"
#include "prefabs/KeyCursorPrefabs.h"
#include "prefabs/Layout.h"
#include "prefabs/PagePrefabs.h"
#include "scene/core/Camera.h"
#include "scene/host/Host.h"
#include "scene/render/RenderOffscreen.h"
#include "shell/GameControl.h"
#include "shell/HelpPage.h"
#include "shell/MenuPage.h"
#include "shell/ModesPage.h"
#include "support/Screenshots.h"
#include "windows/ComlpetedWin.h"
#include "windows/ModeOverWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"

namespace {

using scene::InputEvent;

class KeyNavigation : public mainpage_test::BoardScene {
 protected:
  KeyNavigation() {
    prefabs::registerDesktopOverlays(w, prefabs::gameLayers());
    prefabs::registerKeyCursor(w);
    // Every press that reaches the world, with what a pointer press there picks.
    w.setInputListener([this](scene::World::Input kind, scene::Vec2 at) {
      if (kind == scene::World::Input::Down) presses.push_back(w.pick(at));
    });
  }

  // One action, then the frame that handles its press and release.
  void act(NavAction a) {
    presses.clear();
    input.navigator().apply(a);
    hw.step();
    input.afterFrame();
  }
  void key(scene::Key k, bool alt = false) {
    presses.clear();
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = k;
    e.alt = alt;
    input.handle(e);
    hw.step();
    input.afterFrame();
  }
  void pad(scene::PadButton b) {
    presses.clear();
    InputEvent e;
    e.kind = InputEvent::Kind::PadButtonDown;
    e.button = b;
    e.pad = 0;
    input.handle(e);
    e.kind = InputEvent::Kind::PadButtonUp;
    input.handle(e);
    hw.step();
    input.afterFrame();
  }
  // The one press of the last action landed on this node.
  void expectPressedOn(const scene::Node* n) {
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], n);
  }
  // Menu → modes page by keys: down past START, Help and High Score to MODES, then Enter.
  ModesPage* modesByKeys() {
    MenuPage* menu = shown<MenuPage>();
    if (!menu) {
      ADD_FAILURE() << "no menu";
      return nullptr;
    }
    for (int i = 0; i < 4; ++i) key(scene::Key::Down);
    EXPECT_EQ(input.navigator().focused(), &menu->ModesButton->node());
    key(scene::Key::Enter);
    expectPressedOn(&menu->ModesButton->node());
    hw.run(0.8);
    return shown<ModesPage>();
  }
  // Menu → map by keys, then level 1 by keys, until its field has slid in.
  MainPage* boardByKeys() {
    key(scene::Key::Enter);
    hw.run(0.8);
    if (!shown<LevelPage>()) return nullptr;
    key(scene::Key::Enter);
    hw.run(1.6);
    return shown<MainPage>();
  }

  scene::World& w = hw.world();
  int fullscreenToggles = 0;
  DesktopInput input{w, [this] { ++fullscreenToggles; }};
  std::vector<scene::Node*> presses;
};

TEST_F(KeyNavigation, EnterOnTheMenuPressesStart) {
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr);
  key(scene::Key::Enter);
  expectPressedOn(&menu->PlayButton->node());
  hw.run(0.8);
  EXPECT_NE(shown<LevelPage>(), nullptr);
  EXPECT_FALSE(input.navigator().cursorShown());  // Enter acts without showing the cursor
}

TEST_F(KeyNavigation, ArrowsMoveTheFocusBetweenTheMenuButtons) {
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr);
  key(scene::Key::Down);  // shows the focus on START
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(input.navigator().focused(), &menu->PlayButton->node());
  ASSERT_NE(input.navigator().cursorNode(), nullptr);
  EXPECT_TRUE(input.navigator().cursorNode()->activeInHierarchy());
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &menu->HelpButton->node());
  key(scene::Key::Space);
  expectPressedOn(&menu->HelpButton->node());
  hw.run(0.8);
  HelpPage* help = shown<HelpPage>();
  ASSERT_NE(help, nullptr);
  // Escape is the help page's way back.
  key(scene::Key::Escape);
  expectPressedOn(&help->Back->node());
  hw.run(0.8);
  EXPECT_NE(shown<MenuPage>(), nullptr);
}

TEST_F(KeyNavigation, PointerHidesTheCursor) {
  key(scene::Key::Down);
  ASSERT_TRUE(input.navigator().cursorShown());
  InputEvent move;
  move.kind = InputEvent::Kind::Pointer;
  move.x = 100;
  move.y = 100;
  input.handle(move);  // the first position seen: nothing moved yet
  EXPECT_TRUE(input.navigator().cursorShown());
  move.x = 140;
  input.handle(move);
  hw.step();
  input.afterFrame();
  EXPECT_FALSE(input.navigator().cursorShown());
  EXPECT_FALSE(input.navigator().cursorNode()->activeInHierarchy());
}

TEST_F(KeyNavigation, TheMapStartsFlipsAndGoesBack) {
  key(scene::Key::Enter);
  hw.run(0.8);
  LevelPage* map = shown<LevelPage>();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(LevelConfig::unlock_level, 1);
  // The first arrow shows the focus on the current level.
  key(scene::Key::Up);
  ASSERT_NE(input.navigator().focused(), nullptr);
  const auto* thumb = input.navigator().focused()->getComponent<LevelSelectThume>();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->levelId, 1);
  // No other level is open on this page: Right turns the page, as the next arrow does.
  const int page = map->map_id;
  key(scene::Key::Right);
  expectPressedOn(&map->flipNext->node());
  hw.run(0.8);
  EXPECT_EQ(map->map_id, page + 1);
  key(scene::Key::Left);
  expectPressedOn(&map->flipPrev->node());
  hw.run(0.8);
  EXPECT_EQ(map->map_id, page);
  // Escape is the map's menu button.
  key(scene::Key::Escape);
  expectPressedOn(&map->MenuButton->node());
  hw.run(0.8);
  EXPECT_NE(shown<MenuPage>(), nullptr);
}

// With several levels open the arrows walk between them the way they point, over the locked
// ones, and Enter starts the one in focus.
TEST_F(KeyNavigation, TheArrowsWalkBetweenOpenLevels) {
  LevelConfig::unlock_level = 6;
  LevelConfig::current_level = 6;
  key(scene::Key::Enter);
  hw.run(0.8);
  ASSERT_NE(shown<LevelPage>(), nullptr);
  auto focusedLevel = [this] {
    const scene::Node* n = input.navigator().focused();
    const auto* t = n ? n->getComponent<LevelSelectThume>() : nullptr;
    return t ? t->levelId : -1;
  };
  key(scene::Key::Down);  // shows the focus on the current level
  EXPECT_EQ(focusedLevel(), 6);
  struct Step {
    scene::Key key;
    float dx, dy;  // the way the focus must have moved (y up)
  };
  int moved = 0;
  for (const Step& st : {Step{scene::Key::Up, 0, 1}, Step{scene::Key::Left, -1, 0},
                         Step{scene::Key::Right, 1, 0}, Step{scene::Key::Down, 0, -1}}) {
    const scene::Node* before = input.navigator().focused();
    ASSERT_NE(before, nullptr);
    const scene::Vec3 a = before->position();
    key(st.key);
    EXPECT_TRUE(presses.empty());
    const scene::Node* after = input.navigator().focused();
    ASSERT_NE(after, nullptr);
    const scene::Vec3 b = after->position();
    if (after == before) continue;  // nothing open that way
    ++moved;
    EXPECT_GT((b.x - a.x) * st.dx + (b.y - a.y) * st.dy, 0.1f);
    EXPECT_LE(focusedLevel(), 6);
  }
  EXPECT_GE(moved, 3);  // levels 1-6 lie on two rows of the map
  key(scene::Key::Left);
  const int chosen = focusedLevel();
  ASSERT_GE(chosen, 1);
  key(scene::Key::Enter);
  ASSERT_EQ(presses.size(), 1u);
  hw.run(1.6);
  MainPage* board = shown<MainPage>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->level(), chosen);
}

TEST_F(KeyNavigation, EnterOnTheMapStartsTheCurrentLevel) {
  key(scene::Key::Enter);
  hw.run(0.8);
  LevelPage* map = shown<LevelPage>();
  ASSERT_NE(map, nullptr);
  scene::Node* level1 = nullptr;
  for (const auto& p : map->SelectObj_ary)
    if (auto* t = dynamic_cast<LevelSelectThume*>(p.get()); t && t->levelId == 1)
      level1 = &t->node();
  key(scene::Key::Enter);
  expectPressedOn(level1);
  hw.run(1.6);
  MainPage* board = shown<MainPage>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->level(), 1);
}

TEST_F(KeyNavigation, TheBoardCursorSelectsAndSwapsAsTaps) {
  MainPage* page = boardByKeys();
  ASSERT_NE(page, nullptr);
  MainPage::Board& b = page->board;
  ASSERT_TRUE(b.atRest());
  ASSERT_FALSE(b.m_possible_moves.empty());
  const Move m = b.m_possible_moves.front();
  // The first arrow only shows the cursor, where it was.
  key(scene::Key::Left);
  ASSERT_TRUE(input.navigator().cursorShown());
  EXPECT_EQ(input.navigator().boardCursor(), FieldIndex(3, 3));
  auto walkTo = [&](const FieldIndex& F) {
    while (input.navigator().boardCursor().I < F.I) key(scene::Key::Down);
    while (input.navigator().boardCursor().I > F.I) key(scene::Key::Up);
    while (input.navigator().boardCursor().J < F.J) key(scene::Key::Right);
    while (input.navigator().boardCursor().J > F.J) key(scene::Key::Left);
  };
  walkTo(m.SRC);
  ASSERT_EQ(input.navigator().boardCursor(), m.SRC);
  EXPECT_TRUE(presses.empty());  // moving presses nothing
  // The cursor frames that square.
  const scene::Node* cursor = input.navigator().cursorNode();
  ASSERT_NE(cursor, nullptr);
  const auto at = b.getPointFromIndex(m.SRC);
  const scene::Vec3 square = hw.designToWorld({static_cast<float>(at.x), static_cast<float>(at.y)});
  EXPECT_NEAR(cursor->position().x, square.x, 1e-3);
  EXPECT_NEAR(cursor->position().y, square.y, 1e-3);

  key(scene::Key::Space);
  expectPressedOn(&page->MouseObj->node());
  EXPECT_EQ(b.m_first_cell, b.cellAt(m.SRC));
  walkTo(m.DEST);
  const int score = b.m_level_score;
  key(scene::Key::Enter);
  expectPressedOn(&page->MouseObj->node());
  EXPECT_FALSE(b.atRest());  // the two gems are on their way
  hw.run(3.0);
  EXPECT_GT(b.m_level_score, score);  // the swap made a line
}

// On a level with holes, wherever the keys or a controller's d-pad and stick take it, the
// cursor frames a square of the board, never a hole: not where it first shows (the middle is a
// hole here), not at an edge, not after a gap.
TEST_F(KeyNavigation, TheBoardCursorNeverRestsOnAHole) {
  key(scene::Key::Enter);
  hw.run(0.8);
  ASSERT_NE(shown<LevelPage>(), nullptr);
  useLevelFile(1, "holes", mainpage_test::levelXml(R"(
    #..##..#
    #..##..#
    ........
    ...##...
    ...##...
    ........
    #..##..#
    11111111
  )"));
  key(scene::Key::Enter);
  hw.run(1.6);
  MainPage* page = shown<MainPage>();
  ASSERT_NE(page, nullptr);
  const MainPage::Board& b = page->board;
  auto expectOnASquare = [&](const char* how, int step) {
    ASSERT_TRUE(input.navigator().cursorShown()) << how << " " << step;
    const FieldIndex at = input.navigator().boardCursor();
    EXPECT_TRUE(b.backAt(at)) << how << " " << step << ": the cursor rests on the hole at " << at.I
                              << "," << at.J;
  };
  // It shows on the square nearest the middle, and moves over holes to the next square.
  const std::pair<scene::Key, FieldIndex> steps[] = {
      {scene::Key::Left, {2, 3}}, {scene::Key::Down, {5, 3}}, {scene::Key::Up, {2, 3}},
      {scene::Key::Up, {2, 3}},   {scene::Key::Left, {2, 2}}, {scene::Key::Up, {1, 2}},
      {scene::Key::Up, {0, 2}},   {scene::Key::Up, {0, 2}},   {scene::Key::Right, {0, 5}},
      {scene::Key::Left, {0, 2}}, {scene::Key::Left, {0, 1}}, {scene::Key::Left, {0, 1}}};
  for (const auto& [k, expected] : steps) {
    key(k);
    EXPECT_EQ(input.navigator().boardCursor(), expected);
  }
  // Each way to the edge and back, across the holes in the middle, and round the corners.
  const scene::Key walk[] = {
      scene::Key::Left,  scene::Key::Left,  scene::Key::Up,    scene::Key::Up,    scene::Key::Up,
      scene::Key::Left,  scene::Key::Left,  scene::Key::Right, scene::Key::Right, scene::Key::Right,
      scene::Key::Right, scene::Key::Right, scene::Key::Right, scene::Key::Down,  scene::Key::Down,
      scene::Key::Down,  scene::Key::Down,  scene::Key::Down,  scene::Key::Down,  scene::Key::Down,
      scene::Key::Left,  scene::Key::Left,  scene::Key::Left,  scene::Key::Left,  scene::Key::Up,
      scene::Key::Up,    scene::Key::Up,    scene::Key::Up,    scene::Key::Left,  scene::Key::Left,
      scene::Key::Up,    scene::Key::Up,    scene::Key::Right, scene::Key::Down};
  int step = 0;
  for (scene::Key k : walk) {
    key(k);
    expectOnASquare("key", ++step);
    EXPECT_TRUE(presses.empty()) << "moving presses nothing";
  }
  std::vector<FieldIndex> visited;

  // The controller from where the keys left it: the d-pad, then the stick pushed and let go.
  InputEvent added;
  added.kind = InputEvent::Kind::PadAdded;
  added.pad = 0;
  input.handle(added);
  step = 0;
  for (scene::PadButton dir :
       {scene::PadButton::DpadUp, scene::PadButton::DpadUp, scene::PadButton::DpadLeft,
        scene::PadButton::DpadLeft, scene::PadButton::DpadLeft, scene::PadButton::DpadDown,
        scene::PadButton::DpadDown, scene::PadButton::DpadRight, scene::PadButton::DpadRight,
        scene::PadButton::DpadRight}) {
    pad(dir);
    expectOnASquare("d-pad", ++step);
    visited.push_back(input.navigator().boardCursor());
  }
  step = 0;
  for (const auto& [axis, value] :
       {std::pair{scene::PadAxis::LeftX, 0.9f}, std::pair{scene::PadAxis::LeftX, -0.9f},
        std::pair{scene::PadAxis::LeftY, -0.9f}, std::pair{scene::PadAxis::LeftY, 0.9f},
        std::pair{scene::PadAxis::LeftX, -0.9f}, std::pair{scene::PadAxis::LeftY, -0.9f}}) {
    for (float v : {value, 0.0f}) {
      InputEvent e;
      e.kind = InputEvent::Kind::PadAxisMotion;
      e.axis = axis;
      e.value = v;
      e.pad = 0;
      input.handle(e);
      hw.step();
      input.afterFrame();
    }
    expectOnASquare("stick", ++step);
    visited.push_back(input.navigator().boardCursor());
  }
  // The controller did move it.
  std::set<std::pair<int, int>> squares;
  for (const FieldIndex& F : visited) squares.insert({F.I, F.J});
  EXPECT_GT(squares.size(), 3u);
}

TEST_F(KeyNavigation, HintPauseAndResume) {
  MainPage* page = boardByKeys();
  ASSERT_NE(page, nullptr);
  key(scene::Key::H);
  expectPressedOn(&page->HintButton->node());
  EXPECT_TRUE(page->board.m_first_hint_cell);
  // Escape on the board is its pause button; on the pause window it resumes.
  key(scene::Key::Escape);
  expectPressedOn(&page->PausedButton->node());
  ASSERT_TRUE(page->PausedWinObj);
  EXPECT_TRUE(page->board.m_paused);
  hw.run(0.6);  // the window has come in
  key(scene::Key::Escape);
  expectPressedOn(&page->PausedWinObj->ResumeButton->node());
  hw.run(0.8);
  EXPECT_FALSE(page->PausedWinObj);
  EXPECT_FALSE(page->board.m_paused);
}

TEST_F(KeyNavigation, TheControllerPlaysTheSameWay) {
  MainPage* page = boardByKeys();
  ASSERT_NE(page, nullptr);
  InputEvent added;
  added.kind = InputEvent::Kind::PadAdded;
  added.pad = 0;
  input.handle(added);
  pad(scene::PadButton::DpadRight);  // shows the cursor
  pad(scene::PadButton::DpadRight);
  EXPECT_EQ(input.navigator().boardCursor(), FieldIndex(3, 4));
  pad(scene::PadButton::A);
  expectPressedOn(&page->MouseObj->node());
  EXPECT_EQ(page->board.m_first_cell, page->board.cellAt(FieldIndex(3, 4)));
  // Start pauses; on the pause window B goes back to the game.
  hw.run(0.3);
  pad(scene::PadButton::Start);
  expectPressedOn(&page->PausedButton->node());
  ASSERT_TRUE(page->PausedWinObj);
  hw.run(0.6);
  pad(scene::PadButton::B);
  expectPressedOn(&page->PausedWinObj->ResumeButton->node());
  hw.run(0.8);
  EXPECT_FALSE(page->board.m_paused);
}

// The level's end windows: Enter and Escape both leave through the window's one way out (next
// level, play again), as its button does, and the map comes back.
TEST_F(KeyNavigation, TheEndWindowsAnswerEnterAndEscape) {
  struct Case {
    bool completed;
    scene::Key key;
  };
  for (const Case c : {Case{true, scene::Key::Enter}, Case{true, scene::Key::Escape},
                       Case{false, scene::Key::Enter}, Case{false, scene::Key::Escape}}) {
    SCOPED_TRACE(std::string(c.completed ? "completed" : "failed") +
                 (c.key == scene::Key::Enter ? ", Enter" : ", Escape"));
    MainPage* page = shown<LevelPage>() ? nullptr : boardByKeys();
    if (!page) {
      key(scene::Key::Enter);  // from the map: the current level again
      hw.run(1.6);
      page = shown<MainPage>();
    }
    ASSERT_NE(page, nullptr);
    if (c.completed)
      page->onLevelCompleted();
    else
      page->onLevelFailed();
    hw.run(0.8);  // the window has come in
    const scene::Node* way = c.completed ? &page->ComlpetedWinObj->NextLevel->node()
                                         : &page->OverWinObj->PlayAgain->node();
    key(c.key);
    expectPressedOn(way);
    hw.run(1.6);
    ASSERT_NE(shown<LevelPage>(), nullptr);
  }
}

TEST_F(KeyNavigation, APromptAnswersEnterAndEscape) {
  MenuPage* menu = shown<MenuPage>();
  ASSERT_NE(menu, nullptr);
  menu->ShowThanksPop();
  ASSERT_TRUE(menu->PopupObj);
  hw.run(0.6);
  const Popup* pop = menu->PopupObj->getComponent<Popup>();
  ASSERT_NE(pop, nullptr);
  const scene::Node* close = nullptr;
  for (const auto& row : pop->ObjAry)
    if (const auto* b = row ? row->getComponent<winButtomButton>() : nullptr)
      close = &b->ButtonBG->node();
  ASSERT_NE(close, nullptr);
  // The menu's START is under the prompt; Escape is the prompt's close button, not START.
  key(scene::Key::Escape);
  expectPressedOn(close);
  hw.run(0.8);
  EXPECT_FALSE(menu->PopupObj);
  EXPECT_NE(shown<MenuPage>(), nullptr);
  // The thanks note has no answer of its own: Enter closes it too.
  menu->ShowThanksPop();
  hw.run(0.6);
  key(scene::Key::Enter);
  ASSERT_EQ(presses.size(), 1u);
  hw.run(0.8);
  EXPECT_FALSE(menu->PopupObj);
}

// The cursor's brackets draw over the board, clearly apart from the gem under them, and are
// gone from the picture once the mouse is used.
TEST_F(KeyNavigation, TheCursorIsDrawnAndGoesWithTheMouse) {
  MainPage* page = boardByKeys();
  ASSERT_NE(page, nullptr);
  key(scene::Key::Down);
  key(scene::Key::Down);
  const FieldIndex F = input.navigator().boardCursor();
  const auto at = page->board.getPointFromIndex(F);
  // A point on the top-left bracket's upright, just outside the square's corner: the margin
  // out, then three design units of the bracket's edge in.
  const int out = page->board.m_cell_size / 2 + 5 - 3;
  const int bx = at.x - out, by = at.y - out + 6;
  scene::OffscreenRenderer r({480, 800});
  ASSERT_TRUE(r.ok());
  r.draw(w);
  ASSERT_TRUE(r.savePng(testsupport::shotPath("key_cursor_board.png")));
  const auto on = r.pixel(bx, by);
  InputEvent press;
  press.kind = InputEvent::Kind::Pointer;
  press.press = true;
  input.handle(press);
  hw.step();
  input.afterFrame();
  r.draw(w);
  const auto off = r.pixel(bx, by);
  // Ice white where the bracket is; the board's own colours without it.
  EXPECT_GT(on.r + on.g + on.b, 600);
  EXPECT_LT(off.r + off.g + off.b, on.r + on.g + on.b - 150);
}

// The desktop's leaderboard lies over the page: Escape is its close button, not the page's.
TEST_F(KeyNavigation, EscapeClosesTheLeaderboard) {
  ASSERT_NE(shown<MenuPage>(), nullptr);
  scene::HostChannel channel(w);
  LocalLeaderboard scores("");
  DesktopActivity activity(w, channel, scores, {}, DesktopActivity::Hooks{});
  activity.onEvent("ShowLeaderBoard", "trel");
  hw.step();
  scene::Node* board = prefabs::overlayParent(w).find(prefabs::kLeaderboardObject);
  ASSERT_NE(board, nullptr);
  const scene::Node* close = board->findDeep(prefabs::kLeaderboardClose);
  ASSERT_NE(close, nullptr);
  key(scene::Key::Escape);
  expectPressedOn(close);  // compared as an address: the board is gone by now
  hw.step();
  EXPECT_EQ(prefabs::overlayParent(w).find(prefabs::kLeaderboardObject), nullptr);
  EXPECT_NE(shown<MenuPage>(), nullptr);
}

// A message window lies over everything: Enter and Escape are its OK, and the next one waits.
TEST_F(KeyNavigation, EnterAndEscapeAnswerTheMessageWindow) {
  ASSERT_NE(shown<MenuPage>(), nullptr);
  scene::HostChannel channel(w);
  LocalLeaderboard scores("");
  DesktopActivity activity(w, channel, scores, {}, DesktopActivity::Hooks{});
  activity.onEvent("ShowLeaderBoard", "trel");
  activity.onEvent("ShowWindows", "first");
  activity.onEvent("ShowWindows", "second");
  hw.step();
  for (scene::Key k : {scene::Key::Enter, scene::Key::Escape}) {
    scene::Node* message = activity.message();
    ASSERT_NE(message, nullptr);
    const scene::Node* ok = message->findDeep(prefabs::kMessageOk);
    ASSERT_NE(ok, nullptr);
    key(k);
    expectPressedOn(ok);
    hw.step();
    EXPECT_NE(activity.message(), message);
  }
  EXPECT_EQ(activity.message(), nullptr);
  EXPECT_NE(activity.leaderboard(), nullptr);  // still there, under the messages
}

TEST_F(KeyNavigation, FullscreenKeysReachTheWindowOnly) {
  key(scene::Key::F11);
  key(scene::Key::Enter, /*alt=*/true);
  EXPECT_EQ(fullscreenToggles, 2);
  EXPECT_TRUE(presses.empty());
  EXPECT_NE(shown<MenuPage>(), nullptr);
}

}  // namespace

namespace {

// The modes by keys alone: the menu's fourth button, a mode's button, the board, and the end
// window's two buttons.
TEST_F(KeyNavigation, KeysReachTheModesAndTheEndOfAModeGame) {
  ModesPage* modes = modesByKeys();
  ASSERT_NE(modes, nullptr);
  // Enter alone takes the first mode; the arrows reach the second, Daily and Back.
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &modes->Modes[0].Play->node());
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &modes->Modes[1].Play->node());
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &modes->Daily->node());
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &modes->Back->node());
  key(scene::Key::Up);
  key(scene::Key::Up);
  key(scene::Key::Enter);
  expectPressedOn(&modes->entry(GameMode::Endless)->Play->node());
  hw.run(1.6);
  MainPage* page = shown<MainPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->mode, GameMode::Endless);

  page->board.m_possible_moves.clear();
  hw.run(1.0);
  ModeOverWin* win = page->ModeOverWinObj.get();
  ASSERT_NE(win, nullptr);
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &win->PlayAgain->node());
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &win->BackButton->node());
  // Escape is the window's Back.
  key(scene::Key::Escape);
  expectPressedOn(&win->BackButton->node());
  hw.run(1.0);
  EXPECT_NE(shown<ModesPage>(), nullptr);
  key(scene::Key::Escape);
  hw.run(0.8);
  EXPECT_NE(shown<MenuPage>(), nullptr);
}

// The modes page and the daily game by keys: MODES from the menu, the arrows down to DAILY,
// Enter on it, and the end window's two buttons.
TEST_F(KeyNavigation, KeysReachTheModesPageTheDailyGameAndItsEndWindow) {
  ModesPage* modes = modesByKeys();
  ASSERT_NE(modes, nullptr);
  for (int i = 0; i < 3; ++i) key(scene::Key::Down);
  ASSERT_EQ(input.navigator().focused(), &modes->Daily->node());
  key(scene::Key::Enter);
  expectPressedOn(&modes->Daily->node());
  hw.run(1.2);
  MainPage* page = shown<MainPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->dailyDay.empty());
  hw.run(62);
  ASSERT_TRUE(page->ModeOverWinObj);
  hw.run(1);
  key(scene::Key::Escape);
  expectPressedOn(&page->ModeOverWinObj->BackButton->node());
  hw.run(1);
  EXPECT_NE(shown<ModesPage>(), nullptr);
}

}  // namespace

namespace {

// A button that a page's template gains is reached by keys as its own are, with nothing told to
// the host: here the help page's template, extended by one more button above its Back.
TEST_F(KeyNavigation, AButtonAddedToAPageTemplateIsReachedByKeys) {
  const scene::World::Builder help = w.templateBuilder(prefabs::kHelpPageLink);
  ASSERT_TRUE(help);
  int pressed = 0;
  scene::Ref<scene::Node> extra;
  w.registerTemplate(std::string(prefabs::kHelpPageLink),
                     [help, &pressed, &extra](scene::World& world, scene::Node& parent) {
                       scene::Node* root = help(world, parent);
                       GameButton* b = prefabs::button(world, *root, "ExtraButton",
                                                       "art/buttons/button_blank.png",
                                                       prefabs::centred({240, 630}),
                                                       {.layer = prefabs::kPageLayer, .order = 1});
                       KeyFocus::focusOn(b->node());
                       b->addEventListener(UEvent::EVENT_MOUSE_UP, [&pressed] { ++pressed; });
                       extra = &b->node();
                       return root;
                     });
  key(scene::Key::Down);
  key(scene::Key::Down);  // Help
  key(scene::Key::Enter);
  hw.run(0.8);
  HelpPage* page = shown<HelpPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(extra);
  key(scene::Key::Down);  // shows the focus on Back, the page's main button
  EXPECT_EQ(input.navigator().focused(), &page->Back->node());
  key(scene::Key::Up);
  EXPECT_EQ(input.navigator().focused(), extra.get());
  const scene::Node* cursor = input.navigator().cursorNode();
  ASSERT_NE(cursor, nullptr);
  EXPECT_NEAR(cursor->position().x, extra->position().x, 1e-3);
  EXPECT_NEAR(cursor->position().y, extra->position().y, 1e-3);
  key(scene::Key::Enter);
  expectPressedOn(extra.get());
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(shown<HelpPage>(), page);
  // And back down to the page's own.
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &page->Back->node());
}

// A window on its way out holds the keys, its own and the page's under it, until it is gone.
TEST_F(KeyNavigation, AWindowLeavingTakesNoKeyAndHoldsThePageUnderIt) {
  MainPage* page = boardByKeys();
  ASSERT_NE(page, nullptr);
  key(scene::Key::Escape);
  ASSERT_TRUE(page->PausedWinObj);
  hw.run(0.6);
  key(scene::Key::Escape);  // resume: the window slides out
  expectPressedOn(&page->PausedWinObj->ResumeButton->node());
  ASSERT_TRUE(page->PausedWinObj);
  for (scene::Key k : {scene::Key::Enter, scene::Key::Escape, scene::Key::H, scene::Key::Down}) {
    key(k);
    EXPECT_TRUE(presses.empty());
  }
  hw.run(0.8);
  ASSERT_FALSE(page->PausedWinObj);
  key(scene::Key::H);
  expectPressedOn(&page->HintButton->node());
}

// The level editor by keys: Enter paints where the focus is (the middle with none), Delete and a
// right-click clear a square, Ctrl+Z / Ctrl+Y and the controller's LB / RB are its UNDO and REDO,
// and the question before leaving with unsaved changes takes the keys until it is answered.
TEST_F(KeyNavigation, TheEditorByKeys) {
  ASSERT_NE(shown<MenuPage>(), nullptr);
  control()->GoToPage(GameControl::EDIT_INDEX, scene::makeParams({{"File", std::string()}}));
  hw.run(1.0);
  EditorPage* page = shown<EditorPage>();
  ASSERT_NE(page, nullptr);
  int brick = -1;
  for (size_t i = 0; i < page->Tools.size(); ++i)
    if (page->Tools[i] == LevelDesign::Tool{LevelDesign::Kind::Brick1}) brick = static_cast<int>(i);
  ASSERT_GE(brick, 0);
  page->chooseTool(brick);
  auto bricks = [page](int square) {
    return page->design().squares()[static_cast<size_t>(square)].B;
  };
  const int plain = bricks(28);
  ASSERT_NE(plain, 1);
  auto ctrl = [this](scene::Key k) {
    presses.clear();
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = k;
    e.ctrl = true;
    input.handle(e);
    hw.step();
    input.afterFrame();
  };

  key(scene::Key::Enter);
  expectPressedOn(page->Squares[27].node.get());
  EXPECT_EQ(bricks(27), 1);
  key(scene::Key::Down);  // shows the focus on that square
  EXPECT_EQ(input.navigator().focused(), page->Squares[27].node.get());
  key(scene::Key::Right);
  EXPECT_EQ(input.navigator().focused(), page->Squares[28].node.get());
  key(scene::Key::Space);
  EXPECT_EQ(bricks(28), 1);
  key(scene::Key::Delete);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(bricks(28), plain);
  ctrl(scene::Key::Z);
  expectPressedOn(&page->UndoButton->node());
  EXPECT_EQ(bricks(28), 1);
  ctrl(scene::Key::Y);
  expectPressedOn(&page->RedoButton->node());
  EXPECT_EQ(bricks(28), plain);
  InputEvent added;
  added.kind = InputEvent::Kind::PadAdded;
  added.pad = 0;
  input.handle(added);
  pad(scene::PadButton::LeftShoulder);
  expectPressedOn(&page->UndoButton->node());
  EXPECT_EQ(bricks(28), 1);
  EXPECT_EQ(input.navigator().focused(), page->Squares[28].node.get()) << "the focus stays";

  // A right-click clears the square under the pointer.
  const scene::Vec2 at = w.mainCamera()->worldToScreen(page->Squares[27].node->position());
  w.pointerMove(at);
  hw.step();
  InputEvent right;
  right.kind = InputEvent::Kind::Pointer;
  right.x = at.x;
  right.y = at.y;
  right.press = true;
  right.secondary = true;
  input.handle(right);
  EXPECT_EQ(bricks(27), plain);
  EXPECT_FALSE(input.navigator().cursorShown());

  // Leaving asks first; the question's two buttons are all the keys reach.
  key(scene::Key::Escape);
  expectPressedOn(&page->BackButton->node());
  ASSERT_TRUE(page->confirming());
  key(scene::Key::Down);
  EXPECT_EQ(input.navigator().focused(), &page->StayButton->node());
  key(scene::Key::Up);
  EXPECT_EQ(input.navigator().focused(), &page->LeaveButton->node());
  key(scene::Key::Left);
  EXPECT_EQ(input.navigator().focused(), &page->LeaveButton->node());
  ctrl(scene::Key::Z);
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(bricks(28), 1);
  key(scene::Key::Escape);
  expectPressedOn(&page->StayButton->node());
  EXPECT_FALSE(page->confirming());
  EXPECT_EQ(shown<EditorPage>(), page);
}

}  // namespace
