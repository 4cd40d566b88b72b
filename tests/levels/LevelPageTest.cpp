#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "display/GameButton.h"
#include "levels/LevelMapScene.h"
#include "platform/UHttp.h"
#include "scene/core/Tween.h"
#include "text/GameScoreScript.h"

using levelmap_test::LevelMapScene;
using levelmap_test::Progress;
using scene::Node;

namespace {

constexpr float kEps = 1e-4f;

// Grid position k (0..15) of the base layout, in world units.
scene::Vec3 gridWorld(int k) {
  const float xs[4] = {75, 182, 288, 395};
  const float ys[4] = {180, 315, 450, 585};
  return {(xs[k % 4] - 240) / 100, (400 - ys[k / 4]) / 100, 0};
}

bool wobbling(const LevelSelectThume& t) {
  return t.Runing && t.UpdateHandle == "UpdateAnim" && t.DalayTime == 1.5f;
}

TEST(LevelMapInfo, PagesOfTheMapAndLevelsBeyondIt) {
  LevelConfig::ResetForTests();
  LevelConfig::init();
  LevelConfig::total_level = 20;
  LevelConfig::SetMapLength();
  EXPECT_EQ(LevelPage::getMapInfo(1), "0|1|16");
  EXPECT_EQ(LevelPage::getMapInfo(16), "0|1|16");
  EXPECT_EQ(LevelPage::getMapInfo(21), "1|17|32");
  EXPECT_EQ(LevelPage::getMapInfo(33), "0|17|32");
  EXPECT_EQ(LevelPage::getMapInfo(0), "0|17|32");
  LevelConfig::ResetForTests();
  EXPECT_EQ(LevelPage::getMapInfo(3), "0|1|0");  // no map at all: no page, no crash
}

struct ThumbCase {
  const char* name;
  Progress progress;
  int shownPage;  // map_id
  int firstShown;
  int lastShown;
  int markerLevel;
};

class ThumbnailStates : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(ThumbnailStates, LockScoresNumbersWobbleAndMarker) {
  const ThumbCase& c = GetParam();
  LevelMapScene s;
  LevelPage* page = s.open(c.progress);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PageName, "LevelPage");
  EXPECT_EQ(page->map_id, c.shownPage);
  const auto thumbs = s.thumbs();
  ASSERT_EQ(static_cast<int>(thumbs.size()), c.lastShown - c.firstShown + 1);
  for (size_t k = 0; k < thumbs.size(); ++k) {
    const LevelSelectThume& t = *thumbs[k];
    const int level = c.firstShown + static_cast<int>(k);
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(t.levelId, level);
    EXPECT_EQ(t.Name, "Name");
    const scene::Vec3 at = t.node().position();
    EXPECT_NEAR(at.x, gridWorld(static_cast<int>(k)).x, kEps);
    EXPECT_NEAR(at.y, gridWorld(static_cast<int>(k)).y, kEps);
    const bool unlocked = level <= c.progress.unlock;
    EXPECT_EQ(t.node().animatorBool("unlock"), unlocked);
    EXPECT_EQ(t.node().hitArea()->enabled, unlocked);
    EXPECT_EQ(t.slock->activeSelf(), !unlocked);
    EXPECT_EQ(t.levelNum->NumList.size(), unlocked ? 3u : 0u);
    if (unlocked) {
      EXPECT_EQ(t.levelNum->crrrentScore, level);
    }
    const size_t idx = static_cast<size_t>(level - 1);
    const int score = idx < c.progress.scores.size() ? c.progress.scores[idx] : 0;
    EXPECT_EQ(t.ScoreNum->node().activeSelf(), unlocked && score > 0);
    if (unlocked && score > 0) {
      EXPECT_EQ(t.ScoreNum->crrrentScore, score);
    }
    EXPECT_EQ(wobbling(t), unlocked && level == c.progress.current);
  }
  LevelSelectThume* marked = s.thumb(c.markerLevel);
  ASSERT_NE(marked, nullptr);
  ASSERT_TRUE(page->YouIconObject->visible());
  const scene::Vec3 m = page->YouIconObject->node().position();
  EXPECT_NEAR(m.x, marked->node().position().x, kEps);
  EXPECT_NEAR(m.y, marked->node().position().y + 0.4f, kEps);
  EXPECT_EQ(page->flipPrev->node().activeSelf(), c.firstShown > 1);
  EXPECT_EQ(page->flipNext->node().activeSelf(), c.lastShown < c.progress.total);
  EXPECT_EQ(page->levelHighScore->crrrentScore, GameData::getHighScore(0));
  EXPECT_TRUE(page->flipReady);
  EXPECT_EQ(LevelConfig::mapLength, 32);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, ThumbnailStates,
    ::testing::Values(
        ThumbCase{"fresh", {20, 1, 1, -1, {}}, 0, 1, 16, 1},
        ThumbCase{"someDone", {20, 4, 4, -1, {1200, 0, 350}}, 0, 1, 16, 4},
        // The last level done: the page for 21 shows 17..20, the marker stays on 20.
        ThumbCase{"allDone", {20, 21, 21, 20, std::vector<int>(20, 900)}, 1, 17, 20, 20},
        // Level 16 done: its page is not shown, the marker stands on 17 at once.
        ThumbCase{"pageEdge", {20, 17, 17, 16, std::vector<int>(16, 50)}, 1, 17, 20, 17}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(LevelPageFlip, NextAndPrevSlideHalfASecondWithinBounds) {
  LevelMapScene s;
  LevelPage* page = s.open({20, 1, 1, -1, {}});
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->prevEnable);
  EXPECT_TRUE(page->nextEnable);
  Node* road = page->roadParent.get();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->name(), "roadParent");
  Node* first = page->curentpageObject.get();
  scene::Ref<Node> firstRef = first;

