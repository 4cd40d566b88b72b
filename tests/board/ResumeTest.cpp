// A level left on screen at quit and continued at the next start, each start a new world on one
// device's saved data: the same board, score and next draws as the game that was left (the
// event log of what follows is the uninterrupted game's); discarding, finishing, losing and
// leaving by the board's own buttons keep nothing; a changed level file or a damaged record
// starts afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/EventLog.h"
#include "app/InputNavigator.h"
#include "board/BoardScene.h"
#include "board/KeptGame.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/GameButton.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelPage.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/storage/Files.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"
#include "shell/ModesPage.h"
#include "support/LogCapture.h"
#include "support/OfflineGame.h"
#include "support/Screenshots.h"
#include "windows/PausedWin.h"
#include "windows/ResumeWin.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevel = 3;

// One start of the game on a device's data folder, its event log kept without frame numbers.
class Launch {
 public:
  explicit Launch(const fs::path& device, uint64_t seed = 11) : game("resume", device) {
    hw.world().random().seed(seed);
    log = std::make_shared<EventLog>(hw.world(), [this](const std::string& line) {
      const size_t at = line.find(' ', 6);
      lines.push_back(at == std::string::npos ? line : line.substr(at + 1));
    });
    game.start();
    run(0.3);
  }

  void frame() {
    hw.step(1, kFrame);
    log->afterFrame();
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) frame();
  }
  MenuPage* menu() const { return game.shown<MenuPage>(); }
  MainPage* board() const { return game.shown<MainPage>(); }
  ResumeWin* offer() const {
    MenuPage* m = menu();
    ResumeWin* w = m ? m->ResumeWinObj.get() : nullptr;
    return w && !w->leaving() ? w : nullptr;
  }
  void tap(const scene::Node& n) {
    game.tapNode(n);
    log->afterFrame();
  }

  // The menu's START: the map reads the catalogue.
  void toMap() {
    if (MenuPage* m = menu()) tap(m->PlayButton->node());
    run(0.8);
  }
  // Map → level n, until the field is in.
  MainPage* openLevel(int n) {
    if (!game.shown<LevelPage>()) toMap();
    game.control()->LevelSelectHandle(n);
    run(0.8);
    MainPage* page = board();
    if (page) waitRest(*page);
    return page;
  }
  // A level, or a game of another mode from the modes page, until the field is in.
  MainPage* openGame(GameMode mode) {
    if (mode == GameMode::Level) return openLevel(kLevel);
    if (MenuPage* m = menu()) tap(m->ModesButton->node());
    run(0.8);
    ModesPage* modes = game.shown<ModesPage>();
    const ModesPage::Entry* e = modes ? modes->entry(mode) : nullptr;
    if (!e || !e->Play) return nullptr;
    tap(e->Play->node());
    run(0.8);
    MainPage* page = board();
    if (page) waitRest(*page);
    return page;
  }
  // The offer's answer, and the board it opens.
  MainPage* answer(bool continueIt) {
    run(1.0);  // the window has come in
    ResumeWin* w = offer();
    if (!w) return nullptr;
    tap((continueIt ? w->ContinueButton : w->DiscardButton)->node());
    run(1.4);
    MainPage* page = board();
    if (page) waitRest(*page);
    return page;
  }

  // Until the board can be played: in, at rest, not ended.
  bool waitRest(MainPage& p) {
    for (int i = 0; i < 3000; ++i) {
      if (p.GameField && !p.isRunning() && p.board.atRest() && !p.board.m_paused) return true;
      frame();
    }
    return false;
  }
  // The first valid swap, dragged, and (unless told not to) the wave to its end.
  bool swap(MainPage& p, bool toRest = true) {
    if (!waitRest(p) || p.board.m_level_finished || p.board.m_possible_moves.empty()) return false;
    const Move m = p.board.m_possible_moves.front();
    const auto a = p.board.getPointFromIndex(m.SRC);
    const auto b = p.board.getPointFromIndex(m.DEST);
    hw.press({static_cast<float>(a.x), static_cast<float>(a.y)});
    frame();
    hw.drag({static_cast<float>(b.x), static_cast<float>(b.y)});
    frame();
    hw.release({static_cast<float>(b.x), static_cast<float>(b.y)});
    frame();
    return !toRest || waitRest(p);
  }

  // What the board did from line `from` on: swaps, waves, scores and rests.
  std::vector<std::string> play(size_t from) const {
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      for (const char* kind : {"swap ", "wave ", "score ", "rest "})
        if (l.rfind(kind, 0) == 0) out.push_back(l);
    }
    return out;
  }
  size_t lastRestLine() const {
    for (size_t i = lines.size(); i > 0; --i)
      if (lines[i - 1].rfind("rest ", 0) == 0) return i - 1;
    return lines.size();
  }

  testsupport::OfflineGame game;
  scene::HeadlessWorld& hw = game.hw;
  std::shared_ptr<EventLog> log;
  std::vector<std::string> lines;
};

