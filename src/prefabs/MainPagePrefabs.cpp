#include "prefabs/MainPagePrefabs.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "board/Back.h"
#include "board/ClockBar.h"
#include "board/GameConfig.h"
#include "board/MainPage.h"
#include "board/MouseEvent.h"
#include "board/ProgressBar.h"
#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "display/Sprite.h"
#include "prefabs/BoardEffectPrefabs.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/GameScene.h"
#include "prefabs/GemPrefabs.h"
#include "prefabs/Layout.h"
#include "prefabs/PagePrefabs.h"
#include "prefabs/PopupPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "prefabs/UpdateViewPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Component.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"

namespace prefabs {

namespace {

At fieldCentre();

// The header's captions stay hidden while the page slides in, before it has its numbers; the
// field, made once the level is known and its numbers shown, shows them.
constexpr std::array<const char*, 4> kHeaderCaptions = {"LevelLabel", "LevelOf", "ScoreLabel",
                                                        "PercentSign"};

// The level's goal over the field while it drops in: a banner that fades in, stays a moment and
// fades out, then goes. Display only: nothing of the game waits for it.
class LevelGoal final : public scene::Component {
 public:
  static constexpr double kIn = 0.15, kHold = 0.9, kOut = 0.35;

  void start() override {
    const MainPage* page = node().parent() ? node().parent()->getComponent<MainPage>() : nullptr;
    int bricks = 0;
    if (page)
      for (int i = 0; i < GameConfig::FIELD_ROWS; ++i)
        for (int j = 0; j < GameConfig::FIELD_ROWS; ++j)
          if (const Back* b = page->board.backAt({i, j}).get(); b && b->m_dets_number() > 0)
            ++bricks;
    if (!page || bricks == 0) {
      done_ = true;
      return;
    }
    scene::Node* root = node().parent();
    At at = fieldCentre();
    banner_ = picture(world(), *root, "LevelGoal", "art/board/goal_banner.png", centred(at),
                      {.layer = kWinLayer, .order = 1, .fallback = {4.4f, 0.8f}});
    scene::Node* text = world().instantiate(std::string(kWinUFontLink), banner_.get());
    if (UFont* font = text ? text->getComponent<UFont>() : nullptr)
      font->init(0, "Break " + std::to_string(bricks) + (bricks == 1 ? " brick" : " bricks"),
                 std::string(kWinLayer), 3);
    from_ = world().time();
    fade(0);
  }
  void update() override {
    if (done_) return;
    const double t = world().time() - from_;
    if (t >= kIn + kHold + kOut || !banner_) {
      if (banner_) banner_->destroy();
      done_ = true;
      return;
    }
    fade(t < kIn ? t / kIn : t < kIn + kHold ? 1.0 : 1.0 - (t - kIn - kHold) / kOut);
  }
  double nextWake() const override { return done_ ? kNever : 0; }
  bool animatesOnly() const override { return true; }

 private:
  void fade(double a) {
    if (!banner_) return;
    const float alpha = static_cast<float>(std::clamp(a, 0.0, 1.0));
    std::vector<scene::Node*> todo{banner_.get()};
    while (!todo.empty()) {
      scene::Node* n = todo.back();
      todo.pop_back();
      if (scene::Drawable* d = n->drawable()) {
        scene::Color c = d->color();
        c.a = alpha;
        d->setColor(c);
      }
      for (size_t i = 0; i < n->childCount(); ++i) todo.push_back(n->child(i));
    }
  }