  s.tapOn(page->flipNext->node());
  EXPECT_FALSE(page->flipReady);
  EXPECT_EQ(page->start_id, 17);
  EXPECT_EQ(page->end_id, 32);
  EXPECT_EQ(page->beforepageObject.get(), first);
  // Levels 17..20 in the first four grid positions of a page arriving from the right.
  ASSERT_EQ(s.thumbs().size(), 4u);
  EXPECT_NEAR(page->curentpageObject->localPosition().x, 4.8f, kEps);
  EXPECT_TRUE(page->curentpageObject->findDeep("PageLock"));  // 17 is locked
  s.tapOn(page->flipNext->node());                            // hidden now: nothing
  s.hw.run(0.2);
  EXPECT_LT(road->position().x, -0.5f);
  EXPECT_GT(road->position().x, -4.8f);
  page->NextPage();  // during the slide: ignored
  page->PrevPage();
  EXPECT_EQ(page->start_id, 17);
  s.hw.run(0.32);
  EXPECT_TRUE(page->flipReady);
  EXPECT_EQ(road->position().x, 0);
  EXPECT_EQ(page->curentpageObject->position().x, 0);
  EXPECT_FALSE(page->beforepageObject);
  EXPECT_TRUE(page->BeforeSelectObj_ary.empty());
  EXPECT_FALSE(page->flipNext->node().activeSelf());
  EXPECT_TRUE(page->flipPrev->node().activeSelf());
  EXPECT_FALSE(page->YouIconObject->visible());  // level 1 is not on this page
  s.hw.step();
  EXPECT_FALSE(firstRef);  // the page that slid out is gone

  page->NextPage();  // no further page
  EXPECT_TRUE(page->flipReady);
  s.tapOn(page->flipPrev->node());
  EXPECT_EQ(page->start_id, 1);
  EXPECT_NEAR(page->curentpageObject->localPosition().x, -4.8f, kEps);
  s.hw.run(0.52);
  EXPECT_TRUE(page->flipReady);
  EXPECT_EQ(s.thumbs().size(), 16u);
  EXPECT_TRUE(page->YouIconObject->visible());
  EXPECT_NEAR(page->YouIconObject->node().position().x, gridWorld(0).x, kEps);
  EXPECT_EQ(s.buttonSounds(), 2u);  // the hidden arrow took no tap
}

