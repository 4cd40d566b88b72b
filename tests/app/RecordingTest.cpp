#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Recording.h"
#include "app/Replay.h"
#include "scene/core/World.h"
#include "scene/storage/Files.h"

namespace fs = std::filesystem;
using Kind = Recording::Event::Kind;

namespace {

// Gives the running test an empty folder, named by tag, process and test so that parallel runs do
// not meet. Leftovers are removed first, and the caller removes the folder at the end. It has to
// be called inside a test, since current_test_info() is null elsewhere.
fs::path scratch(const std::string& tag) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path p = fs::temp_directory_path() / ("orbelle-recording-" + tag + "-" +
                                                  std::to_string(getpid()) + "-" + test->name());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Fields that a kind does not use stay zero, and the round trip expects the same zeros back.
Recording::Event event(uint64_t frame, Kind kind, scene::Vec2 at = {}, int level = 0,
                       uint64_t digest = 0) {
  Recording::Event e;
  e.frame = frame;
  e.kind = kind;
  e.at = at;
  e.level = level;
  e.digest = digest;
  return e;
}

// headerText() ends with its own line break and eventLine() does not, so only the events get one
// here.
std::string textOf(const Recording& r) {
  std::string text = r.headerText();
  for (const Recording::Event& e : r.events) text += Recording::eventLine(e) + "\n";
  return text;
}

// What reached a world from outside, each with the frame that handles it.
struct Heard {
  // Input that comes after frame 7 has run is handled by frame 8, so it is noted under 8.
  uint64_t frame;
  scene::World::Input input;
  scene::Vec2 at;
  bool operator==(const Heard&) const = default;
};

TEST(Recording, ItsTextReadsBackToTheSameRecording) {
  Recording r;
  // The largest uint64_t, which would be spoilt by reading the number as signed or as a double.
  r.seed = 18446744073709551615ull;
  r.screen = {768, 1024};
  r.clock = {2024, 2, 29, 23, 59, 58, 4};
  r.developer = true;
  // Two events share frame 1: equal frame numbers are allowed and keep their order, and only going
  // back is refused. The coordinates need enough digits in the text to give the very same float
  // again.
  r.events = {event(1, Kind::Down, {240.123459f, 1e-7f}),
              event(1, Kind::Move, {7999.99f, -3.5f}),
              event(3, Kind::Up, {0.1f, 0.2f}),
              event(40, Kind::Level, {}, 17),
              event(41, Kind::FocusLost),
              event(45, Kind::FocusGained),
              event(600, Kind::Check, {}, 0, 0x0123456789abcdefull),
              event(601, Kind::End, {}, 0, 0xfedcba9876543210ull)};
  std::string why;
  const std::optional<Recording> back = Recording::parse(textOf(r), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->screen.width, 768);
  EXPECT_EQ(back->screen.height, 1024);
  EXPECT_EQ(back->fps, 60);
  EXPECT_EQ(back->clock.year, 2024);
  EXPECT_EQ(back->clock.day, 29);
  EXPECT_EQ(back->clock.second, 58);
  EXPECT_EQ(back->clock.dayOfWeek, 4);
  EXPECT_TRUE(back->developer);
  ASSERT_EQ(back->events.size(), r.events.size());
  for (size_t k = 0; k < r.events.size(); ++k) {
    const Recording::Event& a = r.events[k];
    const Recording::Event& b = back->events[k];
    EXPECT_EQ(b.frame, a.frame) << k;
    EXPECT_EQ(b.kind, a.kind) << k;
    EXPECT_EQ(b.at, a.at) << k << ": a float comes back exactly";
    EXPECT_EQ(b.level, a.level) << k;
    EXPECT_EQ(b.digest, a.digest) << k;
  }
  ASSERT_NE(back->end(), nullptr);
  EXPECT_EQ(back->lastFrame(), 601u);
  // The digest keeps its leading zero, since parse insists on 16 digits.
  EXPECT_EQ(Recording::eventLine(r.events[6]), "600 check 0123456789abcdef");
  EXPECT_EQ(Recording::eventLine(r.events[3]), "40 level 17");
}

TEST(Recording, ATextThatIsNoRecordingIsRefusedWithItsLine) {
  const std::string head =
      "orbelle-recording 1\nseed 5\nscreen 480x800\nfps 60\n"
      "clock 2025-03-01 18:04:09 6\n";
  struct Case {
    std::string text;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"", "line 1: empty"},
      {"orbelle-recording 2\n", "line 1: not an orbelle recording"},
      {"orbelle-recording 1\nseed 5\n10 down 1 2\n", "line 3: the header has no screen"},
      {"orbelle-recording 1\nseed 5\nseed 6\n", "line 3: \"seed\" given twice"},
      {"orbelle-recording 1\nspeed 5\n", "line 2: unknown header \"speed\""},
      {"orbelle-recording 1\nscreen 480\n", "line 2: screen needs WxH"},
      {head + "fps 30\n", "line 6: \"fps\" given twice"},
      {head + "10 down 1 2\nseed 6\n", "line 7: header line \"seed\" after events"},
      {head + "0 down 1 2\n", "line 6: an event needs a frame from 1 on"},
      {head + "10 down 1 2\n9 up 1 2\n", "line 7: frame 9 comes after frame 10"},
      {head + "10 press 1 2\n", "line 6: unknown event \"press\""},
      {head + "10 down 1\n", "line 6: down needs x and y"},
      {head + "10 move nan 2\n", "line 6: move needs x and y"},
      {head + "10 level 41\n", "line 6: level needs a level from 1 to 40"},
      {head + "10 check 12345\n", "line 6: check needs a digest of 16 hex digits"},
      {head + "10 focus-lost now\n", "line 6: focus-lost takes nothing more"},
      {head + "10 end 0123456789abcdef\n11 up 1 2\n", "line 7: an event after the end"},
      {"orbelle-recording 1\nseed 5\nscreen 480x800\nfps 60\nclock 2025-13-01 18:04:09 6\n",
       "line 5: clock needs"},
      {head + "daily 2027-1-03\n", "line 6: daily needs a day"},
      {head + "start -1\n", "line 6: start needs a time"},
      {head + "start 1e300\n", "line 6: start needs a time"},
      {head + "version a b\n", "line 6: version needs a version"},
      {head + "daily 2027-01-03\n10 up 1 2\n", "line 8: a daily game's recording needs both"},
      {head + "10 end 0123456789abcdef score -4\n", "line 6: end takes a score"},
      {head + "10 end 0123456789abcdef points 4\n", "line 6: end takes a score"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Recording::parse(c.text, &why)) << c.text;
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << "got \"" << why << "\" for\n" << c.text;
  }
  std::string why;
  const auto noEnd = Recording::parse(head + "\r\n10 down 1 2\r\n", &why);
  ASSERT_TRUE(noEnd) << why;
  EXPECT_EQ(noEnd->end(), nullptr);
  EXPECT_EQ(noEnd->lastFrame(), 10u);
}

