#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/BaseBg.h"
#include "effects/BaseEase.h"
#include "effects/BaseSpriteAnim.h"
#include "effects/MovieAnim.h"
#include "effects/PopScore_style.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/host/TestDriver.h"
#include "text/GameScoreScript.h"

using scene::Node;

namespace {

struct EffectScene {
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  Node* page = w.createNode("page");
  EffectScene() {
    w.setEaseCatalog(&BaseEaseCatalog::instance());
    prefabs::registerTextPrefabs(w);
    prefabs::registerEffectPrefabs(w);
    hw.step();
  }
};

TEST(PopScore, GrowsRisesAboutFifteenUnitsOverTwelveTicksThenShrinksAway) {
  EffectScene s;
  Node* n = s.w.instantiate(prefabs::kPopScoreLink, s.page);
  auto* pop = n->getComponent<PopScore_style>();
  pop->SetFlashPostion(100, 200);
  pop->init(250);
  EXPECT_EQ(pop->Txt->crrrentScore, 250);
  const float startY = n->position().y;

  // 0.15 s falls within the growth, before the rise has begun; 0.2 s more is enough to finish it.
  s.hw.run(0.15);
  const float half = n->localScale().x;
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 1.2f);
  EXPECT_FALSE(pop->Runing);
  s.hw.run(0.2);
  EXPECT_TRUE(pop->Runing);  // "ScoreShow" came with the end of the growth
  EXPECT_FLOAT_EQ(n->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(n->position().y, startY);

  std::vector<double> tickTimes;
  int lastFrame = pop->frame;
  // The limit of 20 lets a rise with too many ticks end the loop and fail the count of 12.
  while (pop->Runing && tickTimes.size() < 20) {
    s.hw.step();
    if (pop->frame != lastFrame) tickTimes.push_back(s.w.time());
    lastFrame = pop->frame;
  }
  ASSERT_EQ(tickTimes.size(), 12u);
  for (size_t i = 1; i < tickTimes.size(); ++i)
    EXPECT_GE(tickTimes[i] - tickTimes[i - 1], 0.05 - 1e-6);
  // Multiplying by 100 turns engine units into design units.
  const float risen = (n->position().y - startY) * 100;
  EXPECT_NEAR(risen, 14.88f, 0.01f);
  EXPECT_FLOAT_EQ(pop->_x, 100.0f);
  // Design x is measured from the screen centre at 240 with 100 units to one engine unit: (100 -
  // 240) / 100 = -1.4.
  EXPECT_NEAR(n->position().x, -1.4f, 1e-5f);

  // The node destroys itself when the shrinking ends, so the raw pointer n must not be used from
  // here on. The weak reference can still be tested afterwards.
  const scene::Ref<Node> ref(n);
  s.hw.run(0.2);
  ASSERT_TRUE(ref);
  EXPECT_LT(ref->localScale().x, 1.0f);
  s.hw.run(0.2);
  EXPECT_FALSE(ref);
}

TEST(BaseSpriteAnim, DefaultBobGoesUpAndDownByItsDistancesThenRests) {
  EffectScene s;
  Node* n = s.w.createNode("icon", s.page);
  n->setLocalPosition({0.5f, 1.0f, 0});
  auto* anim = n->addComponent<BaseSpriteAnim>();
  s.hw.step();
  anim->init(scene::makeParams({{"Type", 1}, {"CenterPaused", 1.0f}}));
  EXPECT_EQ(n->name().rfind("BaseSprite", 0), 0u);
  float hi = 1, lo = 1;
  double hiAt = 0, loAt = 0;
  const double t0 = s.w.time();
  // The bob has four legs of about 0.8 s each: up, back to the centre, down, back again. 3.4 s
  // covers them and ends inside the rest that follows.
  while (s.w.time() < t0 + 3.4) {
    s.hw.step();
    const float y = n->localPosition().y;
    // The strict comparison keeps the time at which an extreme was first reached, not the last
    // frame that equalled it.
    if (y > hi) hi = y, hiAt = s.w.time() - t0;
    if (y < lo) lo = y, loAt = s.w.time() - t0;
  }
  EXPECT_NEAR(hi, 1.08f, 0.003f);
  EXPECT_NEAR(lo, 0.92f, 0.003f);
  EXPECT_NEAR(hiAt, 0.8, 0.1);
  EXPECT_NEAR(loAt, 2.4, 0.15);
  // The handler runs every second frame at 60 per second: the last tick of a phase may be up
  // to 2/60 s short of its end.
  EXPECT_NEAR(n->localPosition().y, 1.0f, 0.08f * 2 / 60 / 0.8f + 1e-4f);
  EXPECT_FLOAT_EQ(n->localPosition().x, 0.5f);
  // Resting for CenterPaused.
  EXPECT_FLOAT_EQ(anim->StartDelay, 1.0f);
  const float rest = n->localPosition().y;
  s.hw.run(0.9);
  EXPECT_FLOAT_EQ(n->localPosition().y, rest);
  s.hw.run(0.4);
  EXPECT_GT(n->localPosition().y, rest);
}

TEST(BaseSpriteAnim, PauseFinishesTheCycleAtTheCentreAndResumeWaits) {
  EffectScene s;
  Node* n = s.w.createNode("icon", s.page);
  auto* anim = n->addComponent<BaseSpriteAnim>();
  s.hw.step();
  anim->init(scene::makeParams({{"Type", 1}, {"CenterPaused", 0.5f}}));
  s.hw.run(1.0);
  // After 1.0 s the icon is on its way back from the top. PauseAnim only asks for a stop;
  // RealPause turns true once the cycle is back at the centre, at about 3.2 s. It is therefore
  // still false at 2.5 s and true at 3.5 s.
  anim->PauseAnim();
  EXPECT_FALSE(anim->RealPause);
  s.hw.run(1.5);
  EXPECT_FALSE(anim->RealPause);  // still finishing the cycle
  s.hw.run(1.0);
  EXPECT_TRUE(anim->RealPause);
  EXPECT_TRUE(anim->PauseRuning);
  const float rest = n->localPosition().y;
  // A leg covers 0.08 in 0.8 s, so two frames of 1/60 s amount to about 0.0033. That is the most
  // by which a phase can stop short of the centre.
  EXPECT_NEAR(rest, 0.0f, 0.08f * 2 / 60 / 0.8f + 1e-4f);
  // Three seconds are far longer than the rest of 0.5 s, so without the pause a new cycle would
  // have begun.
  s.hw.run(3.0);
  EXPECT_FLOAT_EQ(n->localPosition().y, rest);
  anim->ResumeAnim();
  EXPECT_FALSE(anim->PauseRuning);
  EXPECT_EQ(anim->Move_Direct, 0);
  // Resuming waits out the rest of 0.5 s again, so the icon is still after 0.45 s and moving by
  // 0.75 s.
  EXPECT_GE(anim->StartDelay, 0.5f);
  s.hw.run(0.45);
  EXPECT_FLOAT_EQ(n->localPosition().y, rest);
  s.hw.run(0.3);
  EXPECT_GT(n->localPosition().y, rest);
}

TEST(BaseSpriteAnim, ShakeWithoutRestShakesEveryThirdOfASecondPlusTheWaitTicks) {
  EffectScene s;
  Node* n = s.w.createNode("icon", s.page);
  auto* anim = n->addComponent<BaseSpriteAnim>();
  s.hw.step();
  anim->init(scene::makeParams({{"Type", 4}}));
  std::vector<double> starts;
  bool was = false;
  const double t0 = s.w.time();
  while (s.w.time() < t0 + 2.0) {
    s.hw.step();
    const bool now = s.w.tweens().isTweening(*n);
    // Only the change from not tweening to tweening counts, so one shake that lasts several frames
    // gives one start.
    if (now && !was) starts.push_back(s.w.time());
    was = now;
  }
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 1; i < starts.size(); ++i) {
    const double gap = starts[i] - starts[i - 1];
    // Ticks come every 1/30 s here; the wait ends, a tick records the clock, the next shakes.
    EXPECT_GT(gap, 0.3);
    EXPECT_LT(gap, 0.3 + 3.0 / 30);
  }
}

