#include <gtest/gtest.h>

#include "effects/BaseEase.h"
#include "scene/core/Camera.h"
#include "scene/host/TestDriver.h"
#include "shell/GameControl.h"
#include "shell/Loading.h"
#include "shell/PageInterface.h"
#include "support/GameGlobals.h"
#include "support/QuietControl.h"
#include "support/StandInPage.h"

using scene::HeadlessWorld;
using scene::Node;

namespace {

using testsupport::StandInPage;

class PageControl : public ::testing::Test {
 protected:
  PageControl() {
    scene::World& w = hw.world();
    w.setEaseCatalog(&BaseEaseCatalog::instance());
    camera = w.createNode("Main Camera");
    camera->setPosition({0, 0, -10});
    w.setMainCamera(camera->addComponent<scene::Camera>());
    for (int i = 1; i <= 5; ++i) {
      const std::string name = "page" + std::to_string(i);
      w.registerTemplate(name, [name](scene::World& world, Node& parent) {
        Node* n = world.createNode(name, &parent);
        n->addComponent<StandInPage>();
        return n;
      });
    }
    Node* c = w.createNode("GameControl");
    // Page control alone: start-up is covered elsewhere.
    auto* quiet = c->addComponent<testsupport::QuietControl>();
    quiet->flushOnExit = true;
    control = quiet;
    for (size_t i = 0; i < 5; ++i) control->Pages[i] = "page" + std::to_string(i + 1);
    // The first page, as start-up shows it: no slide.
    GameControl::GAME_STATE = GameControl::MENU_INDEX;
    control->MoveScene("Come", scene::makeParams());
  }

  int livePages() const {
    int n = 0;
    // Pages are counted as children of the controller's node. Nodes already marked as destroying
    // are left out, because a disposed page may stay in the tree for a while.
    Node* c = control->node().parent() ? &control->node() : nullptr;
    for (size_t i = 0; c && i < c->childCount(); ++i)
      if (c->child(i)->name().starts_with("page") && !c->child(i)->destroying()) ++n;
    return n;
  }

  testsupport::GlobalsReset globals;  // before the world, so it also runs after it is gone
  HeadlessWorld hw;
  std::vector<StandInPage::Arrival> calls;
  StandInPage::Record record{calls};
  Node* camera = nullptr;
  GameControl* control = nullptr;
};

TEST_F(PageControl, FirstPageIsInitialisedAtOnceWithoutASlide) {
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 1);
  EXPECT_EQ(calls[0].table->size(), 0u);
  EXPECT_EQ(control->CurGameView->name(), "page1");
  EXPECT_EQ(control->CurGameView->position().x, 0);
  EXPECT_FALSE(control->PreGameView);
}

TEST_F(PageControl, GoToPageSlidesFromTheRightThenDisposesTheOldPage) {
  Node* menu = control->CurGameView.get();
  control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::LEVEL_INDEX);  // at the request
  EXPECT_EQ(GameControl::GAME_BEFORE_STATE, GameControl::MENU_INDEX);
  Node* level = control->CurGameView.get();
  ASSERT_NE(level, nullptr);
  EXPECT_FLOAT_EQ(level->position().x, 4.8f);
  hw.step(1, 0.25);
  EXPECT_GT(camera->position().x, 0.1f);
  EXPECT_LT(camera->position().x, 4.8f);
  EXPECT_EQ(calls.size(), 1u);  // not before the slide ends
  EXPECT_EQ(control->PreGameView.get(), menu);
  hw.step(1, 0.26);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].index, GameControl::LEVEL_INDEX);
  EXPECT_EQ(calls[1].table->size(), 0u);
  EXPECT_EQ(level->position().x, 0);
  EXPECT_EQ(camera->position().x, 0);
  EXPECT_EQ(camera->position().z, -10);
  EXPECT_EQ(StandInPage::disposed(), 1);
  hw.step();
  EXPECT_EQ(livePages(), 1);
}

TEST_F(PageControl, BackToPageSlidesFromTheLeft) {
  control->BackToPage(GameControl::HELP_INDEX, nullptr);
  EXPECT_FLOAT_EQ(control->CurGameView->position().x, -4.8f);
  hw.step(1, 0.3);
  EXPECT_LT(camera->position().x, -0.1f);
  hw.step(1, 0.3);
  EXPECT_EQ(calls.back().index, GameControl::HELP_INDEX);
  EXPECT_EQ(camera->position().x, 0);
}