// A daily game's recording: its version, day and start time, and the score on its end line.
TEST(Recording, ADailyGamesHeaderAndEndReadBack) {
  Recording r;
  r.version = "0.1.0";
  r.daily = "2027-01-03";
  r.start = 37.266666666666673;  // a frame clock of 60 steps a second: no short decimal
  Recording::Event end = event(3900, Kind::End, {}, 0, 0x2f0e9c8d7b6a5f41ull);
  end.score = 1234;
  r.events = {event(5, Kind::Down, {1, 2}), end};
  const std::string text = textOf(r);
  EXPECT_NE(text.find("\nversion 0.1.0\ndaily 2027-01-03\nstart "), std::string::npos) << text;
  EXPECT_EQ(Recording::eventLine(end), "3900 end 2f0e9c8d7b6a5f41 score 1234");
  std::string why;
  const std::optional<Recording> back = Recording::parse(text, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->version, "0.1.0");
  EXPECT_EQ(back->daily, "2027-01-03");
  EXPECT_EQ(back->start, r.start) << "the start time comes back to the last bit";
  ASSERT_NE(back->end(), nullptr);
  EXPECT_EQ(back->end()->score, 1234);
  // A recording of the whole program has none of these.
  const std::optional<Recording> plain = Recording::parse(textOf(Recording{}), &why);
  ASSERT_TRUE(plain) << why;
  EXPECT_TRUE(plain->daily.empty());
  EXPECT_EQ(textOf(Recording{}).find("daily"), std::string::npos);
}

