#include "prefabs/EditorPrefabs.h"

#include <string>
#include <string_view>

#include "board/GameConfig.h"
#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "editor/EditorPage.h"
#include "editor/EditorSquare.h"
#include "prefabs/Layout.h"
#include "prefabs/PagePrefabs.h"
#include "prefabs/PopupPrefabs.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "text/UFont.h"

namespace prefabs {

namespace {

const char* const kLayer = "Default";
constexpr int kBackgroundOrder = 0;
constexpr int kBrickOrder = 1;
constexpr int kGemOrder = 2;
constexpr int kTwirlOrder = 3;
constexpr int kProblemOrder = 4;
constexpr int kButtonOrder = 5;
constexpr int kCaptionOrder = 6;
constexpr int kPanelOrder = 10;

// The keys' order: the check's result while it shows (Enter puts it away), the squares, the
// buttons above the field, then the palette.
constexpr int kResultFocus = -1;
constexpr int kSquareFocus = 0;
constexpr int kButtonFocus = 1;
constexpr int kToolFocus = 2;
// Enter with nothing focused paints the square just up and left of the field's middle.
constexpr int kMainSquare = 27;

// The field where the board page has it, at the design's own offsets.
constexpr int kSide = GameConfig::CELL_SIZE;
constexpr At kFirstSquare{GameConfig::FIELD_OFFSET_X, 140};
constexpr At kFieldCentre{240, 140 + 3.5f * kSide};

constexpr At kBackAt{38, 50};
constexpr float kBackScale = 0.7f;
// Two rows of four caption buttons above the field.
constexpr float kActionX[4] = {125, 215, 305, 395};
constexpr float kActionY[2] = {28, 74};
constexpr float kActionScale = 0.38f;
constexpr float kCaptionScale = 0.2f;
// Letters a button's caption holds at kCaptionScale.
constexpr float kCaptionFits = 6;

// The palette: three rows of seven under the field.
constexpr float kToolY[3] = {612, 664, 716};
constexpr float kToolStep = 62;
constexpr float kToolScale = 0.8f;

constexpr At kStatusAt{240, 772};
constexpr At kProgressAt{240, 590};
constexpr At kStopAt{440, 590};
// The check's result over the field, its ribbon clear of the buttons above.
constexpr At kResultAt{240, 140 + 3.5f * GameConfig::CELL_SIZE + 5};
constexpr At kResultSize{430, 430};

PictureStyle on(int order, float scale = 1) {
  return {.layer = kLayer, .order = order, .scale = scale, .fallback = {0.58f, 0.58f}};
}

void label(scene::World& w, scene::Node& on, const std::string& text, float scale, int order) {
  scene::Node* n = w.instantiate(kUFontLink, &on);
  UFont* font = n ? n->getComponent<UFont>() : nullptr;
  if (!font) return;
  font->Scale = scale;
  font->init(0, text, kLayer, order);
}

GameButton* action(scene::World& w, scene::Node& root, const char* name, const char* text, At at,
                   unsigned keys = 0) {
  GameButton* b = button(w, root, name, "art/buttons/button_blank.png", centred(at),
                         on(kButtonOrder, kActionScale));
  KeyFocus::focusOn(b->node(), keys, kButtonFocus);
  // Longer captions are set smaller so that they stay inside their button.
  const float len = static_cast<float>(std::string_view(text).size());
  const float scale = len > kCaptionFits ? kCaptionScale * kCaptionFits / len : kCaptionScale;
  label(w, b->node(), text, scale / kActionScale, kCaptionOrder);
  return b;
}

// A panel in the windows' look with no window's emblem or title on it: the message window's
// three slices, the ribbon rising above the top edge. Sizes in design units.
scene::Node* slicedPanel(scene::World& w, scene::Node& parent, const char* name, scene::Vec3 at,
                         float width, float height, int order) {
  constexpr float kTop = 140, kBottom = 60, kRibbonAbove = 40, kBottomBelow = 14;
  const float mid = height - (kTop - kRibbonAbove) - (kBottom - kBottomBelow);
  scene::Node* n = holder(w, parent, name, at);
  const auto slice = [&](const char* part, const char* art, float y, float h, int z) {
    picture(w, *n, part, art, offset({0, y}),
            {.layer = kLayer, .order = order + z, .size = scene::Vec2{width / 100, h / 100}});
  };
  slice("PanelMid", "art/windows/message_mid.png", -height / 2 + kTop - kRibbonAbove + mid / 2, mid,
        0);
  slice("PanelTop", "art/windows/message_top.png", -height / 2 - kRibbonAbove + kTop / 2, kTop, 1);
  slice("PanelBottom", "art/windows/message_bottom.png", height / 2 + kBottomBelow - kBottom / 2,
        kBottom, 1);
  return n;
}

scene::Node* square(scene::World& w, scene::Node& root, EditorPage& page, int k) {
  const At at{kFirstSquare.x + static_cast<float>((k % 8) * kSide),
              kFirstSquare.y + static_cast<float>((k / 8) * kSide)};
  scene::Node* n = holder(w, root, "Square" + std::to_string(k), centred(at));
  n->addHitArea().size = {kSide / 100.0f, kSide / 100.0f};
  auto* s = n->addComponent<EditorSquare>();
  s->page = &page;
  s->square = k;
  KeyFocus::focusOn(*n, k == kMainSquare ? kKeyMain : 0u, kSquareFocus);
  EditorPage::Square& sq = page.Squares[static_cast<size_t>(k)];
  sq.node = n;
  sq.brick = picture(w, *n, "Brick", "art/bricks/brick_0.png", {}, on(kBrickOrder));
  sq.gem = picture(w, *n, "Gem", "art/gems/gem_1.png", {}, on(kGemOrder));
  sq.twirl = picture(w, *n, "Twirl", "art/gems/twirl_0.png", {}, on(kTwirlOrder));
  scene::Node* bad = plate(w, *n, "Problem", {}, {kSide / 100.0f - 0.06f, kSide / 100.0f - 0.06f},
                           on(kProblemOrder));
  if (bad->drawable()) bad->drawable()->setColor({1, 0.1f, 0.1f, 0.45f});
  sq.problem = bad;
  return n;
}

scene::Node* tool(scene::World& w, scene::Node& root, EditorPage& page, int index, At at,
                  const std::string& art, bool hole, bool twirl) {
  GameButton* b = button(w, root, "Tool" + std::to_string(index), art, centred(at),
                         on(kButtonOrder, kToolScale));
  if (hole && b->node().drawable()) b->node().drawable()->setColor({0.25f, 0.25f, 0.3f, 0.6f});
  if (twirl) picture(w, b->node(), "Twirl", "art/gems/twirl_0.png", {}, on(kCaptionOrder));
  KeyFocus::focusOn(b->node(), 0, kToolFocus);
  page.ToolButtons.push_back(b);
  return &b->node();
}

// The board's sky and frame, the field's problem shade, the art of each square's contents and
// the 64 squares.
void field(scene::World& w, scene::Node& root, EditorPage& pg) {
  picture(w, root, "background", "art/board/background.png", {},
          {.layer = kLayer, .order = kBackgroundOrder, .size = scene::Vec2{4.8f, 8.0f}});
  picture(w, root, "FieldFrame", "art/board/field_frame.png", centred(kFieldCentre),
          on(kBackgroundOrder));
  scene::Node* whole = plate(w, root, "FieldProblem", centred(kFieldCentre),
                             {8 * kSide / 100.0f, 8 * kSide / 100.0f}, on(kProblemOrder));
  if (whole->drawable()) whole->drawable()->setColor({1, 0.1f, 0.1f, 0.22f});
  whole->setActive(false);
  pg.FieldProblem = whole;

  pg.BrickArt = {"art/bricks/brick_0.png", "art/bricks/brick_1.png", "art/bricks/brick_2.png"};
  for (int c = 1; c <= 7; ++c) {
    const std::string art = "art/gems/gem_" + std::to_string(c) + ".png";
    pg.GemArt[static_cast<size_t>(c)] = art;
    pg.GemArt[static_cast<size_t>(c + GameConfig::COLOR_OFFSET)] = art;
  }
  pg.GemArt[GameConfig::BOMB] = "art/gems/bomb.png";
  pg.GemArt[GameConfig::BOMB_2X] = "art/gems/bomb_2x.png";
  pg.GemArt[GameConfig::BOMB_4X] = "art/gems/bomb_4x.png";
  for (int k = 0; k < LevelDesign::kSquares; ++k) square(w, root, pg, k);
}

// The palette: the square kinds and bombs, then the gems, then the colour bombs.
void palette(scene::World& w, scene::Node& root, EditorPage& pg) {
  using Kind = LevelDesign::Kind;
  auto at = [](int row, int col) {
    return At{240 + static_cast<float>(col - 3) * kToolStep, kToolY[static_cast<size_t>(row)]};
  };
  const struct {
    LevelDesign::Tool tool;
    std::string art;
  } bricks[4] = {{{Kind::Hole}, pg.BrickArt[0]},
                 {{Kind::Square}, pg.BrickArt[0]},
                 {{Kind::Brick1}, pg.BrickArt[1]},
                 {{Kind::Brick2}, pg.BrickArt[2]}};
  int index = 0;
  for (int i = 0; i < 4; ++i) {
    pg.Tools.push_back(bricks[i].tool);
    tool(w, root, pg, index++, at(0, i), bricks[i].art, i == 0, false);
  }
  for (int b = GameConfig::BOMB; b <= GameConfig::BOMB_4X; ++b) {
    pg.Tools.push_back({Kind::Gem, b});
    tool(w, root, pg, index++, at(0, 4 + b - GameConfig::BOMB), pg.GemArt[static_cast<size_t>(b)],
         false, false);
  }
  for (int c = 1; c <= 7; ++c) {
    pg.Tools.push_back({Kind::Gem, c});
    tool(w, root, pg, index++, at(1, c - 1), pg.GemArt[static_cast<size_t>(c)], false, false);
  }
  for (int c = 1; c <= 7; ++c) {
    pg.Tools.push_back({Kind::Gem, c + GameConfig::COLOR_OFFSET});
    tool(w, root, pg, index++, at(2, c - 1), pg.GemArt[static_cast<size_t>(c)], false, true);
  }
  pg.ToolFrame = picture(w, root, "ToolFrame", "art/gems/selector.png", centred(at(0, 1)),
                         on(kCaptionOrder, kToolScale));
}

// Back, and the two rows of caption buttons above the field.
void actionButtons(scene::World& w, scene::Node& root, EditorPage& pg) {
  GameButton* back = button(w, root, "BackButton", "art/buttons/round_menu.png", centred(kBackAt),
                            on(kButtonOrder, kBackScale));
  KeyFocus::focusOn(back->node(), kKeyBack, kButtonFocus);
  pg.BackButton = back;
  // Ctrl+Z and Ctrl+Y, or a controller's shoulder buttons.
  pg.UndoButton =
      action(w, root, "UndoButton", "UNDO", {kActionX[0], kActionY[0]}, kKeyUndo | kKeyPrevPage);
  pg.RedoButton =
      action(w, root, "RedoButton", "REDO", {kActionX[1], kActionY[0]}, kKeyRedo | kKeyNextPage);
  pg.SaveButton = action(w, root, "SaveButton", "SAVE", {kActionX[2], kActionY[0]});
  pg.TestButton = action(w, root, "TestButton", "TEST", {kActionX[3], kActionY[0]});
  pg.MirrorXButton = action(w, root, "MirrorXButton", "MIRROR X", {kActionX[0], kActionY[1]});
  pg.MirrorYButton = action(w, root, "MirrorYButton", "MIRROR Y", {kActionX[1], kActionY[1]});
  pg.CheckButton = action(w, root, "CheckButton", "CHECK", {kActionX[2], kActionY[1]});
}

// The status line, and the test's progress bar with its stop button.
void statusAndProgress(scene::World& w, scene::Node& root, EditorPage& pg) {
  pg.Status = holder(w, root, "Status", centred(kStatusAt));
  if (scene::Node* s = pg.Status.get()) {
    scene::Drawable& d = s->addDrawable();
    d.setSortingLayer(kLayer);
    d.setOrderInLayer(kCaptionOrder);
  }

  scene::Node* bar = picture(w, root, "Progress", "art/board/progress_bar.png",
                             centred(kProgressAt), on(kButtonOrder, 0.8f));
  scene::Node* fill =
      picture(w, *bar, "Fill", "art/board/progress_fill.png", {}, on(kCaptionOrder));
  pg.Progress = bar;
  pg.ProgressFill = fill;
  bar->setActive(false);
  GameButton* stop = action(w, root, "StopButton", "STOP", kStopAt);
  stop->node().setLocalScale({0.3f, 0.3f, 1});
  stop->node().setActive(false);
  pg.StopButton = stop;
}

// The check's result over the field; a tap puts it away.
void checkResult(scene::World& w, scene::Node& root, EditorPage& pg) {
  scene::Node* resultPanel = slicedPanel(w, root, "ResultPanel", centred(kResultAt), kResultSize.x,
                                         kResultSize.y, kPanelOrder);
  resultPanel->addHitArea().size = {kResultSize.x / 100, kResultSize.y / 100};
  GameButton* result = resultPanel->addComponent<GameButton>();
  result->PressAlpha = 1;
  KeyFocus::focusOn(*resultPanel, kKeyMain, kResultFocus);
  pg.ResultPanel = result;
  // The title on the ribbon, which sits on the panel's top edge.
  label(w, *holder(w, result->node(), "Title", offset({0, -kResultSize.y / 2 + 2})), "CHECK", 0.6f,
        kPanelOrder + 2);
  for (int i = 0; i <= 20; ++i) {
    scene::Node* b =
        plate(w, result->node(), "Bar" + std::to_string(i),
              offset({-170 + static_cast<float>(i) * 17.0f + (i == 20 ? 8.0f : 0.0f), -20}),
              {0.12f, 0.1f}, on(kPanelOrder + 1));
    pg.RampBars.push_back(b);
  }
  pg.RampBarHeight = 1.6f;
  scene::Node* text = holder(w, result->node(), "Result", offset({0, 150}));
  scene::Drawable& td = text->addDrawable();
  td.setSortingLayer(kLayer);
  td.setOrderInLayer(kPanelOrder + 2);
  pg.ResultText = text;
  result->node().setActive(false);
}

// Asked before unsaved changes are dropped.
void confirmQuestion(scene::World& w, scene::Node& root, EditorPage& pg) {
  scene::Node* confirm = holder(w, root, "Confirm", centred({240, 400}));
  // The question takes the keys from the page while it is asked; Escape stays.
  KeyScope::on(*confirm, KeyScope::kWindow);
  // The page dimmed under the question, and taps on it held back.
  GameButton* shade =
      button(w, *confirm, "Shade", "art/windows/message_mid.png", {},
             {.layer = kLayer, .order = kPanelOrder + 3, .size = scene::Vec2{4.8f, 8.0f}});
  shade->PressAlpha = 1;
  if (shade->node().drawable()) shade->node().drawable()->setColor({0, 0, 0, 0.5f});
  constexpr float kConfirmHeight = 330;
  slicedPanel(w, *confirm, "Panel", {}, 380, kConfirmHeight, kPanelOrder + 4);
  label(w, *holder(w, *confirm, "Q1", offset({0, -kConfirmHeight / 2 + 2})), "UNSAVED CHANGES",
        0.5f, kPanelOrder + 5);
  label(w, *holder(w, *confirm, "Q2", offset({0, -50})), "LEAVE WITHOUT SAVING?", 0.45f,
        kPanelOrder + 5);
  GameButton* leave = button(w, *confirm, "LeaveButton", "art/buttons/button_blank.png",
                             offset({0, 40}), on(kPanelOrder + 5, 0.6f));
  label(w, leave->node(), "LEAVE", 0.55f / 0.6f, kPanelOrder + 6);
  GameButton* stay = button(w, *confirm, "StayButton", "art/buttons/button_blank.png",
                            offset({0, 110}), on(kPanelOrder + 5, 0.6f));
  label(w, stay->node(), "STAY", 0.55f / 0.6f, kPanelOrder + 6);
  KeyFocus::focusOn(leave->node());
  KeyFocus::focusOn(stay->node(), kKeyMain | kKeyBack);
  pg.LeaveButton = leave;
  pg.StayButton = stay;
  confirm->setActive(false);
  pg.Confirm = confirm;
}

scene::Node* page(scene::World& w, scene::Node& parent) {
  scene::Node* root = w.createNode("EditorPage", &parent);
  KeyScope::on(*root, KeyScope::kPage);
  auto* pg = root->addComponent<EditorPage>();
  linkPrompts(*pg);
  field(w, *root, *pg);
  palette(w, *root, *pg);
  actionButtons(w, *root, *pg);
  statusAndProgress(w, *root, *pg);
  checkResult(w, *root, *pg);
  confirmQuestion(w, *root, *pg);
  return root;
}

}  // namespace

void registerEditorPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kEditorPageLink), page);
}

}  // namespace prefabs
