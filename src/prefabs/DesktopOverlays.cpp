#include "prefabs/DesktopOverlays.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "prefabs/Layout.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Camera.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/Image.h"
#include "scene/render/TextImage.h"
#include "scene/system/Log.h"
#include "text/UFont.h"

namespace {

// Depth of an overlay: in front of the camera, nearer than anything of the game, so a tap
// meant for it never reaches the page below.
constexpr float kDepthUnderCamera = 2;
// For an overlay hung on the world's root. With the game scene's camera at z -10, this is the same
// world depth as 2 under the camera: -10 + 2 = -8.
constexpr float kDepthAtRoot = -8;

// Dark glass with a faint cold rim.
constexpr scene::Color kGlass{0.05f, 0.06f, 0.12f, 0.92f};
// The toast a shade darker, so it reads as its own pane over a panel.
constexpr scene::Color kToastGlass{0.03f, 0.035f, 0.07f, 0.95f};
constexpr scene::Color kRim{0.55f, 0.7f, 1.0f, 0.45f};
constexpr scene::Color kDim{0, 0, 0, 0.6f};
constexpr scene::Color kSoftText{0.72f, 0.78f, 0.92f, 1};
constexpr float kRimWidth = 0.035f;

// Places and sizes from here on are engine units from the overlay's centre (the camera's), y
// up: the units the font measures the toast's lines in.

// Toast: near the bottom of the screen, like a phone's, clear of the leaderboard panel.
constexpr float kToastY = -3.1f;
constexpr float kToastScale = 0.6f;
constexpr float kToastMaxWidth = 3.4f;
constexpr float kToastLineStep = 0.3f;
constexpr float kToastPadX = 0.3f;
constexpr float kToastPadY = 0.2f;
// Height counted for one line when the pane is sized; further lines add kToastLineStep each.
constexpr float kToastGlyphHeight = 0.24f;
constexpr size_t kToastMaxLines = 4;
constexpr int kToastOrder = 10;  // over the leaderboard

// Leaderboard panel.
constexpr scene::Vec2 kPanelSize{4.1f, 5.9f};
constexpr float kPanelY = 0.2f;
constexpr float kTitleY = 2.5f;
constexpr float kTitleScale = 0.75f;
constexpr float kDividerY = 2.1f;
constexpr float kFirstRowY = 1.65f;
// Row i sits at 1.65 - 0.42 * i: the tenth is at -2.13, still above the hint at -2.45, and an
// eleventh would be at -2.55, below it.
constexpr float kRowStep = 0.42f;
constexpr float kRowScale = 0.5f;
constexpr float kRankX = -1.5f;
constexpr float kScoreX = -0.3f;
constexpr float kDateX = 1.15f;
constexpr float kHintY = -2.45f;
constexpr float kHintScale = 0.4f;
constexpr scene::Vec2 kClosePos{1.72f, 2.62f};
constexpr scene::Vec2 kCloseSize{0.56f, 0.56f};
constexpr const char* kCloseArt = "art/buttons/round_off_cross.png";
constexpr const char* kTitle = "High Scores";
constexpr const char* kEmpty = "No scores yet";
constexpr const char* kHint = "Tap to close";

// Message window: a panel over a dimmed screen, its height following the text.
constexpr float kMessageWidth = 4.2f;
constexpr float kMessageTextWidth = 3.5f;
constexpr float kMessageTitleScale = 0.7f;
constexpr float kMessageGap = 0.3f;
constexpr float kMessageFontHeight = 0.2f;
// Text pictures are drawn at twice the design density, so they stay sharp on a 2x window.
constexpr float kMessagePxPerUnit = 200;
constexpr int kMessageMaxLines = 12;
constexpr scene::Vec2 kOkSize{1.6f, 0.52f};
constexpr float kOkScale = 0.6f;
constexpr float kMessagePadBottom = 0.3f;
constexpr int kMessageOrder = 20;  // over the leaderboard and the toast

// Makes one tinted rectangle on the overlay layer. The drawable is used without a check, so plate
// has to return a node that has one.
scene::Node* quad(scene::World& w, scene::Node& parent, std::string name, scene::Vec3 pos,
                  scene::Vec2 size, scene::Color color, int order) {
  scene::Node* n = prefabs::plate(w, parent, std::move(name), pos, size,
                                  {.layer = prefabs::kOverlayLayer, .order = order});
  // The material colour carries the tint, so a button's press colour only dims it.
  n->drawable()->setMaterialColor(color);
  return n;
}

// A glass panel with its rim, centred on pos.
void glassPanel(scene::World& w, scene::Node& parent, scene::Vec3 pos, scene::Vec2 size,
                scene::Color glass, int order) {
  // The rim is a slightly larger quad behind the glass, so 0.035 of it shows on each side. It
  // takes order and the glass order + 1, which means content on the panel needs order + 2 or more.
  // The set functions look both quads up by these names.
  quad(w, parent, "Rim", pos, {size.x + 2 * kRimWidth, size.y + 2 * kRimWidth}, kRim, order);
  quad(w, parent, "Panel", pos, size, glass, order + 1);
}

scene::Node* overlayRoot(scene::World& w, scene::Node& parent, std::string_view name) {
  scene::Node* n = w.createNode(std::string(name), &parent);
  // Local z is measured from the parent, so the same place in front of the camera needs a
  // different number under the camera than under the root.
  const bool underCamera = parent.getComponent<scene::Camera>() != nullptr;
  n->setLocalPosition({0, 0, underCamera ? kDepthUnderCamera : kDepthAtRoot});
  return n;
}

// Colours the children the font node has at the moment of the call, so it has to run after caption
// has laid the text out.
void tint(scene::Node& font, scene::Color c) {
  for (size_t i = 0; i < font.childCount(); ++i)
    if (scene::Node* g = font.child(i); g && g->drawable()) g->drawable()->setMaterialColor(c);
}

// One caption centred at pos (local to parent).
UFont* caption(scene::World& w, scene::Node& parent, scene::Vec2 pos, float scale,
               const std::string& text, int order) {
  // The position goes on a holder above the font node, so the font's own transform stays as its
  // template made it.
  scene::Node* line = prefabs::holder(w, parent, "Line", {pos.x, pos.y, 0});
  scene::Node* f = w.instantiate(prefabs::kUFontLink, line);
  UFont* font = f ? f->getComponent<UFont>() : nullptr;
  if (!font) {
    scene::Log::error("overlays: no caption font");
    return nullptr;
  }
  // Scale has to be in place before init lays the text out.
  font->Scale = scale;
  font->init(0, text, std::string(prefabs::kOverlayLayer), order);
  return font;
}

// The width the font gives a text, the same way it lays it out.
float measure(const UFont& font, std::string_view text) {
  float width = 0;
  for (char c : text) {
    // toupper is undefined for negative values other than EOF, which bytes above 127 become where
    // char is signed; hence the cast.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t g = UFont::Font_String.find(up);
    if (g == std::string::npos) continue;
    if (static_cast<int>(g) == UFont::blank_Num) {
      width += font.Blank_width;
      continue;
    }
    float w = g < font.Sizes.size() ? font.Sizes[g] : 0;
    if (w == 0) w = font.Defaut_width;
    width += w * font.Scale;
  }
  return width;
}

// Greedy word wrap; a word wider than a line is broken where it must be.
std::vector<std::string> wrap(const UFont& font, std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));

  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  for (std::string& wd : words) {
    // The joined text is measured as a whole, the space included, before it replaces the line.
    const std::string joined = line.empty() ? wd : line + " " + wd;
    if (measure(font, joined) <= kToastMaxWidth) {
      line = joined;
      continue;
    }
    // The word does not fit behind the current line, so that line is closed first. flush skips an
    // empty line, so no blank lines arise.
    flush();
    // Each pass takes the longest prefix that fits, but at least one character, so the word
    // shrinks and the loop ends even if one glyph is wider than a line. With glyphs of 0.25 a line
    // holds 13, so a word of 30 gives lines of 13 and 13; the last 4 stay open for the next word
    // to join.
    while (measure(font, wd) > kToastMaxWidth && wd.size() > 1) {
      size_t cut = wd.size() - 1;
      while (cut > 1 && measure(font, std::string_view(wd).substr(0, cut)) > kToastMaxWidth) --cut;
      lines.push_back(wd.substr(0, cut));
      wd.erase(0, cut);
    }
    line = wd;
  }
  flush();
  // The dots are added after wrapping and are not measured here; setToastText takes the pane's
  // width from the finished captions.
  if (lines.size() > kToastMaxLines) {
    lines.resize(kToastMaxLines);
    lines.back() += "...";
  }
  return lines;
}