// Lock pictures under a node, leaving out any on their way out.
int pageLocks(const Node& n) {
  int count = 0;
  for (size_t i = 0; i < n.childCount(); ++i) {
    const Node& c = *n.child(i);
    if (c.destroying()) continue;
    if (c.name() == "PageLock") ++count;
    count += pageLocks(c);
  }
  return count;
}

struct LockCase {
  const char* name;
  Progress progress;
  int firstShown;  // the page the map opens on
  bool locked;
  const char* flip;  // "next", "prev" or nullptr
  int firstAfterFlip;
  bool lockedAfterFlip;
};

void PrintTo(const LockCase& c, std::ostream* os) {
  *os << c.name;
}

class PageLocks : public ::testing::TestWithParam<LockCase> {};

// The lock covers a page none of whose levels can be played yet: an unlock level on a page's
// first level opens that page, one level short keeps it locked.
TEST_P(PageLocks, ShownExactlyWhenTheUnlockLevelIsBeforeThePage) {
  const LockCase& c = GetParam();
  LevelMapScene s;
  LevelPage* page = s.open(c.progress);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->start_id, c.firstShown);
  Node& road = *page->roadParent;
  EXPECT_EQ(pageLocks(*page->curentpageObject), c.locked ? 1 : 0);
  EXPECT_EQ(pageLocks(road), c.locked ? 1 : 0);
  if (!c.flip) return;

  ASSERT_TRUE(page->flipReady);
  if (std::string(c.flip) == "next")
    page->NextPage();
  else
    page->PrevPage();
  ASSERT_EQ(page->start_id, c.firstAfterFlip);
  EXPECT_EQ(pageLocks(*page->curentpageObject), c.lockedAfterFlip ? 1 : 0);
  if (c.lockedAfterFlip) {  // in front of the thumbnails
    EXPECT_EQ(page->curentpageObject->findDeep("PageLock")->position().z, LevelPage::PAGE_LOCK_Z);
  }
  s.hw.run(0.52);
  s.hw.step();
  ASSERT_TRUE(page->flipReady);
  EXPECT_EQ(pageLocks(road), c.lockedAfterFlip ? 1 : 0);  // the old page's lock left with it
}