class Resume : public ::testing::Test {
 protected:
  Resume() { fs::remove_all(device); }
  ~Resume() override { fs::remove_all(device); }

  // A launch that plays `swaps` swaps of level 3 (or a game of another mode) and quits: at a
  // rest, or (midWave) just after starting the next swap.
  void leaveLevel(int swaps, bool midWave = false, GameMode mode = GameMode::Level) {
    Launch a(device);
    MainPage* page = a.openGame(mode);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < swaps; ++i) ASSERT_TRUE(a.swap(*page)) << i;
    leftPicture = EventLog::boardPicture(*page);
    leftScore = page->board.m_level_score;
    leftClock = page->clock.leftMs();
    if (midWave) {
      ASSERT_TRUE(a.swap(*page, false));
      a.run(0.1);
      ASSERT_FALSE(page->board.atRest());
    }
    a.hw.world().quit();
  }

  static std::optional<KeptGame> keptInStore(const fs::path& folder) {
    scene::SqlitePreferences store((folder / scene::SqlitePreferences::kFileName).string());
    if (!store.hasKey(KeptGame::kKey)) return std::nullopt;
    return KeptGame::parse(store.getString(KeptGame::kKey));
  }
  static void writeKept(const fs::path& folder, const std::string& text) {
    scene::SqlitePreferences store((folder / scene::SqlitePreferences::kFileName).string());
    store.setString(KeptGame::kKey, text);
  }

  fs::path device =
      fs::temp_directory_path() / ("orbelle-resume-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string leftPicture;
  int leftScore = 0;
  int leftClock = 0;
};

struct Trip {
  const char* name;
  GameMode mode;
  bool midWave;
};

class ResumeRoundTrip : public Resume, public ::testing::WithParamInterface<Trip> {};