// The glass starts as a 1 by 1 placeholder and Text starts empty, so the toast needs setToastText
// before it is shown. Unlike the other two builders, this one adds no hit area.
scene::Node* buildToast(scene::World& w, scene::Node& parent) {
  scene::Node* root = overlayRoot(w, parent, prefabs::kToastObject);
  scene::Node* body = w.createNode("Body", root);
  body->setLocalPosition({0, kToastY, 0});
  glassPanel(w, *body, {0, 0, 0}, {1, 1}, kToastGlass, kToastOrder);
  w.createNode("Text", body);
  return root;
}

scene::Node* buildLeaderboard(scene::World& w, scene::Node& parent) {
  scene::Node* root = overlayRoot(w, parent, prefabs::kLeaderboardObject);
  // Over the pages and their windows: any key closes it, as any tap does.
  KeyScope::on(*root, KeyScope::kOverlay);
  scene::Node* backdrop =
      quad(w, *root, std::string(prefabs::kLeaderboardBackdrop), {0, 0, 0.1f}, {10, 14}, kDim, 0);
  backdrop->addHitArea().size = {10, 14};
  backdrop->addComponent<GameButton>()->PressAlpha = 1;

  scene::Node* body = w.createNode("Body", root);
  body->setLocalPosition({0, kPanelY, 0});
  glassPanel(w, *body, {0, 0, 0}, kPanelSize, kGlass, 1);
  quad(w, *body, "Divider", {0, kDividerY, 0}, {kPanelSize.x - 0.6f, 0.02f}, kRim, 3);
  scene::Node* heading = w.createNode("Heading", body);
  caption(w, *heading, {0, kTitleY}, kTitleScale, kTitle, 4);
  if (UFont* hint = caption(w, *heading, {0, kHintY}, kHintScale, kHint, 4))
    tint(hint->node(), kSoftText);
  w.createNode(std::string(prefabs::kLeaderboardRows), body);

  scene::Node* close =
      prefabs::picture(w, *body, std::string(prefabs::kLeaderboardClose), kCloseArt,
                       {kClosePos.x, kClosePos.y, -0.1f},
                       {.layer = prefabs::kOverlayLayer, .order = 4, .size = kCloseSize});
  close->addHitArea().size = {kCloseSize.x + 0.1f, kCloseSize.y + 0.1f};
  close->addComponent<GameButton>()->PressAlpha = 0.7f;
  KeyFocus::focusOn(*close, kKeyMain | kKeyBack);
  return root;
}