INSTANTIATE_TEST_SUITE_P(
    UnlockLevels, PageLocks,
    ::testing::Values(
        LockCase{"firstLevelOnly", {20, 1, 1, -1, {}}, 1, false, "next", 17, true},
        LockCase{"insidePageOne", {20, 10, 10, -1, {}}, 1, false, "next", 17, true},
        LockCase{"lastOfPageOne", {20, 16, 16, -1, {}}, 1, false, "next", 17, true},
        LockCase{"firstOfPageTwo", {20, 17, 17, -1, {}}, 17, false, "prev", 1, false},
        LockCase{"insidePageTwo", {20, 19, 19, -1, {}}, 17, false, "prev", 1, false},
        LockCase{"allDone", {20, 21, 21, -1, {}}, 17, false, nullptr, 0, false},
        // Three pages: the same boundary between the second and the third.
        LockCase{"lastOfPageTwo", {40, 32, 32, -1, {}}, 17, false, "next", 33, true},
        LockCase{"firstOfPageThree", {40, 33, 33, -1, {}}, 33, false, "prev", 17, false},
        // A marker left on an earlier page than the unlock: still opens there.
        LockCase{"behindTheUnlock", {40, 17, 16, -1, {}}, 1, false, "next", 17, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(LevelPageMarker, WalksFromTheCompletedLevelAtTwoUnitsPerSecond) {
  LevelMapScene s;
  // Level 5 done: a dot on the road from 5 to 6.
  LevelMapScene::setProgress({20, 6, 6, 5, {10, 10, 10, 10, 10}});
  LevelConfig::map[0][4] = "75|315|130|330";
  LevelConfig::map[0][5] = "182|315";
  Node* n = s.w.instantiate(prefabs::kLevelPageLink, &s.control->node());
  LevelPage* page = n->getComponent<LevelPage>();
  s.page = page;
  s.hw.step();
  page->OnInit(*s.control, GameControl::LEVEL_INDEX, scene::makeParams());

  ASSERT_EQ(page->SelectObj_ary.size(), 17u);
  EXPECT_EQ(page->before_pos, 5);
  EXPECT_EQ(page->current_pos, 7);
  auto* dot = page->SelectObj_ary[5].get();
  ASSERT_EQ(dynamic_cast<LevelSelectThume*>(dot), nullptr);
  EXPECT_EQ(dot->levelId, 6);
  EXPECT_EQ(dot->Name, "Point");
  EXPECT_TRUE(dot->node().animatorBool("unlock"));
  EXPECT_FALSE(page->flipReady);

  Node& icon = page->YouIconObject->node();
  const scene::Vec3 from = s.thumb(5)->node().position();
  const scene::Vec3 via = dot->node().position();
  const scene::Vec3 to = s.thumb(6)->node().position();
  EXPECT_NEAR(icon.position().x, from.x, kEps);
  EXPECT_NEAR(icon.position().y, from.y + 0.4f, kEps);
  const float length =
      std::hypot(via.x - from.x, via.y - from.y) + std::hypot(to.x - via.x, to.y - via.y);
  const double walk = static_cast<double>(length / 2.0f);

  s.hw.run(0.95);
  EXPECT_NEAR(icon.position().x, from.x, kEps);  // the 1 s delay
  s.hw.run(0.05 + walk * 0.5);
  EXPECT_GT(icon.position().x, from.x + 0.05f);
  EXPECT_FALSE(page->flipReady);
  EXPECT_EQ(LevelConfig::before_level, 5);
  s.hw.run(walk * 0.5 + 0.05);
  EXPECT_NEAR(icon.position().x, to.x, kEps);
  EXPECT_NEAR(icon.position().y, to.y + 0.4f, kEps);
  EXPECT_TRUE(page->flipReady);
  EXPECT_EQ(page->before_pos, -1);
  EXPECT_EQ(page->current_pos, -1);
  EXPECT_FALSE(page->faceShow);
  EXPECT_EQ(LevelConfig::before_level, 6);
}

TEST(LevelPageMarker, ASecondVisitShowsTheMarkerOnTheCurrentLevelWithoutAWalk) {
  LevelMapScene s;
  LevelPage* page = s.open({20, 6, 6, 6, {10, 10, 10, 10, 10}});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->flipReady);
  EXPECT_FALSE(s.w.tweens().isTweening(page->YouIconObject->node()));
  EXPECT_NEAR(page->YouIconObject->node().position().x, s.thumb(6)->node().position().x, kEps);
}

TEST(LevelPageChoice, UnlockedThumbnailStartsItsLevelOnceLockedOneDoesNothing) {
  LevelMapScene s;
  LevelPage* page = s.open({20, 3, 3, -1, {500, 700}});
  ASSERT_NE(page, nullptr);
  s.tapOn(s.thumb(5)->node());  // locked
  s.hw.run(0.5);
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::LEVEL_INDEX);

  s.tapOn(s.thumb(2)->node());
  EXPECT_FALSE(s.thumb(2)->node().hitArea()->enabled);
  s.tapOn(s.thumb(2)->node());  // a second quick press
  s.hw.run(0.2);
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::LEVEL_INDEX);  // still shaking
  s.hw.run(1.0);
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_EQ(s.log[0].index, GameControl::MAIN_INDEX);
  EXPECT_EQ(s.log[0].table->getInt("LevelNum"), 2);
  EXPECT_EQ(s.log[0].soundsBefore, 1u);
  EXPECT_EQ(s.buttonSounds(), 1u);
}