TEST_P(ResumeRoundTrip, TheContinuedGameGoesOnAsTheUninterruptedOne) {
  constexpr int kBefore = 4;
  constexpr int kAfter = 6;
  const Trip trip = GetParam();
  // The game nobody left, on a device of its own.
  std::vector<std::string> uninterrupted;
  {
    const fs::path other = device.string() + "-whole";
    fs::remove_all(other);
    Launch u(other);
    MainPage* page = u.openGame(trip.mode);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < kBefore; ++i) ASSERT_TRUE(u.swap(*page));
    const size_t from = u.lastRestLine();
    for (int i = 0; i < kAfter; ++i) ASSERT_TRUE(u.swap(*page)) << i;
    uninterrupted = u.play(from);
    fs::remove_all(other);
  }

  leaveLevel(kBefore, trip.midWave, trip.mode);
  const std::optional<KeptGame> kept = keptInStore(device);
  ASSERT_TRUE(kept);
  const bool levelGame = trip.mode == GameMode::Level;
  EXPECT_EQ(kept->mode, gamemode::index(trip.mode));
  EXPECT_EQ(kept->level, levelGame ? kLevel : 0);
  EXPECT_EQ(kept->score, leftScore);
  if (trip.mode != GameMode::Timed) {
    EXPECT_EQ(kept->timeLeftMs, -1);
  } else if (!trip.midWave) {
    EXPECT_EQ(kept->timeLeftMs, leftClock);
  } else {
    // As it stood when the swap began, a frame or two after the rest.
    EXPECT_LE(kept->timeLeftMs, leftClock);
    EXPECT_GE(kept->timeLeftMs, leftClock - 100);
    leftClock = kept->timeLeftMs;
  }
  ASSERT_GT(leftScore, 0);

  Launch b(device, 999);  // another seed: the draws come from the kept game
  ASSERT_NE(b.offer(), nullptr);
  MainPage* page = b.answer(true);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->resumed());
  EXPECT_EQ(page->mode, trip.mode);
  EXPECT_EQ(page->level(), kept->level);
  EXPECT_EQ(EventLog::boardPicture(*page), leftPicture);
  EXPECT_EQ(page->board.m_level_score, leftScore);
  EXPECT_EQ(page->board.m_curr_backs_detonations, kept->hits);
  if (trip.mode == GameMode::Timed) {
    // Going again from where it stood, less the moments the field took to come in.
    EXPECT_LE(page->clock.leftMs(), leftClock);
    EXPECT_GT(page->clock.leftMs(), leftClock - 2000);
  }
  const size_t from = b.lastRestLine();
  for (int i = 0; i < kAfter; ++i) ASSERT_TRUE(b.swap(*page)) << i;
  const std::vector<std::string> continued = b.play(from);
  ASSERT_GT(continued.size(), static_cast<size_t>(kAfter * 3));
  EXPECT_EQ(continued, uninterrupted);
  // Still kept: it was neither finished nor left.
  EXPECT_TRUE(KeptGame::present());
}