// The message window's panel: the game's window look in three slices, the middle one
// stretched to the text (see setMessageText).
constexpr const char* kMessageSlices[3] = {
    "art/windows/message_top.png", "art/windows/message_mid.png", "art/windows/message_bottom.png"};
constexpr const char* kMessageSliceNames[3] = {"PanelTop", "PanelMid", "PanelBottom"};
// Slice heights, and how far the top slice rises above the panel's edge (its ribbon) and the
// bottom one reaches below it.
constexpr float kSliceTop = 1.4f, kSliceBottom = 0.6f;
constexpr float kRibbonAbove = 0.4f, kBottomBelow = 0.14f;
// The ribbon's centre and lower edge below the panel's top edge (negative: above it).
constexpr float kRibbonCentre = 0.02f, kRibbonFoot = 0.3f;
constexpr const char* kOkArt = "art/buttons/button_blank.png";

scene::Node* buildMessage(scene::World& w, scene::Node& parent) {
  scene::Node* root = overlayRoot(w, parent, prefabs::kMessageObject);
  // Over everything, the leaderboard and a page slide included: OK is its one button.
  KeyScope::on(*root, KeyScope::kMessage);
  scene::Node* backdrop = quad(w, *root, std::string(prefabs::kMessageBackdrop), {0, 0, 0.1f},
                               {10, 14}, kDim, kMessageOrder);
  backdrop->addHitArea().size = {10, 14};
  backdrop->addComponent<GameButton>()->PressAlpha = 1;

  scene::Node* body = w.createNode("Body", root);
  for (int k = 0; k < 3; ++k)
    prefabs::picture(w, *body, kMessageSliceNames[k], kMessageSlices[k], {},
                     {.layer = prefabs::kOverlayLayer,
                      .order = kMessageOrder + 1,
                      .size = scene::Vec2{kMessageWidth, k == 0   ? kSliceTop
                                                         : k == 1 ? 0.1f
                                                                  : kSliceBottom}});
  w.createNode("Title", body);
  w.createNode("Text", body);
  scene::Node* ok = prefabs::picture(
      w, *body, std::string(prefabs::kMessageOk), kOkArt, {0, 0, -0.1f},
      {.layer = prefabs::kOverlayLayer, .order = kMessageOrder + 3, .size = kOkSize});
  ok->addHitArea().size = {kOkSize.x + 0.1f, kOkSize.y + 0.1f};
  ok->addComponent<GameButton>()->PressAlpha = 0.7f;
  KeyFocus::focusOn(*ok, kKeyMain | kKeyBack);
  caption(w, *ok, {0, 0}, kOkScale, "OK", kMessageOrder + 4);
  return root;
}