TEST(LevelPageChoice, BackButtonSoundsFirstThenReturnsToTheMenuOnce) {
  LevelMapScene s;
  LevelPage* page = s.open({20, 1, 1, -1, {}});
  ASSERT_NE(page, nullptr);
  s.tapOn(page->MenuButton->node());
  EXPECT_EQ(s.buttonSounds(), 1u);
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
  s.hw.run(0.7);
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_EQ(s.log[0].index, GameControl::MENU_INDEX);
  EXPECT_EQ(s.log[0].soundsBefore, 1u);
}

TEST(LevelPageLife, DisposeLeavesNoListenerAndNoMapObject) {
  LevelMapScene s;
  LevelPage* page = s.open({20, 4, 4, 3, {1, 2, 3}});
  ASSERT_NE(page, nullptr);
  GameButton* prev = page->flipPrev.get();
  GameButton* next = page->flipNext.get();
  GameButton* menu = page->MenuButton.get();
  EXPECT_EQ(prev->listenerCount() + next->listenerCount() + menu->listenerCount(), 3u);
  std::vector<scene::Ref<SelectPointBase>> objs = page->SelectObj_ary;
  scene::Ref<LevelIcon> icon = page->YouIconObject;
  page->Dispose();
  EXPECT_EQ(prev->listenerCount() + next->listenerCount() + menu->listenerCount(), 0u);
  EXPECT_FALSE(page->Control);
  s.hw.step();
  for (const auto& r : objs) EXPECT_FALSE(r);
  EXPECT_FALSE(icon);
  EXPECT_EQ(s.control->node().findDeep("LevelPage"), nullptr);
}

TEST(LevelPageLife, FirstVisitReadsTheCatalogueWithoutACachedList) {
  LevelMapScene s;
  UHttp::SetDataFolder(::testing::TempDir() + "levelmap_nocache");
  LevelConfig::init();
  LevelConfig::unlock_level = 1;
  LevelConfig::current_level = 1;
  Node* n = s.w.instantiate(prefabs::kLevelPageLink, &s.control->node());
  LevelPage* page = n->getComponent<LevelPage>();
  s.page = page;
  s.hw.step();
  page->OnInit(*s.control, GameControl::LEVEL_INDEX, scene::makeParams());
  s.hw.run(0.5);
  EXPECT_EQ(LevelConfig::total_level, 20);
  EXPECT_EQ(GameConfig::levelList.size(), 20u);
  EXPECT_EQ(s.thumbs().size(), 16u);
  EXPECT_FALSE(page->Http);
}

TEST(LevelPageLife, TallScreenRaisesTheArrowsAndTheMapByTheClipHeight) {
  LevelMapScene s({768, 1024});
  s.adaptation->init();
  const float clip = ScreenAdaptation::clip_height;
  ASSERT_NEAR(clip, 0.4706f, 1e-3f);
  LevelPage* page = s.open({20, 1, 1, -1, {}});
  ASSERT_NE(page, nullptr);
  EXPECT_NEAR(page->flipNext->node().position().y, (400.0f - 700) / 100 + clip, kEps);
  EXPECT_NEAR(page->flipPrev->node().position().y, (400.0f - 700) / 100 + clip, kEps);
  EXPECT_NEAR(s.thumb(1)->node().position().y, gridWorld(0).y + clip, kEps);
  EXPECT_NEAR(s.thumb(16)->node().position().y, gridWorld(15).y + clip, kEps);
  // Everything pressable stays inside the visible area.
  const float bottom = clip - 3.5294f;
  EXPECT_GT(page->flipNext->node().position().y - 0.4f, bottom);
  EXPECT_GT(s.thumb(16)->node().position().y - 0.48f, bottom);
}

}  // namespace