INSTANTIATE_TEST_SUITE_P(Games, ResumeRoundTrip,
                         ::testing::Values(Trip{"LevelAtRest", GameMode::Level, false},
                                           Trip{"LevelMidWave", GameMode::Level, true},
                                           Trip{"TimedAtRest", GameMode::Timed, false},
                                           Trip{"TimedMidWave", GameMode::Timed, true},
                                           Trip{"EndlessMidWave", GameMode::Endless, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Resume, DiscardingKeepsNothingAndTheNextStartOffersNothing) {
  leaveLevel(2);
  {
    Launch b(device);
    ASSERT_NE(b.offer(), nullptr);
    b.answer(false);
    EXPECT_FALSE(KeptGame::present());
    EXPECT_NE(b.menu(), nullptr);
    b.hw.world().quit();  // on the menu: nothing to keep
  }
  EXPECT_FALSE(keptInStore(device));
  Launch c(device);
  c.run(1.0);
  EXPECT_EQ(c.offer(), nullptr);
}

TEST_F(Resume, FinishingOrLosingTheContinuedGameRemovesIt) {
  // No valid swap: the colours run along the diagonals.
  std::array<int, 64> stuck{};
  for (int k = 0; k < 64; ++k) stuck[static_cast<size_t>(k)] = (k / 8 + k % 8) % 7 + 1;
  const struct {
    const char* what;
    bool complete;
  } cases[] = {{"every hit made", true}, {"no swap left", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    leaveLevel(1);
    std::optional<KeptGame> kept = keptInStore(device);
    ASSERT_TRUE(kept);
    for (size_t k = 0; k < 64; ++k) {
      if (kept->bricks[k] < 0) continue;
      if (c.complete) {
        kept->hits += kept->bricks[k];
        kept->bricks[k] = 0;
      } else {
        kept->gems[k] = stuck[k];
      }
    }
    writeKept(device, kept->text());
    Launch b(device);
    ASSERT_NE(b.offer(), nullptr);
    b.run(1.0);
    b.tap(b.offer()->ContinueButton->node());
    b.run(2.0);
    MainPage* page = b.board();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->resumed());
    EXPECT_TRUE(page->board.m_level_finished);
    EXPECT_EQ(static_cast<bool>(page->ComlpetedWinObj), c.complete);
    EXPECT_EQ(static_cast<bool>(page->OverWinObj), !c.complete);
    EXPECT_FALSE(KeptGame::present());
    b.hw.world().quit();
    EXPECT_FALSE(KeptGame::present());
  }
}

TEST_F(Resume, ATimedGameWhoseTimeRunsOutIsRemovedAndASeededBoardIsNeverKept) {
  leaveLevel(1, false, GameMode::Timed);
  std::optional<KeptGame> kept = keptInStore(device);
  ASSERT_TRUE(kept);
  kept->timeLeftMs = 1;
  writeKept(device, kept->text());
  {
    Launch b(device);
    ASSERT_NE(b.offer(), nullptr);
    b.run(1.0);
    b.tap(b.offer()->ContinueButton->node());
    b.run(2.0);
    MainPage* page = b.board();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->resumed());
    EXPECT_TRUE(page->timeUp());
    EXPECT_TRUE(page->ModeOverWinObj);
    EXPECT_FALSE(KeptGame::present());
    b.hw.world().quit();
  }
  EXPECT_FALSE(keptInStore(device));

  // A board of its own seed (the day's board) is played whole or not at all.
  Launch c(device);
  c.game.control()->GoToPage(GameControl::MAIN_INDEX,
                             scene::makeParams({{std::string(gamemode::kModeKey), 1},
                                                {std::string(gamemode::kSeedKey), 5}}));
  c.run(1.0);
  MainPage* page = c.board();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(c.swap(*page));
  c.hw.world().quit();
  EXPECT_FALSE(KeptGame::present());
}

TEST_F(Resume, LeavingByTheBoardsOwnButtonsKeepsNothing) {
  const struct {
    const char* what;
    bool continued;
    GameMode mode;
  } cases[] = {{"a continued level", true, GameMode::Level},
               {"a fresh board that lost the focus", false, GameMode::Level},
               {"a continued timed game", true, GameMode::Timed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    leaveLevel(1, false, c.mode);
    Launch b(device);
    ASSERT_NE(b.offer(), nullptr);
    MainPage* page = b.answer(c.continued);
    if (!c.continued) {
      ASSERT_EQ(page, nullptr);
      page = b.openLevel(kLevel);
      ASSERT_NE(page, nullptr);
      EXPECT_FALSE(page->resumed());
      b.hw.world().focus(false);
    }
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->resumed(), c.continued);
    EXPECT_TRUE(KeptGame::present());
    page->handlePaused();
    b.run(1.0);
    PausedWin* paused = page->PausedWinObj.get();
    ASSERT_NE(paused, nullptr);
    b.tap(paused->MenuButton->node());
    b.run(1.5);
    if (c.mode == GameMode::Level)
      EXPECT_NE(b.game.shown<LevelPage>(), nullptr);
    else
      EXPECT_NE(b.game.shown<ModesPage>(), nullptr);
    EXPECT_FALSE(KeptGame::present());
    b.hw.world().quit();
  }
  EXPECT_FALSE(keptInStore(device));
}

TEST_F(Resume, AChangedLevelFileStartsTheLevelAfresh) {
  const std::string bricks =
      "........"
      "..1111.."
      "..1221.."
      "..1221.."
      "..1111.."
      "........"
      "........"
      "........";
  auto useLevel = [&](Launch& l, const std::string& text) {
    LevelCatalog::Read(std::nullopt);
    ASSERT_TRUE(scene::writeText((device / "Resources" / "Mine.txt").string(), text));
    LevelUO& entry = GameConfig::levelList[kLevel - 1];
    entry.Check = false;
    entry.isResources = false;
    entry.levelFile = "Mine";
    (void)l;
  };
  {
    Launch a(device);
    useLevel(a, mainpage_test::levelXml(bricks));
    MainPage* page = a.openLevel(kLevel);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(a.swap(*page));
    a.hw.world().quit();
  }
  ASSERT_TRUE(keptInStore(device));
  LogCapture log;
  Launch b(device);
  std::string changed = bricks;
  changed[0] = '1';
  useLevel(b, mainpage_test::levelXml(changed));
  MainPage* page = b.answer(true);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->resumed());
  EXPECT_EQ(page->board.m_level_score, 0);
  int needed = 0;
  for (const char ch : changed) needed += ch == '1' ? 1 : ch == '2' ? 2 : 0;
  EXPECT_EQ(page->board.m_backs_detonations_num, needed);
  EXPECT_EQ(log.count("starts afresh, its level file changed"), 1u);
  EXPECT_FALSE(KeptGame::present());
}