// A unique name for each text picture: the texture cache keeps a name's first picture.
std::string nextMessageTexture() {
  // The count is shared by all message windows in the process, so two windows never get the same
  // name. It has no lock, so calls have to stay on one thread.
  static int serial = 0;
  return std::string(scene::kRuntimeImagePrefix) + "message/" + std::to_string(++serial);
}

}  // namespace

namespace prefabs {

void registerDesktopOverlays(scene::World& world, std::vector<std::string> sceneLayers) {
  // Dropping an earlier entry keeps the overlay layer in the list once and last: Default, Overlay,
  // Page becomes Default, Page, Overlay.
  sceneLayers.erase(std::remove(sceneLayers.begin(), sceneLayers.end(), kOverlayLayer),
                    sceneLayers.end());
  sceneLayers.emplace_back(kOverlayLayer);
  // registerGameScene sets the sorting layers too, so this has to run after it, with the scene's
  // full list passed in.
  world.setSortingLayers(std::move(sceneLayers));
  world.registerTemplate(std::string(kDesktopToastLink), buildToast);
  world.registerTemplate(std::string(kDesktopLeaderboardLink), buildLeaderboard);
  world.registerTemplate(std::string(kDesktopMessageLink), buildMessage);
}

void buildOverlayStage(scene::World& world) {
  registerTextPrefabs(world);
  registerDesktopOverlays(world, {"Default"});
  scene::Node* cam = world.createNode("Main Camera");
  cam->setPosition({0, 0, -10});
  auto* camera = cam->addComponent<scene::Camera>();
  camera->setOrthographicSize(4);
  const scene::ScreenSize screen = world.screenSize();
  camera->setAspect(screen.height > 0
                        ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                        : 0.6f);
  world.setMainCamera(camera);
  // The menu's picture behind the message, as at any start of the game.
  picture(world, world.root(), "Background", "art/pages/menu_background.png", {}, PictureStyle{});
}

scene::Node& overlayParent(scene::World& world) {
  // An overlay hung on a camera that is being destroyed would go down with it, so the root is used
  // in that case.
  if (scene::Camera* cam = world.mainCamera(); cam && !cam->node().destroying()) return cam->node();
  return world.root();
}

void setToastText(scene::Node& toast, std::string_view text) {
  scene::Node* body = toast.find("Body");
  scene::Node* holder = body ? body->find("Text") : nullptr;
  if (!holder) {
    scene::Log::error("overlays: not a toast: ", toast.name());
    return;
  }
  scene::World& w = toast.world();
  // Walking up by index relies on destroy leaving the child list as it is during the loop; if
  // children left at once, every second one would be skipped. The other two setters rely on the
  // same.
  for (size_t i = 0; i < holder->childCount(); ++i)
    if (scene::Node* c = holder->child(i)) c->destroy();

  // The font's own widths decide the wrap, so measure with a font made from the template.
  scene::Node* probe = w.instantiate(kUFontLink, holder);
  UFont* probeFont = probe ? probe->getComponent<UFont>() : nullptr;
  if (!probeFont) {
    scene::Log::error("overlays: no caption font");
    return;
  }
  // The probe never gets a text through init, so the scale that measure reads has to be set by
  // hand, equal to that of the real captions.
  probeFont->Scale = kToastScale;
  const std::vector<std::string> lines = wrap(*probeFont, text);
  probe->destroy();

  // Centres the block on the body: three lines start at 2 * 0.3 * 0.5 = 0.3 and sit at 0.3, 0 and
  // -0.3, while a single line sits at 0.
  const float top = (static_cast<float>(lines.size()) - 1) * kToastLineStep * 0.5f;
  float widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float y = top - static_cast<float>(i) * kToastLineStep;
    if (UFont* f = caption(w, *holder, {0, y}, kToastScale, lines[i], kToastOrder + 2))
      widest = std::max(widest, f->Width);
  }
  // Taking at least 1 keeps the unsigned subtraction from wrapping round when there are no lines,
  // and gives an empty toast the height of one line: 0.24 + 0.4 = 0.64. Three lines give 1.24.
  const float height = static_cast<float>(std::max<size_t>(lines.size(), 1) - 1) * kToastLineStep +
                       kToastGlyphHeight + 2 * kToastPadY;
  const scene::Vec2 size{widest + 2 * kToastPadX, height};
  if (scene::Node* panel = body->find("Panel"); panel && panel->drawable())
    panel->drawable()->setSize(size);
  if (scene::Node* rim = body->find("Rim"); rim && rim->drawable())
    rim->drawable()->setSize({size.x + 2 * kRimWidth, size.y + 2 * kRimWidth});
}