TEST(Recording, TheLocalClockFollowsTheFrameClock) {
  const scene::LocalDateTime start{2024, 2, 28, 23, 59, 30, 3};
  // 23:59:30 plus 45 seconds is 00:00:15 on the next day. That is 29 February because 2024 is a
  // leap year, and the day of the week goes from 3 to 4.
  const scene::LocalDateTime t = laterBy(start, 45.9);  // whole seconds only
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 15);
  EXPECT_EQ(t.dayOfWeek, 4);
  // 25 hours after 23:00 on 31 December is midnight at the start of 2 January, two dates on, so
  // the day of the week goes from 0 to 2.
  const scene::LocalDateTime y = laterBy({2023, 12, 31, 23, 0, 0, 0}, 3600.0 * 25);
  EXPECT_EQ(y.year, 2024);
  EXPECT_EQ(y.month, 1);
  EXPECT_EQ(y.day, 2);
  EXPECT_EQ(y.hour, 0);
  EXPECT_EQ(y.dayOfWeek, 2);
  // A negative time does not turn the clock back: the seconds stay at 30.
  EXPECT_EQ(laterBy(start, -5).second, 30);
}

// A daily game's recorder keeps the moves the world can tell apart: it reads the pointer once a
// frame, for a press held down. Frames counted from the recorder's origin.
TEST(Recorder, KeepsOnlyTheMovesThatCountWhenAskedTo) {
  const fs::path dir = scratch("compact");
  const std::string file = (dir / "daily.rec").string();
  {
    scene::World world;
    for (int f = 1; f <= 10; ++f) world.runFrame(f / 60.0);
    std::string why;
    std::unique_ptr<Recorder> rec = Recorder::open(file, Recording{}, world, &why);
    ASSERT_TRUE(rec) << why;
    rec->setFrameOrigin(10);
    rec->keepOnlyMovesThatCount();
    auto frame = [&](auto&& input) {
      input();
      world.runFrame(static_cast<double>(world.frameCount() + 1) / 60.0);
      rec->afterFrame(0);
    };
    frame([&] { world.pointerMove({1, 1}); });  // 1: hovering, up: nothing
    frame([&] {                                 // 2: down, two moves: the last one
      world.pointerDown({2, 2});
      world.pointerMove({3, 3});
      world.pointerMove({4, 4});
    });
    frame([&] {  // 3: a move then the release: the release alone
      world.pointerMove({5, 5});
      world.pointerUp({6, 6});
    });
    frame([&] { world.pointerMove({7, 7}); });  // 4: up again: nothing
    EXPECT_TRUE(rec->finish(1));
  }
  const auto text = scene::readText(file);
  ASSERT_TRUE(text);
  std::string why;
  const auto r = Recording::parse(*text, &why);
  ASSERT_TRUE(r) << why;
  std::vector<std::string> lines;
  for (const Recording::Event& e : r->events) lines.push_back(Recording::eventLine(e));
  EXPECT_EQ(lines, (std::vector<std::string>{"2 down 2 2", "2 move 4 4", "3 up 6 6",
                                             "4 end 0000000000000001"}));
}

