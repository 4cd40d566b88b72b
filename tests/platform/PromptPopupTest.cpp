// The prompt pop-up's rows, and the recommended app's icon: fetched once into the cache, shown
// from there, and safe to abandon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/PromptScene.h"
#include "scene/core/Camera.h"
#include "scene/core/Drawable.h"
#include "shell/MenuPage.h"
#include "support/LoopbackServer.h"

namespace {

using prompts_test::PromptScene;

struct LayoutCase {
  const char* name;
  std::vector<int> types;
  float height;  // init_y once built
  float up;      // engine units every row is lifted by
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// A pop-up made from its template on the menu, its rows built from the row types.
Popup* builtPopup(PromptScene& p, const std::vector<int>& types) {
  scene::Node* obj = p.s.w.instantiate(prefabs::kPopUpLink, &p.page()->node());
  Popup* pop = obj ? obj->getComponent<Popup>() : nullptr;
  if (!pop) return nullptr;
  std::vector<poppara> rows;
  for (int t : types) rows.push_back({t, 0, "close", ""});
  pop->init(rows);
  return pop;
}

TEST_P(Layout, RowsStackDownwardAndTheStackIsCentredOnTheOwner) {
  const LayoutCase c = GetParam();
  PromptScene p;
  Popup* pop = builtPopup(p, c.types);
  ASSERT_NE(pop, nullptr);
  EXPECT_FLOAT_EQ(pop->init_y, c.height);

  const scene::Vec3 owner = p.page()->node().position();
  float above = 0;  // design units of the rows before this one
  size_t built = 0;
  for (int t : c.types) {
    if (t < 0 || t > 4) continue;
    ASSERT_LT(built, pop->ObjAry.size());
    scene::Node* row = pop->ObjAry[built++].get();
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->position().x, owner.x - 1.1f, 1e-4f);
    EXPECT_NEAR(row->position().y, owner.y + c.up - above / 100.0f, 1e-4f);
    above += t == 0 ? 42.f : t == 1 ? 40.f : t == 2 ? 35.f : t == 3 ? 40.f : 80.f;
  }
  EXPECT_EQ(built, pop->ObjAry.size()) << "unknown types make no row";
  pop->Dispose();
}

// The panel covers every row with a margin, its three pieces meet, and it is drawn under the
// rows' pictures: the page's buttons never show between or through the rows.
TEST_P(Layout, ThePanelSitsBehindEveryRow) {
  const LayoutCase c = GetParam();
  PromptScene p;
  Popup* pop = builtPopup(p, c.types);
  ASSERT_NE(pop, nullptr);
  p.s.hw.run(0.6);  // the entry animation is over: the pop-up is at its full size

  struct Edge {
    float top, bottom, left, right;
  };
  auto edges = [](const scene::Node& n) {
    const scene::Vec3 at = n.position();
    const scene::Vec2 size = n.drawable()->size();
    return Edge{at.y + size.y / 2, at.y - size.y / 2, at.x - size.x / 2, at.x + size.x / 2};
  };
  std::vector<Edge> pieces;
  int panelOrder = 0;
  for (const char* name : {"PanelTop", "PanelMiddle", "PanelBottom"}) {
    scene::Node* n = pop->node().findDeep(name);
    ASSERT_NE(n, nullptr) << name;
    ASSERT_NE(n->drawable(), nullptr) << name;
    EXPECT_TRUE(n->activeInHierarchy()) << name;
    pieces.push_back(edges(*n));
    panelOrder = n->drawable()->orderInLayer();
  }
  EXPECT_NEAR(pieces[0].bottom, pieces[1].top, 1e-4f);
  EXPECT_NEAR(pieces[1].bottom, pieces[2].top, 1e-4f);

  const scene::Vec3 owner = p.page()->node().position();
  const float rowsTop = owner.y + c.up;
  const float rowsBottom = rowsTop - c.height / 100.0f;
  EXPECT_GT(pieces[0].top, rowsTop);
  EXPECT_LT(pieces[2].bottom, rowsBottom);
  for (const auto& row : pop->ObjAry) {
    ASSERT_TRUE(row);
    for (size_t i = 0; i < row->childCount(); ++i) {
      const scene::Node* picture = row->child(i);
      // The icon's holder stays empty (and on its own layer once filled).
      if (!picture || !picture->drawable() || picture->drawable()->color().a == 0) continue;
      const Edge e = edges(*picture);
      EXPECT_GE(e.left, pieces[1].left) << picture->name();
      EXPECT_LE(e.right, pieces[1].right) << picture->name();
      EXPECT_LT(panelOrder, picture->drawable()->orderInLayer()) << picture->name();
    }
  }
  pop->Dispose();
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, Layout,
    ::testing::Values(LayoutCase{"Rating", {0, 1, 2, 2, 3}, 192, 1},
                      LayoutCase{"RecommendedApp", {0, 4, 2, 3}, 197, 1},
                      LayoutCase{"TitleOnly", {0}, 42, 1},
                      LayoutCase{"JustOverTwoHundred", {0, 0, 0, 1, 2}, 201, 2},
                      LayoutCase{"UnknownTypesTakeNoHeight", {7, 0, -1, 3}, 82, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PromptPopup, PicturesSitCentredOnTheOwnerAndABadPictureIndexIsSkipped) {
  PromptScene p;
  scene::Node* obj = p.s.w.instantiate(prefabs::kPopUpLink, &p.page()->node());
  Popup* pop = obj->getComponent<Popup>();
  pop->init({{0, 0, "", ""}, {1, 99, "", ""}, {2, -1, "x", ""}});
  ASSERT_EQ(pop->ObjAry.size(), 3u);
  scene::Node* title = pop->ObjAry[0]->findDeep("Picture");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->position().x, p.page()->node().position().x, 1e-4f);
  EXPECT_NEAR(title->localPosition().y, -0.28f, 1e-4f);
  EXPECT_EQ(pop->ObjAry[1]->findDeep("Picture"), nullptr);
  EXPECT_EQ(pop->ObjAry[2]->findDeep("Picture"), nullptr);
  pop->Dispose();
}

// The panel hides the menu's START button; a press there stops on the panel, and the prompt's
// own buttons, which lie over the panel, still answer.
TEST(PromptPopup, APressOnThePanelStopsThereAndItsButtonsStillAnswer) {
  PromptScene p;
  p.page()->ShowPopUpRate(true);
  ASSERT_NE(p.popup(), nullptr);
  p.s.hw.run(0.6);
  scene::Node* start = p.s.part("PlayButton");
  ASSERT_NE(start, nullptr);
  scene::Node* menu = p.s.page();
  // On START's left part, clear of the Close button that lies over its middle.
  const scene::Vec2 at =
      p.s.w.mainCamera()->worldToScreen(start->position() + scene::Vec3{-0.85f, 0, 0});
  ASSERT_NE(p.s.w.pick(at), nullptr);
  EXPECT_EQ(p.s.w.pick(at)->name().rfind("Panel", 0), 0u) << p.s.w.pick(at)->name();
  p.s.w.pointerDown(at);
  p.s.hw.step();
  p.s.w.pointerUp(at);
  p.s.hw.run(0.8);
  EXPECT_EQ(p.s.page(), menu) << "the menu was left through the prompt";
  ASSERT_NE(p.popup(), nullptr);
  ASSERT_TRUE(p.press("close"));
  EXPECT_EQ(p.popup(), nullptr);
  EXPECT_EQ(p.s.page(), menu);
  // With the prompt gone, the same press starts the game.
  EXPECT_EQ(p.s.w.pick(at), start);
  p.s.w.pointerDown(at);
  p.s.hw.step();
  p.s.w.pointerUp(at);
  p.s.hw.run(0.8);
  EXPECT_NE(p.s.page(), menu);
}

TEST(PromptIcon, FirstRequestOnlyFetchesThenTheCachedIconIsShown) {
  PromptScene p;
  p.configureApp();
  p.page()->showTuijianApp(false);
  EXPECT_EQ(p.popup(), nullptr) << "the first request only fetches";
  ASSERT_TRUE(p.page()->DownLoadHttp);
  EXPECT_EQ(PageInterface::CurDownloadIconName, prompts_test::kIcon);
  p.page()->showTuijianApp(false);  // a second request while the first runs starts nothing
  ASSERT_TRUE(p.waitFor([&] { return !p.page()->DownLoadHttp; }));
  EXPECT_EQ(PageInterface::ExistImageArr, std::vector<std::string>{prompts_test::kIcon});
  EXPECT_TRUE(PageInterface::CurDownloadIconName.empty());
  EXPECT_EQ(p.iconRequests(), 1u);
  EXPECT_EQ(GameData::ReadIntPrefs("LastPopTuiTimes", 0), 0) << "no stamp for a fetch";

  p.page()->showTuijianApp(false);
  Popup* pop = p.popup();
  ASSERT_NE(pop, nullptr);
  scene::Node* images = pop->node().findDeep("Images");
  ASSERT_NE(images, nullptr);
  ASSERT_TRUE(p.waitFor([&] { return images->drawable()->sortingLayer() == winImageload::LAYER; }));
  EXPECT_EQ(images->drawable()->texture().rfind(std::string(scene::kRuntimeImagePrefix), 0), 0u);
  EXPECT_EQ(images->drawable()->orderInLayer(), 1);
  EXPECT_EQ(p.iconRequests(), 1u) << "the prompt read the cached copy";
}

TEST(PromptIcon, AFailedFetchRegistersNothingAndTheNextRequestTriesAgain) {
  PromptScene p;
  GameData::tujian_icon = "missing_icon";
  GameData::tujian_appId = prompts_test::kApp;
  p.page()->showTuijianApp(true);
  ASSERT_TRUE(p.waitFor([&] { return !p.page()->DownLoadHttp; }));
  EXPECT_TRUE(PageInterface::ExistImageArr.empty());
  EXPECT_EQ(p.popup(), nullptr);
  p.page()->showTuijianApp(true);
  EXPECT_TRUE(p.page()->DownLoadHttp) << "tried again";
  EXPECT_EQ(p.popup(), nullptr);
}

TEST(PromptIcon, WithoutItsPictureThePromptStillWorks) {
  PromptScene p;
  p.configureApp();
  GameData::Platform = GameConfig::ANDROID;
  // Registered, but the cache holds no file and the server has none either.
  PageInterface::ExistImageArr.push_back(prompts_test::kIcon);
  p.server.put(prompts_test::kIconPath, "not a picture");
  p.page()->showTuijianApp(true);
  ASSERT_NE(p.popup(), nullptr);
  auto* row = p.popup()->node().getComponentInChildren<winImageload>();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->Http);
  bool failed = false;
  row->Http->addEventListener(UHttp::EVENT_HTTP_ERROR, [&failed] { failed = true; });
  ASSERT_TRUE(p.waitFor([&] { return failed; }));
  p.s.hw.step(3);
  scene::Node* images = p.popup()->node().findDeep("Images");
  EXPECT_NE(images->drawable()->sortingLayer(), winImageload::LAYER) << "the image stays empty";
  p.s.log.clear();
  ASSERT_TRUE(p.press("view"));
  EXPECT_EQ(p.s.log.count("OpenGooglePlay " + prompts_test::kApp), 1u);
}

TEST(PromptIcon, LeavingThePageDuringTheFetchLeavesTheIconForTheNextPage) {
  PromptScene p;
  p.configureApp();
  // A server that holds its reply until it is stopped.
  services_test::LoopbackServer slow(
      [](const services_test::LoopbackServer::Request&, services_test::LoopbackServer::Reply& r) {
        if (r.pause(std::chrono::seconds(10)))
          r.send(services_test::LoopbackServer::response(200, promo_test::iconPng()));
      });
  ASSERT_TRUE(slow.started());
  GameData::ServerHost = slow.url("/");
  p.page()->showTuijianApp(false);
  ASSERT_TRUE(p.page()->DownLoadHttp);
  ASSERT_TRUE(p.waitFor([&] { return !slow.received().empty(); }));
  // To a page that asks for no prompt of its own on arrival.
  p.s.control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
  p.s.hw.run(0.7);
  ASSERT_NE(p.page(), nullptr);
  ASSERT_EQ(p.s.page()->getComponent<MenuPage>(), nullptr);
  p.s.hw.step(20);
  EXPECT_TRUE(PageInterface::ExistImageArr.empty());

  GameData::ServerHost = p.server.base();
  p.page()->UHttp_link = std::string(prefabs::kPromptHttpLink);
  p.page()->showTuijianApp(false);
  ASSERT_TRUE(p.page()->DownLoadHttp) << "the next page fetches it again";
  ASSERT_TRUE(p.waitFor([&] { return !p.page()->DownLoadHttp; }));
  EXPECT_EQ(slow.received().size(), 1u);
  EXPECT_EQ(p.iconRequests(), 1u);
  EXPECT_EQ(PageInterface::ExistImageArr, std::vector<std::string>{prompts_test::kIcon});
}

TEST(PromptIcon, LeavingThePageWithAPromptOpenGivesItsWindowIdBack) {
  PromptScene p;
  p.page()->ShowPopUpRate(true);
  ASSERT_NE(p.popup(), nullptr);
  EXPECT_EQ(WindowsBase::GetWinNum(), 1);
  p.s.control->GoToPage(GameControl::HELP_INDEX, nullptr);
  p.s.hw.run(0.7);
  EXPECT_EQ(WindowsBase::GetWinNum(), 0);
  EXPECT_EQ(p.popup(), nullptr);
}

}  // namespace