void setMessageText(scene::Node& message, std::string_view title, std::string_view text) {
  scene::Node* body = message.find("Body");
  scene::Node* titleHolder = body ? body->find("Title") : nullptr;
  scene::Node* textHolder = body ? body->find("Text") : nullptr;
  scene::Node* ok = body ? body->find(kMessageOk) : nullptr;
  if (!titleHolder || !textHolder || !ok) {
    scene::Log::error("overlays: not a message window: ", message.name());
    return;
  }
  scene::World& w = message.world();
  for (scene::Node* holder : {titleHolder, textHolder})
    for (size_t i = 0; i < holder->childCount(); ++i)
      if (scene::Node* c = holder->child(i)) c->destroy();

  scene::TextBlockStyle style;
  style.widthPx = static_cast<int>(kMessageTextWidth * kMessagePxPerUnit);
  style.fontPx = static_cast<double>(kMessageFontHeight * kMessagePxPerUnit);
  style.maxLines = kMessageMaxLines;
  style.r = kSoftText.r;
  style.g = kSoftText.g;
  style.b = kSoftText.b;
  std::optional<scene::Image> picture = scene::renderTextBlock(text, style);
  const float textHeight = picture ? static_cast<float>(picture->height) / kMessagePxPerUnit : 0.0f;

  // The title on the ribbon across the panel's top edge, the text under it, OK at the foot.
  const float height =
      kRibbonFoot + kMessageGap + textHeight + kMessageGap + kOkSize.y + kMessagePadBottom;
  caption(w, *titleHolder, {0, height / 2 - kRibbonCentre}, kMessageTitleScale, std::string(title),
          kMessageOrder + 3);
  float y = height / 2 - kRibbonFoot - kMessageGap;
  if (picture) {
    const std::string texture = nextMessageTexture();
    if (scene::setRuntimeImage(texture,
                               std::make_shared<const scene::Image>(std::move(*picture)))) {
      scene::Node* n = w.createNode("Lines", textHolder);
      n->setLocalPosition({0, y - textHeight / 2, 0});
      scene::Drawable& d = n->addDrawable();
      d.setTexture(texture);
      d.setSize({kMessageTextWidth, textHeight});
      d.setSortingLayer(std::string(kOverlayLayer));
      d.setOrderInLayer(kMessageOrder + 3);
    }
  }
  y -= textHeight + kMessageGap + kOkSize.y / 2;
  ok->setLocalPosition({0, y, -0.1f});
  const float topY = height / 2 + kRibbonAbove - kSliceTop / 2;
  const float bottomY = -height / 2 - kBottomBelow + kSliceBottom / 2;
  const float midTop = topY - kSliceTop / 2, midBottom = bottomY + kSliceBottom / 2;
  const float placed[3] = {topY, (midTop + midBottom) / 2, bottomY};
  for (int k = 0; k < 3; ++k) {
    scene::Node* slice = body->find(kMessageSliceNames[k]);
    if (!slice || !slice->drawable()) continue;
    slice->setLocalPosition({0, placed[k], 0});
    if (k == 1) {
      slice->setActive(midTop > midBottom);
      slice->drawable()->setSize({kMessageWidth, std::max(midTop - midBottom, 0.01f)});
    }
  }
}