TEST_F(Resume, ADamagedOrNewerKeptGameIsDroppedAtStart) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not a record", "orbelle"},
      {"a record cut short", std::string("orbelle kept game 1\nmode 0\nlevel 3\n")},
      {"a newer format", std::string("orbelle kept game 7\nmode 0\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(device);
    writeKept(device, c.text);
    LogCapture log;
    Launch b(device);
    b.run(1.0);
    EXPECT_EQ(b.offer(), nullptr);
    EXPECT_NE(b.menu(), nullptr);
    EXPECT_FALSE(KeptGame::present());
    EXPECT_EQ(log.count("kept game dropped: it cannot be read"), 1u);
    // The map and its levels as ever.
    MainPage* page = b.openLevel(kLevel);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->resumed());
  }
}

TEST_F(Resume, KeysAndTheGamepadReachTheOffersButtons) {
  leaveLevel(1);
  Launch b(device);
  b.run(1.0);
  ASSERT_NE(b.offer(), nullptr);
  // The page under it takes no press: its sound button stays as it was.
  const bool sound = GameData::sound;
  b.tap(b.menu()->SoundBtn->node());
  b.frame();
  EXPECT_EQ(GameData::sound, sound);
  InputNavigator keys(b.hw.world());
  keys.apply(NavAction::Back);  // Escape does not answer it
  b.run(0.5);
  ASSERT_NE(b.offer(), nullptr);
  keys.apply(NavAction::Down);  // the first key shows the focus, on Continue
  b.frame();
  EXPECT_EQ(keys.focused(), &b.offer()->ContinueButton->node());
  keys.apply(NavAction::Down);
  b.frame();
  EXPECT_EQ(keys.focused(), &b.offer()->DiscardButton->node());
  keys.apply(NavAction::Up);
  b.frame();
  EXPECT_EQ(keys.focused(), &b.offer()->ContinueButton->node());
  keys.apply(NavAction::Activate);
  b.run(1.4);
  MainPage* page = b.board();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->resumed());
}

TEST_F(Resume, ShotsOfTheLevelLeftAndContinued) {
  scene::OffscreenRenderer left({480, 800});
  ASSERT_TRUE(left.ok());
  {
    Launch a(device);
    MainPage* page = a.openLevel(kLevel);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(a.swap(*page));
    a.run(1.6);  // the score pop-ups gone
    left.draw(a.hw.world());
    EXPECT_TRUE(left.savePng(testsupport::shotPath("resume_left.png")));
    a.hw.world().quit();
  }
  Launch b(device);
  b.run(1.0);
  scene::OffscreenRenderer offer({480, 800});
  offer.draw(b.hw.world());
  EXPECT_TRUE(offer.savePng(testsupport::shotPath("resume_offer.png")));
  MainPage* page = b.answer(true);
  ASSERT_NE(page, nullptr);
  b.run(1.0);  // the progress bar has grown back
  scene::OffscreenRenderer continued({480, 800});
  continued.draw(b.hw.world());
  EXPECT_TRUE(continued.savePng(testsupport::shotPath("resume_continued.png")));
  // Every square's centre looks as it did.
  int differ = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const auto p = page->board.getPointFromIndex({r, c});
      const auto x = left.pixel(p.x, p.y);
      const auto y = continued.pixel(p.x, p.y);
      if (std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b) > 24) ++differ;
    }
  EXPECT_EQ(differ, 0);
}

}  // namespace