TEST(Recorder, WritesEachInputWithTheFrameThatHandlesItAndAReplayGivesItBack) {
  const fs::path dir = scratch("rec");
  const std::string file = (dir / "game.rec").string();
  Recording header;
  header.seed = 9;
  header.clock = {2025, 3, 1, 18, 4, 9, 6};
  std::vector<Heard> sent;
  {
    // Declared before the recorder, so it is destroyed after it.
    scene::World world;
    std::string why;
    std::unique_ptr<Recorder> rec = Recorder::open(file, header, world, &why);
    ASSERT_TRUE(rec) << why;
    world.pointerDown({10.5f, 20.25f});  // before the first frame: handled by frame 1
    sent.push_back({1, scene::World::Input::Down, {10.5f, 20.25f}});
    // Long enough for two checks, which fall on frames 600 and 1200.
    for (uint64_t f = 1; f <= 1200; ++f) {
      world.runFrame(static_cast<double>(f) / 60.0);
      if (f == 7) {
        world.pointerMove({11, 21});
        world.pointerUp({12, 22});
        sent.push_back({8, scene::World::Input::Move, {11, 21}});
        sent.push_back({8, scene::World::Input::Up, {12, 22}});
      }
      if (f == 30) {
        world.focus(false);
        // A level choice is no input of the world, so it is missing from sent, but the recorder
        // has to write it in its place between the two focus events.
        rec->levelChosen(4);
        world.focus(true);
        sent.push_back({31, scene::World::Input::FocusLost, {}});
        sent.push_back({31, scene::World::Input::FocusGained, {}});
      }
      // f * 1000 serves as the digest: 600000 at frame 600 is 927c0 in hex and 1200000 at frame
      // 1200 is 124f80. The 77 passed to finish comes out as 4d.
      rec->afterFrame(f * 1000);
    }
    EXPECT_TRUE(rec->finish(77));
  }
  const std::optional<std::string> text = scene::readText(file);
  ASSERT_TRUE(text);
  std::string why;
  const std::optional<Recording> r = Recording::parse(*text, &why);
  ASSERT_TRUE(r) << why << "\n" << *text;
  EXPECT_EQ(r->seed, 9u);
  EXPECT_EQ(r->clock.minute, 4);
  const std::string events = text->substr(header.headerText().size());
  EXPECT_EQ(events,
            "1 down 10.5 20.25\n8 move 11 21\n8 up 12 22\n31 focus-lost\n31 level 4\n"
            "31 focus-gained\n600 check 00000000000927c0\n1200 check 0000000000124f80\n"
            "1200 end 000000000000004d\n");

  // Played back: the same input before the same frames, the level choice needing a game.
  scene::World world;
  std::vector<Heard> heard;
  world.setInputListener([&](scene::World::Input input, scene::Vec2 at) {
    // frameCount() tells how many frames have run, and replayed input arrives just before the next
    // one, hence the one more.
    heard.push_back({world.frameCount() + 1, input, at});
  });
  Replayer replay(world, *r);
  std::string problem;
  bool ok = true;
  while (ok && !replay.done()) {
    ok = replay.beforeFrame(&problem);
    // Frame n gets the time n / 60, the same as while recording.
    if (ok) world.runFrame(static_cast<double>(world.frameCount() + 1) / 60.0);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(problem, "frame 31: no game to choose level 4 in");
  // This world has no game in it, so the replay stops at the level choice. Down, move, up and
  // focus-lost came before that, and focus-gained would have come after.
  EXPECT_EQ(heard, std::vector<Heard>(sent.begin(), sent.begin() + 4));
  fs::remove_all(dir);
}

TEST(Replayer, ComparesTheChecksAndTheEnd) {
  std::string why;
  const std::optional<Recording> r = Recording::parse(
      "orbelle-recording 1\nseed 5\nscreen 480x800\nfps 60\nclock 2025-03-01 18:04:09 6\n"
      "2 check 000000000000000a\n4 check 000000000000000b\n5 end 000000000000000c\n",
      &why);
  ASSERT_TRUE(r) << why;
  // Replays r with the digests it expects, except for a 1 at frame wrongAt. Passing 0 makes no
  // frame wrong, as frames start at 1. It stops at the first disagreement and leaves the reason in
  // problem.
  auto play = [&](uint64_t wrongAt, uint64_t endDigest, std::string* problem) {
    scene::World world;
    Replayer replay(world, *r);
    while (!replay.done()) {
      if (!replay.beforeFrame(problem)) return false;
      world.runFrame(static_cast<double>(world.frameCount() + 1) / 60.0);
      const uint64_t f = world.frameCount();
      // 99 matches no recorded digest, so a comparison on a frame without a check would make the
      // replay fail.
      const uint64_t digest = f == 2 ? 10 : f == 4 ? 11 : 99;
      if (!replay.afterFrame(f == wrongAt ? 1 : digest, problem)) return false;
    }
    std::string note;
    // The recording has its end, so finish must have nothing to remark on.
    return replay.finish(endDigest, problem, &note) && note.empty();
  };
  std::string problem;
  EXPECT_TRUE(play(0, 12, &problem)) << problem;
  EXPECT_FALSE(play(4, 12, &problem));
  // The check at frame 2 still agreed, so the message can narrow the change down to the stretch
  // between the last good check and the first bad one.
  EXPECT_EQ(problem,
            "the game went another way than the recorded one between frames 2 and 4 (event log "
            "digest 0000000000000001, recorded 000000000000000b)");
  // Both checks agree but 13 is not the recorded end digest 12, so the stretch runs from the check
  // at 4 to the end at 5.
  EXPECT_FALSE(play(0, 13, &problem));
  EXPECT_NE(problem.find("between frames 4 and 5"), std::string::npos) << problem;

  // Without its end, a recording plays to its last event and says so.
  const std::optional<Recording> cut = Recording::parse(
      "orbelle-recording 1\nseed 5\nscreen 480x800\nfps 60\nclock 2025-03-01 18:04:09 6\n"
      "3 down 1 1\n",
      &why);
  ASSERT_TRUE(cut) << why;
  scene::World world;
  Replayer replay(world, *cut);
  while (!replay.done()) {
    ASSERT_TRUE(replay.beforeFrame(&why));
    world.runFrame(static_cast<double>(world.frameCount() + 1) / 60.0);
  }
  EXPECT_EQ(world.frameCount(), 3u);
  std::string note;
  // There is no recorded digest to hold the 0 against, so finish succeeds and leaves a note.
  EXPECT_TRUE(replay.finish(0, &why, &note));
  EXPECT_NE(note.find("no end"), std::string::npos) << note;
}

TEST(FreshDataFolder, IsANewFolderOrAnEmptyOneAndNeverOneWithData) {
  const fs::path dir = scratch("data");
  std::string why;
  std::string made;
  {
    // An empty path asks for a temporary folder, which lives as long as the returned object.
    const auto temp = FreshDataFolder::make("", &why);
    ASSERT_TRUE(temp) << why;
    made = temp->path();
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(fs::is_empty(made));
  }
  EXPECT_FALSE(fs::exists(made)) << "a folder of its own goes at the end";

  // Neither "new" nor "data" exists yet, so make has to create the parent folder too.
  const std::string asked = (dir / "new" / "data").string();
  {
    const auto fresh = FreshDataFolder::make(asked, &why);
    ASSERT_TRUE(fresh) << why;
    EXPECT_EQ(fresh->path(), asked);
  }
  EXPECT_TRUE(fs::is_directory(asked)) << "a folder that was asked for stays";
  ASSERT_TRUE(scene::writeText(asked + "/prefs.sqlite", "x"));
  // One file is enough for the folder to be refused, even though make itself created it earlier.
  EXPECT_FALSE(FreshDataFolder::make(asked, &why));
  EXPECT_NE(why.find("not empty"), std::string::npos) << why;
  fs::remove_all(dir);
}

}  // namespace
