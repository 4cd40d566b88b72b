// The kept game's record on its own: written and read back whole, a damaged or newer record
// refused with its reason, and the check against the level file it was kept from; and the
// random source's state carried over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/KeptGame.h"
#include "scene/core/Random.h"

namespace {

const std::string kLevelFile = "<cells><cl b=\"1\" c=\"-1\"/></cells>";

// A layout of plain squares with a hole at 0 and a two-hit brick at 9.
std::vector<CellData> layout() {
  std::vector<CellData> out(64, CellData(0, -1));
  out[0] = CellData(-1, -1);
  out[9] = CellData(2, -1);
  return out;
}

KeptGame sample() {
  KeptGame g;
  g.level = 12;
  g.levelDigest = KeptGame::digestOf(kLevelFile);
  g.score = 1275;
  g.hits = 1;
  g.record = true;
  for (size_t k = 0; k < KeptGame::kSquares; ++k) {
    g.bricks[k] = 0;
    g.gems[k] = 1 + static_cast<int>(k % 7);
  }
  g.bricks[0] = -1;
  g.gems[0] = -1;
  g.bricks[9] = 1;
  g.gems[10] = 13;  // a colour bomb
  g.gems[11] = 21;  // bombs
  g.gems[12] = 22;
  g.gems[13] = 23;
  scene::Random r(99);
  r.range(0, 10);
  g.random = r.state();
  return g;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return "not found: " + from;
  return text.replace(at, from.size(), to);
}

TEST(KeptGameRecord, ReadsBackWhatItWrote) {
  const KeptGame g = sample();
  std::string why;
  const std::optional<KeptGame> back = KeptGame::parse(g.text(), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->text(), g.text());
  EXPECT_EQ(back->level, 12);
  EXPECT_EQ(back->score, 1275);
  EXPECT_EQ(back->hits, 1);
  EXPECT_TRUE(back->record);
  EXPECT_EQ(back->bricks, g.bricks);
  EXPECT_EQ(back->gems, g.gems);
  EXPECT_EQ(back->random, g.random);
}

TEST(KeptGameRecord, RefusesDamagedAndNewerRecords) {
  const std::string good = sample().text();
  const std::string random = "random " + sample().random;
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "header"},
      {"not a record", "levelScoreString 1|2|3", "header"},
      {"a newer format", replaced(good, "game 1\n", "game 2\n"), "newer"},
      {"format 0", replaced(good, "game 1\n", "game 0\n"), "format version"},
      {"cut short", good.substr(0, good.size() / 2), ""},
      {"no random state", replaced(good, random + "\n", ""), "ten items"},
      {"a random state cut short", replaced(good, random, random.substr(0, random.size() - 40)),
       "random"},
      {"a letter in the random state", replaced(good, random, random + "x"), "random"},
      {"level 0", replaced(good, "level 12\n", "level 0\n"), "level"},
      {"level 41", replaced(good, "level 12\n", "level 41\n"), "level"},
      {"a negative score", replaced(good, "score 1275", "score -5"), "score"},
      {"a word for the score", replaced(good, "score 1275", "score many"), "score"},
      {"an unknown mode", replaced(good, "mode 0", "mode 9"), "mode"},
      {"a timed game of a level", replaced(good, "mode 0", "mode 1"), "level"},
      {"a level game with a clock", replaced(good, "time -1", "time 5000"), "time"},
      {"a timed game without time",
       replaced(replaced(replaced(good, "mode 0", "mode 1"), "level 12\n", "level 0\n"), "time -1",
                "time 0"),
       "time"},
      {"a clock above a minute",
       replaced(replaced(replaced(good, "mode 0", "mode 1"), "level 12\n", "level 0\n"), "time -1",
                "time 60001"),
       "time"},
      {"an endless game with a clock",
       replaced(replaced(replaced(good, "mode 0", "mode 2"), "level 12\n", "level 0\n"), "time -1",
                "time 100"),
       "time"},
      {"63 bricks", replaced(good, "bricks #", "bricks "), "64"},
      {"a three-hit brick", replaced(good, "bricks #0", "bricks #3"), "brick"},
      {"an unknown gem", replaced(good, "gems .", "gems ?"), "gem"},
      {"a gem in a hole", replaced(good, "gems .", "gems 1"), "hole"},
      {"a short digest", replaced(good, "level-file ", "level-file 0"), "digest"},
      {"an item twice", good + "score 1\n", "twice"},
      {"far too long", good + std::string(KeptGame::kMaxText, 'x'), "longer"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(KeptGame::parse(c.text, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

TEST(KeptGameRecord, AModeGameReadsBackWithItsClock) {
  KeptGame g = sample();
  g.mode = 1;
  g.level = 0;
  g.timeLeftMs = 41250;
  std::string why;
  const std::optional<KeptGame> back = KeptGame::parse(g.text(), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->timeLeftMs, 41250);
  EXPECT_EQ(back->question(), "Continue timed game?");
  EXPECT_EQ(sample().question(), "Continue level 12?");
  EXPECT_NE(KeptGame::openBoardDigest(1), KeptGame::openBoardDigest(2));
}

TEST(KeptGameRecord, FitsOnlyTheLevelFileItWasKeptFrom) {
  const std::string digest = KeptGame::digestOf(kLevelFile);
  EXPECT_TRUE(sample().fits(layout(), digest));
  EXPECT_NE(KeptGame::digestOf(kLevelFile + " "), digest);

  std::vector<CellData> moreHits = layout();
  moreHits[9] = CellData(1, -1);  // the kept brick needs 1 of 1: no hit made, not the 1 kept
  std::vector<CellData> otherHole = layout();
  otherHole[0] = CellData(0, -1);
  KeptGame overHit = sample();
  overHit.hits = 2;
  const struct {
    const char* what;
    KeptGame game;
    std::vector<CellData> layout;
    std::string digest;
    const char* reason;
  } cases[] = {
      {"another file", sample(), layout(), KeptGame::digestOf("<cells/>"), "changed"},
      {"hits that do not add up", overHit, layout(), digest, "add up"},
      {"a brick left with more hits than it had", sample(), moreHits, digest, "add up"},
      {"another hole", sample(), otherHole, digest, "holes"},
      {"a short layout", sample(), std::vector<CellData>(10, CellData(0, -1)), digest, "fewer"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(c.game.fits(c.layout, c.digest, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

TEST(RandomState, ASourceTakenOverDrawsWhatTheFirstWouldHave) {
  scene::Random a(5);
  for (int i = 0; i < 100; ++i) a.range(0, 7);
  scene::Random b(1234);
  ASSERT_TRUE(b.setState(a.state()));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000)) << i;
  // Skipping draws is the same as making them.
  scene::Random c = a;
  a.range(0.0f, 1.0f);
  a.range(0.0f, 1.0f);
  c.discard(2);
  EXPECT_EQ(a.range(0, 1000), c.range(0, 1000));
}

TEST(RandomState, RefusesWhatItDidNotWrite) {
  scene::Random r(8);
  const std::string before = r.state();
  std::string zeros;
  for (int i = 0; i < 313; ++i) zeros += "0 ";
  for (const std::string& bad :
       {std::string(), std::string("12 34"), zeros, before.substr(0, before.size() / 2),
        before + " 7", "-" + before}) {
    EXPECT_FALSE(r.setState(bad)) << bad.substr(0, 30);
    EXPECT_EQ(r.state(), before);
  }
}

}  // namespace