TEST_F(PageControl, LevelChoiceReachesTheBoardWithItsNumber) {
  control->LevelSelectHandle(7);
  hw.run(0.6);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].index, GameControl::MAIN_INDEX);
  EXPECT_EQ(calls[1].table->getInt("LevelNum"), 7);
}

TEST_F(PageControl, ASecondSwitchDuringASlideLeaksNoPageAndDisposesNoneTwice) {
  control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
  hw.step(1, 0.2);
  control->GoToPage(GameControl::HIGH_INDEX, scene::makeParams({{"k", 1}}));
  EXPECT_EQ(StandInPage::disposed(), 1);  // the menu, still sliding out, goes at once
  hw.step(1, 0.2);
  control->BackToPage(GameControl::MENU_INDEX, nullptr);
  EXPECT_EQ(StandInPage::disposed(), 2);
  hw.run(1.0);
  EXPECT_EQ(StandInPage::disposed(), 3);
  ASSERT_EQ(calls.size(), 2u);  // only the page that finally arrived is initialised
  EXPECT_EQ(calls[1].index, GameControl::MENU_INDEX);
  EXPECT_EQ(livePages(), 1);
  EXPECT_EQ(camera->position().x, 0);
}

// The second slide takes the camera over: the first one's end must not bring in the new page
// early, with the first request's table, nor stop the camera part way.
TEST_F(PageControl, ASwitchDuringASlideArrivesWhenItsOwnSlideEndsWithItsOwnTable) {
  constexpr double dt = 0.0625;
  control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
  hw.step(4, dt);  // half way
  EXPECT_GT(camera->position().x, 0.1f);
  control->BackToPage(GameControl::HELP_INDEX, scene::makeParams({{"k", 2}}));
  Node* help = control->CurGameView.get();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->name(), "page3");
  float last = camera->position().x;
  for (int f = 1; f < 8; ++f) {  // through the first slide's end at 0.5 s
    hw.step(1, dt);
    SCOPED_TRACE("frame " + std::to_string(f));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_LT(camera->position().x, last);
    last = camera->position().x;
  }
  EXPECT_LT(camera->position().x, -4.0f);
  hw.step(1, dt);  // 0.5 s after the second request
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].index, GameControl::HELP_INDEX);
  EXPECT_EQ(calls[1].table->getInt("k"), 2);
  EXPECT_EQ(control->CurGameView.get(), help);
  EXPECT_EQ(help->position().x, 0);
  EXPECT_EQ(camera->position().x, 0);
  EXPECT_EQ(camera->position().z, -10);
  EXPECT_EQ(StandInPage::disposed(), 2);  // the menu and the level page
  hw.run(1.0);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(camera->position().x, 0);
  EXPECT_FALSE(hw.world().tweens().isTweening(*camera));
  EXPECT_EQ(livePages(), 1);
}

TEST_F(PageControl, ASecondOnInitDoesNothingAndBadRequestsAreIgnored) {
  StandInPage* page = control->CurGameView->getComponent<StandInPage>();
  page->OnInit(*control, 1, scene::makeParams());
  EXPECT_EQ(calls.size(), 1u);
  control->GoToPage(9, nullptr);
  control->BackChangePage("elsewhere", nullptr);
  EXPECT_EQ(GameControl::GAME_STATE, GameControl::MENU_INDEX);
  control->BackChangePage("menu", nullptr);
  EXPECT_EQ(control->PreGameView->name(), "page1");
  hw.run(0.6);
  EXPECT_EQ(livePages(), 1);
}

TEST(LoadingIndicator, AngleRunsTo360ThenWraps) {
  HeadlessWorld hw;
  Node* n = hw.world().createNode("loading");
  Node* mc = n->createChild("mc");
  Loading* l = n->addComponent<Loading>();
  l->Load_mc = mc;
  l->init(0, 0.4f);
  EXPECT_NEAR(n->position().y, 0.4f, 1e-5);
  l->DalayTime = 0;
  // Ending at 12 after 31 frames fits a step of 12 degrees: 30 frames make 360, and the next one
  // starts the circle again.
  hw.step(31);
  EXPECT_EQ(l->angle, 12);
  EXPECT_FLOAT_EQ(mc->rotation(), 12);
}

}  // namespace