  scene::Ref<scene::Node> banner_;
  double from_ = 0;
  bool done_ = false;
};

// The top strip holds the buttons and counters; the field sits below it. A wide screen crops
// the bottom of the design screen, and the page then moves the field and the progress bar up,
// so nothing a player needs is placed below the bar.
constexpr At kPauseAt{44, 50};
constexpr At kHintAt{436, 50};
constexpr At kLevelLabelAt{150, 28};
constexpr At kLevelNumAt{122, 66};
constexpr At kOfAt{150, 66};
constexpr At kTotalNumAt{180, 66};
constexpr At kScoreLabelAt{320, 28};
constexpr At kScoreNumAt{320, 66};
constexpr At kProgressAt{240, 664};
constexpr At kTopPanelAt{240, 55};
// Inside the progress bar, from its centre.
constexpr At kBricksLabelIn{-160, -32};
constexpr At kPercentNumIn{176, -38};
constexpr At kPercentSignIn{212, -36};
// A mode game's name where the level's number is; the clock's caption and seconds.
constexpr At kModeCaptionAt{150, 50};
constexpr At kClockLabelIn{-170, -36};
constexpr At kSecondsNumIn{200, -38};

// The background and the frame go on the default layer, where bricks start at kBackOrder, 0, so -3
// and -2 keep them underneath. The other orders are used on kPageLayer.
constexpr int kBackgroundOrder = -3;
constexpr int kFrameOrder = -2;
constexpr int kPanelOrder = -1;
constexpr int kBarOrder = 0;
constexpr int kFillOrder = 1;
constexpr int kTipOrder = 2;
constexpr int kCaptionOrder = 3;

constexpr std::string_view kFieldLink = "GameField_link";
constexpr std::string_view kBackLink = "Back_link";
constexpr std::string_view kMouseLink = "Mouse_link";

// The design centre of the field, where the page has put it by the time it builds the board.
At fieldCentre() {
  // From the centre of the first square to the centre of the last is rows - 1 steps, and half of
  // that reaches the middle: 8 rows of 60 would give 7 * 60 / 2 = 210. The row count serves both
  // axes, so the field has to be square.
  const float span =
      static_cast<float>((GameConfig::FIELD_ROWS - 1) * GameConfig::CELL_SIZE) * 0.5f;
  return {static_cast<float>(GameConfig::FIELD_OFFSET_X) + span,
          static_cast<float>(GameConfig::FIELD_OFFSET_Y) + span};
}

// No fallback is set, so art the manifest does not know is drawn as the default 0.5 x 0.5 square.
PictureStyle onPage(int order) {
  return {.layer = kPageLayer, .order = order};
}

// The counters differ in digits, alignment, effect and place; the rest of the look is fixed here.
// The position is in the parent's own units, so callers pass centred for the page and offset
// inside the progress bar.
GameScoreScript* counter(scene::World& w, scene::Node& parent, const char* name, int digits,
                         const char* align, const std::string& effect, scene::Vec3 at) {
  NumberDisplayLook look;
  look.name = "ScoreNum";
  look.wei = digits;
  look.align = align;
  look.numWidth = 0.24f;
  look.sale = 0.9f;
  look.sortName = std::string(kPageLayer);
  look.sortId = kCaptionOrder;
  look.effect = effect;
  GameScoreScript* num = makeNumberDisplay(w, parent, look, name);
  num->node().setLocalPosition(at);
  return num;
}

// The bar grows from its left end: the mask's pivot is there and the fill hangs right of it.
ProgressBar* progressBar(scene::World& w, scene::Node& root) {
  scene::Node* n = w.createNode("m_Progress", &root);
  n->setLocalPosition(centred(kProgressAt));
  auto* bar = n->addComponent<ProgressBar>();
  picture(w, *n, "ProgressBg", "art/board/progress_bar.png", {0, 0, 0}, onPage(kBarOrder));
  const float half = ProgressBar::BAR_LENGTH * 0.5f;
  scene::Node* mask = w.createNode("ProgressMask", n);
  mask->setLocalPosition({-half, 0, 0});
  // Empty from the first frame, as the page will set it.
  mask->setLocalScale({0, 1, 1});
  picture(w, *mask, "ProgressFill", "art/board/progress_fill.png", {half, 0, 0},
          onPage(kFillOrder));
  bar->ProgressMask = mask;
  bar->PerTipObject = picture(w, *n, "PerTipObject", "art/board/progress_tip.png", {-half, 0, 0},
                              onPage(kTipOrder));
  picture(w, *n, "BricksLabel", "art/board/label_bricks.png", offset(kBricksLabelIn),
          onPage(kCaptionOrder));
  bar->PerNum =
      counter(w, *n, "PerNum", 3, "right", std::string(kSaleTweenNumLink), offset(kPercentNumIn));
  picture(w, *n, kHeaderCaptions[3], "art/board/label_percent.png", offset(kPercentSignIn),
          onPage(kCaptionOrder))
      ->setActive(false);
  return bar;
}

// The timed game's clock in the progress bar's place, with the same bar and marker.
ClockBar* clockBar(scene::World& w, scene::Node& root) {
  scene::Node* n = w.createNode("m_Clock", &root);
  n->setLocalPosition(centred(kProgressAt));
  auto* bar = n->addComponent<ClockBar>();
  picture(w, *n, "ClockBg", "art/board/progress_bar.png", {0, 0, 0}, onPage(kBarOrder));
  const float half = ClockBar::BAR_LENGTH * 0.5f;
  scene::Node* mask = w.createNode("ProgressMask", n);
  mask->setLocalPosition({-half, 0, 0});
  mask->setLocalScale({1, 1, 1});
  picture(w, *mask, "ClockFill", "art/board/progress_fill.png", {half, 0, 0}, onPage(kFillOrder));
  bar->ProgressMask = mask;
  bar->PerTipObject =
      picture(w, *n, "PerTipObject", "art/board/progress_tip.png", {half, 0, 0}, onPage(kTipOrder));
  bar->UFont_link = std::string(kPageUFontLink);
  bar->Caption = holder(w, *n, "Caption", offset(kClockLabelIn));
  bar->SecondsNum = counter(w, *n, "SecondsNum", 2, "right", std::string(kSaleTweenNumLink),
                            offset(kSecondsNumIn));
  n->setActive(false);
  return bar;
}

scene::Node* mainPage(scene::World& w, scene::Node& parent) {
  scene::Node* root = w.createNode("MainPage", &parent);
  // The arrows move a cursor square over the field (MainPage is the scope's grid).
  KeyScope::on(*root, KeyScope::kPage);
  auto* page = root->addComponent<MainPage>();
  linkPrompts(*page);
  page->emptySprite_link = std::string(kFieldLink);
  page->Empty_link = std::string(kEmptyLink);
  page->Back_link = std::string(kBackLink);
  page->Cell_link = std::string(kCellLink);
  page->Mouse_link = std::string(kMouseLink);
  page->Loading_Link = std::string(kUpdateLoadingLink);
  page->UHttp_link = std::string(kUpdateHttpLink);
  page->PopScore_link = std::string(kPopScoreLink);
  page->Laser_link = std::string(kLaserLink);
  page->BombExplosion_Link = std::string(kBombExplosionLink);
  page->Shaker_link = std::string(kShakerLink);
  page->PausedWin_link = std::string(kPausedWinLink);
  page->ComlpetedWin_link = std::string(kComlpetedWinLink);
  page->OverWin_link = std::string(kOverWinLink);
  page->newRecord_link = std::string(kNewRecordWinLink);
  page->ModeOverWin_link = std::string(kModeOverWinLink);
  page->UFont_link = std::string(kPageUFontLink);

  picture(w, *root, "Background", "art/board/background.png", {0, 0, 0},
          {.order = kBackgroundOrder, .fallback = {4.8f, 8}});
  page->TopPanel = picture(w, *root, "TopPanel", "art/board/top_panel.png", centred(kTopPanelAt),
                           onPage(kPanelOrder));
  // The level's number and count give way to a mode game's name.
  for (int k = 0; k < 2; ++k) {
    scene::Node* caption = picture(w, *root, kHeaderCaptions[static_cast<size_t>(k)],
                                   k == 0 ? "art/board/label_level.png" : "art/board/label_of.png",
                                   centred(k == 0 ? kLevelLabelAt : kOfAt), onPage(kCaptionOrder));
    caption->setActive(false);
    page->LevelHeader.push_back(caption);
  }
  picture(w, *root, kHeaderCaptions[2], "art/board/label_score.png", centred(kScoreLabelAt),
          onPage(kCaptionOrder))
      ->setActive(false);
  page->LevelNum = counter(w, *root, "LevelNum", 2, "right", std::string(kSaleTweenNumLink),
                           centred(kLevelNumAt));
  page->TotalLevelNum = counter(w, *root, "TotalLevelNum", 2, "left",
                                std::string(kSaleTweenNumLink), centred(kTotalNumAt));
  page->LevelHeader.push_back(&page->LevelNum->node());
  page->LevelHeader.push_back(&page->TotalLevelNum->node());
  scene::Node* caption = holder(w, *root, "ModeCaption", centred(kModeCaptionAt));
  caption->setActive(false);
  page->ModeCaption = caption;
  page->ScoreNum = counter(w, *root, "ScoreNum", 7, "center", std::string(kChangeTweenNumLink),
                           centred(kScoreNumAt));
  page->PausedButton = button(w, *root, "PausedButton", "art/buttons/round_pause.png",
                              centred(kPauseAt), onPage(kCaptionOrder));
  KeyFocus::keysOn(page->PausedButton->node(), kKeyBack | kKeyPause);
  page->HintButton = button(w, *root, "HintButton", "art/buttons/round_hint.png", centred(kHintAt),
                            onPage(kCaptionOrder));
  KeyFocus::keysOn(page->HintButton->node(), kKeyHint);
  page->m_Progress = progressBar(w, *root);
  page->m_Clock = clockBar(w, *root);
  return root;
}

// The field: every brick and gem is its child; it carries the frame around the squares.
scene::Node* gameField(scene::World& w, scene::Node& parent) {
  scene::Node* n = w.createNode("GameField", &parent);
  // At design (0, 0), where the page puts it, so the frame stays around the squares.
  n->setPosition(centred({0, 0}));
  n->addComponent<Sprite>();
  scene::Node* frame = picture(w, *n, "FieldFrame", "art/board/field_frame.png", {0, 0, 0},
                               {.order = kFrameOrder, .fallback = {4.8f, 4.8f}});
  frame->setPosition(centred(fieldCentre()));
  // The page has its level's numbers by now: its header's captions can show.
  for (const char* name : kHeaderCaptions)
    if (scene::Node* caption = parent.findDeep(name)) caption->setActive(true);
  n->addComponent<LevelGoal>();
  return n;
}

scene::Node* back(scene::World& w, scene::Node& parent) {
  scene::Node* n = w.createNode("Back_obj", &parent);
  auto* b = n->addComponent<Back>();
  // The index is the number of hits left, so the order of kBackLookLinks matters, and Back_link
  // needs a slot for each of its three entries.
  for (size_t i = 0; i < kBackLookLinks.size(); ++i)
    b->Back_link[i] = std::string(kBackLookLinks[i]);
  return n;
}

// Invisible, over the squares and behind every window, which takes its presses first.
scene::Node* mouseObject(scene::World& w, scene::Node& parent) {
  scene::Node* n = w.createNode("MouseObj", &parent);
  n->addComponent<MouseEvent>();
  scene::Vec3 at = centred(fieldCentre());
  at.z = kMouseDepth;
  n->setPosition(at);
  // Rows rather than rows - 1 here, since the area reaches the outer edges of the squares: 8 rows
  // of 60 would give 4.8 engine units a side.
  const float side = static_cast<float>(GameConfig::FIELD_ROWS * GameConfig::CELL_SIZE) / 100.0f;
  n->addHitArea().size = {side, side};
  return n;
}

}  // namespace

void registerMainPagePrefabs(scene::World& world) {
  world.registerTemplate(std::string(kFieldLink), gameField);
  world.registerTemplate(std::string(kBackLink), back);
  world.registerTemplate(std::string(kMouseLink), mouseObject);
  world.registerTemplate(std::string(kMainPageLink), mainPage);
}

}  // namespace prefabs