TEST(BaseSpriteAnim, PulseAndUnknownType) {
  EffectScene s;
  Node* n = s.w.createNode("icon", s.page);
  n->setLocalScale({2, 2, 2});
  auto* anim = n->addComponent<BaseSpriteAnim>();
  s.hw.step();
  // ScaleBig is added to the start scale and not multiplied with it: 2 + 0.2 = 2.2, where a factor
  // of 1.2 would give 2.4. The low point lies 0.08 under the start.
  anim->init(scene::makeParams({{"Type", 3}, {"ScaleBig", 0.2f}}));
  float hi = 2, lo = 2;
  for (int f = 0; f < 90; ++f) {
    s.hw.step();
    hi = std::max(hi, n->localScale().x);
    lo = std::min(lo, n->localScale().x);
  }
  EXPECT_NEAR(hi, 2.2f, 0.01f);
  EXPECT_NEAR(lo, 1.92f, 0.01f);
  // The start scale had z at 2. The pulse does not keep it and leaves z at 0.
  EXPECT_FLOAT_EQ(n->localScale().z, 0.0f);

  auto* other = s.w.createNode("still", s.page)->addComponent<BaseSpriteAnim>();
  // Type 2 starts no motion in this component, so init returns with Runing still false.
  other->init(scene::makeParams({{"Type", 2}}));
  EXPECT_FALSE(other->Runing);
}