void setLeaderboardHeading(scene::Node& board, const std::string& title, const std::string& hint) {
  scene::Node* body = board.find("Body");
  scene::Node* heading = body ? body->find("Heading") : nullptr;
  if (!heading) {
    scene::Log::error("overlays: not a leaderboard: ", board.name());
    return;
  }
  scene::World& w = board.world();
  for (size_t i = 0; i < heading->childCount(); ++i)
    if (scene::Node* c = heading->child(i)) c->destroy();
  caption(w, *heading, {0, kTitleY}, kTitleScale, title, 4);
  if (UFont* f = caption(w, *heading, {0, kHintY}, kHintScale, hint, 4)) tint(f->node(), kSoftText);
}

void setLeaderboardLines(scene::Node& board, const std::vector<LeaderboardLine>& lines) {
  scene::Node* body = board.find("Body");
  scene::Node* rows = body ? body->find(kLeaderboardRows) : nullptr;
  if (!rows) {
    scene::Log::error("overlays: not a leaderboard: ", board.name());
    return;
  }
  scene::World& w = board.world();
  for (size_t i = 0; i < rows->childCount(); ++i)
    if (scene::Node* c = rows->child(i)) c->destroy();
  if (lines.empty()) {
    // The line takes the place of the fifth row, 1.65 - 4 * 0.42 = -0.03, close to the panel's
    // middle.
    if (UFont* f = caption(w, *rows, {0, kFirstRowY - 4 * kRowStep}, kRowScale, kEmpty, 4))
      tint(f->node(), kSoftText);
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const float y = kFirstRowY - static_cast<float>(i) * kRowStep;
    if (UFont* f = caption(w, *rows, {kRankX, y}, kRowScale, lines[i].rank, 4))
      tint(f->node(), kSoftText);
    // The score keeps the font's own colour, while rank and date are softened around it.
    caption(w, *rows, {kScoreX, y}, kRowScale, lines[i].score, 4);
    if (UFont* f = caption(w, *rows, {kDateX, y}, kRowScale, lines[i].date, 4))
      tint(f->node(), kSoftText);
  }
}

}  // namespace prefabs