TEST(BaseBg, HopGoesUpAndBackOnceThenStops) {
  EffectScene s;
  Node* n = s.w.createNode("frame", s.page);
  n->setLocalPosition({0, 0.3f, 0});
  auto* bg = n->addComponent<BaseBg>();
  s.hw.step();
  bg->runAnim(1);
  float hi = 0.3f;
  // Forty frames are about 0.67 s, enough for the whole hop of 0.12 and for seeing that it does
  // not repeat.
  for (int f = 0; f < 40; ++f) {
    s.hw.step();
    hi = std::max(hi, n->localPosition().y);
  }
  EXPECT_NEAR(hi, 0.42f, 0.01f);
  EXPECT_FALSE(bg->Runing);
  EXPECT_FALSE(bg->isAnim);
  EXPECT_FLOAT_EQ(n->localPosition().y, 0.3f);
}

TEST(BaseBg, RunningThePulseAgainRestoresTheStartScaleFirst) {
  EffectScene s;
  Node* n = s.w.createNode("frame", s.page);
  auto* bg = n->addComponent<BaseBg>();
  s.hw.step();
  bg->runAnim(3);
  float hi = 1, lo = 1;
  for (int f = 0; f < 100; ++f) {  // more than one pulse of 1.4 s: it goes on
    s.hw.step();
    hi = std::max(hi, n->localScale().x);
    lo = std::min(lo, n->localScale().x);
  }
  EXPECT_NEAR(hi, 1.05f, 0.005f);
  EXPECT_NEAR(lo, 0.78f, 0.01f);
  EXPECT_TRUE(bg->Runing);
  s.hw.run(0.3);
  EXPECT_NE(n->localScale().x, 1.0f);
  // The pulse is stopped in mid-swing here. The start scale has to come back before it is stored
  // as Source_Loc_Scale, or each restart would take a half-pulsed scale as its new base and the
  // frame would drift in size.
  bg->runAnim(3);
  EXPECT_FLOAT_EQ(n->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(bg->Source_Loc_Scale, 1.0f);
  EXPECT_EQ(bg->Move_Direct, 0);
  bg->StopAnim();
  EXPECT_FALSE(bg->Runing);
}

TEST(MovieAnim, SixteenCellLoopReportsItsEndAfterSixteenStepsAndStartsAgain) {
  EffectScene s;
  Node* n = s.w.instantiate(prefabs::kLaserHLink, s.page);
  auto* m = n->getComponent<MovieAnim>();
  m->init(1, 16, false, true);
  std::vector<float> offsets;
  for (int step = 0; step < 20; ++step) {
    s.hw.step(1, 0.025);  // one owner tick per frame, each after the cell's 0.02 s
    m->enterFrame();
    offsets.push_back(n->drawable()->textureOffset().x);
    EXPECT_FLOAT_EQ(n->drawable()->textureOffset().y, 0.0f);
    // isEnd turns true with the sixteenth step and stays true while the loop plays on, whereas end
    // remains false for a looping sheet.
    EXPECT_EQ(m->isEnd(), step + 1 >= 16) << step;
  }
  // The seventeenth step wraps round: i = 16 gives 16 % 16 = 0, the first cell again.
  for (int i = 0; i < 20; ++i)
    EXPECT_NEAR(offsets[static_cast<size_t>(i)], static_cast<float>(i % 16) / 16, 1e-6f) << i;
  EXPECT_FALSE(m->end);
  EXPECT_FLOAT_EQ(n->drawable()->textureScale().x, 1.0f / 16);
}

TEST(MovieAnim, TooSoonDoesNothingAndAOneShotSheetDestroysItself) {
  EffectScene s;
  Node* n = s.w.instantiate(prefabs::kGemExplosionLink, s.page);
  auto* m = n->getComponent<MovieAnim>();
  // Two rows of five cells make ten cells, each 0.2 wide and 0.5 high in texture units.
  m->init(2, 5, true, false);
  s.hw.step(1, 0.03);
  m->enterFrame();
  m->enterFrame();  // same frame: not yet time for the next cell
  EXPECT_EQ(m->currentFrame, 1);
  const scene::Ref<Node> ref(n);
  for (int i = 0; i < 9; ++i) {
    s.hw.step(1, 0.03);
    m->enterFrame();
  }
  // One call before the loop and nine in it reach the tenth cell, index 9: column 9 % 5 = 4 gives
  // 0.8 and row 9 / 5 = 1 gives 0.5.
  EXPECT_NEAR(n->drawable()->textureOffset().x, 0.8f, 1e-6f);
  EXPECT_NEAR(n->drawable()->textureOffset().y, 0.5f, 1e-6f);
  EXPECT_TRUE(m->end);
  // The destruction takes effect with the next step of the world, which is why n could still be
  // read above.
  s.hw.step();
  EXPECT_FALSE(ref);
}

}  // namespace
