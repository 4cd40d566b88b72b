#include "prefabs/WindowPrefabs.h"

#include <string>

#include "board/MainPage.h"
#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "prefabs/GameScene.h"
#include "prefabs/Layout.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"
#include "windows/ComlpetedWin.h"
#include "windows/ModeOverWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/ResumeWin.h"
#include "windows/newRecordWin.h"

namespace prefabs {

namespace {

// A window is its panel, and what it holds is placed from the panel's centre: the points here
// are displacements for `offset`, not points of the screen. The panels are 420 x 480 with a
// title band across the top.
constexpr At kTitleBand{0, -197};
// The scales apply to the whole caption font, so a window using one of these fonts has one caption
// size throughout.
constexpr float kWinFontScale = 0.8f;
// The pause invitation is the longest caption; its window uses a smaller font throughout.
constexpr float kPauseFontScale = 0.62f;

constexpr int kShadeOrder = 0;
// Orders within the "win" layer: the panel lies lowest, the buttons over it, and the completed
// window's number at 3 over both.
constexpr int kPanelOrder = 1;
constexpr int kButtonOrder = 2;
constexpr int kNewRecordPanelOrder = 18;

// The offer's shade covers the design screen, with room for a taller one; and how much nearer
// than the page the offer stands.
constexpr float kShadeWidth = 4.8f;
constexpr float kShadeHeight = 10.0f;
constexpr float kNearer = 0.02f;

const char* const kButtonArt = "art/buttons/button_blank.png";

// A window's panel, which takes the keys from the page under it while it is open.
scene::Node* panel(scene::World& w, scene::Node& parent, const char* name, const char* art,
                   std::string_view layer, int order) {
  scene::Node* n =
      picture(w, parent, name, art, {}, {.layer = layer, .order = order, .fallback = {4.2f, 4.8f}});
  KeyScope::on(*n, KeyScope::kWindow);
  return n;
}

// A window's button, reached by the arrows in tree order; `keys` press it from anywhere in it.
GameButton* winButton(scene::World& w, scene::Node& parent, const char* name, At in,
                      unsigned keys = 0) {
  GameButton* b = button(w, parent, name, kButtonArt, offset(in),
                         {.layer = kWinLayer, .order = kButtonOrder, .fallback = {2.2f, 0.72f}});
  KeyFocus::focusOn(b->node(), keys);
  return b;
}

// An empty object a caption is centred on.
scene::Node* captionAt(scene::World& w, scene::Node& parent, const char* name, At in) {
  return holder(w, parent, name, offset(in));
}

scene::Node* pausedWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "PausedWin", "art/windows/pause.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<PausedWin>();
  win->UFont_link = std::string(kPauseUFontLink);
  win->Txt = captionAt(w, *root, "Txt", {0, -10});
  // Its invitation to the maker's other games only where there is a page of them to open.
  if (!offeredLinks().moreGames) win->Txt->setActive(false);
  // Without the invitation the buttons move up into its room.
  const float up = offeredLinks().moreGames ? 0.0f : 45.0f;
  // Start resumes, as on the board it pauses.
  win->ResumeButton =
      winButton(w, *root, "ResumeButton", {0, 70 - up}, kKeyMain | kKeyBack | kKeyPause);
  win->MenuButton = winButton(w, *root, "MenuButton", {0, 160 - up});
  return root;
}

scene::Node* overWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "OverWin", "art/windows/game_over.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<OverWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->NoMoreTitle = captionAt(w, *root, "NoMoreTitle", kTitleBand);
  win->PlayAgain = winButton(w, *root, "PlayAgain", {0, 40}, kKeyMain | kKeyBack);
  win->Rank = winButton(w, *root, "Rank", {0, 135});
  return root;
}

scene::Node* completedWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "ComlpetedWin", "art/windows/level_complete.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<ComlpetedWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->Title = captionAt(w, *root, "Title", kTitleBand);
  NumberDisplayLook look;
  look.name = "HighNum";
  look.wei = 7;
  look.numWidth = 0.34f;
  look.sortName = std::string(kWinLayer);
  look.sortId = 3;
  look.effect = "SaleTweenNum_link";
  GameScoreScript* num = makeNumberDisplay(w, *root, look, "HScoreNum");
  num->node().setLocalPosition(offset({0, -125}));
  win->HScoreNum = num;
  // The level's own score under the panel's "this level", from the board that opens the window
  // (its score is final by then).
  look.name = "ScoreNum";
  look.effect.clear();
  GameScoreScript* level = makeNumberDisplay(w, *root, look, "LevelScoreNum");
  level->node().setLocalPosition(offset({0, -38}));
  if (const MainPage* board = parent.getComponent<MainPage>()) {
    level->init();
    level->setNumber(board->levelScore());
  }
  win->NextLevel = winButton(w, *root, "NextLevel", {0, 60}, kKeyMain | kKeyBack);
  win->Rank = winButton(w, *root, "Rank", {0, 150});
  return root;
}

// A banner below the bricks bar, where it covers none of the field that play goes on in.
constexpr At kNewRecordAt{240, 738};

GameScoreScript* windowNumber(scene::World& w, scene::Node& root, const char* name, At in) {
  NumberDisplayLook look;
  look.name = "HighNum";
  look.wei = 7;
  look.numWidth = 0.26f;
  look.sortName = std::string(kWinLayer);
  look.sortId = 3;
  look.effect = "SaleTweenNum_link";
  GameScoreScript* num = makeNumberDisplay(w, root, look, name);
  num->node().setLocalPosition(offset(in));
  return num;
}

// The end of a timed or endless game: the score and the mode's best side by side under the
// panel's gem, then its two buttons.
scene::Node* modeOverWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "ModeOverWin", "art/windows/game_over.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<ModeOverWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->Title = captionAt(w, *root, "Title", kTitleBand);
  win->ScoreLabel = captionAt(w, *root, "ScoreLabel", {-95, -40});
  win->ScoreNum = windowNumber(w, *root, "ScoreNum", {-95, 5});
  win->BestLabel = captionAt(w, *root, "BestLabel", {95, -40});
  win->BestNum = windowNumber(w, *root, "BestNum", {95, 5});
  win->PlayAgain = winButton(w, *root, "PlayAgain", {0, 85}, kKeyMain);
  win->BackButton = winButton(w, *root, "BackButton", {0, 172}, kKeyBack);
  return root;
}

scene::Node* newRecord(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      picture(w, parent, "newRecordWin", "art/windows/new_record.png", centred(kNewRecordAt),
              {.layer = kGroundLayer, .order = kNewRecordPanelOrder, .fallback = {4.4f, 0.84f}});
  // Nothing in it to press, but no key reaches the board while it shows.
  KeyScope::on(*root, KeyScope::kNote);
  auto* win = root->addComponent<newRecordWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->recordTxt = captionAt(w, *root, "recordTxt", {0, 0});
  return root;
}

scene::Node* resumeWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "ResumeWin", "art/windows/resume.png", kWinLayer, kPanelOrder);
  // In front of the page's buttons, which the shade keeps from being pressed.
  root->setLocalPosition({0, 0, -kNearer});
  scene::Node* shade = plate(w, *root, "Shade", {0, 0, kNearer / 2}, {kShadeWidth, kShadeHeight},
                             {.layer = kWinLayer, .order = kShadeOrder});
  shade->drawable()->setColor({0.02f, 0.0f, 0.06f, 0.62f});
  shade->addHitArea().size = {kShadeWidth, kShadeHeight};
  shade->addComponent<GameButton>()->PressAlpha = 1;
  auto* win = root->addComponent<ResumeWin>();
  win->UFont_link = std::string(kPauseUFontLink);
  win->Title = captionAt(w, *root, "Title", kTitleBand);
  win->ScoreTxt = captionAt(w, *root, "ScoreTxt", {0, -10});
  // Escape does not answer the offer.
  win->ContinueButton = winButton(w, *root, "ContinueButton", {0, 70}, kKeyMain);
  win->DiscardButton = winButton(w, *root, "DiscardButton", {0, 160});
  return root;
}

}  // namespace

void registerWindowPrefabs(scene::World& world) {
  registerScaledFont(world, kWinUFontLink, kWinFontScale);
  registerScaledFont(world, kPauseUFontLink, kPauseFontScale);
  world.registerTemplate(std::string(kPausedWinLink), pausedWin);
  world.registerTemplate(std::string(kOverWinLink), overWin);
  world.registerTemplate(std::string(kComlpetedWinLink), completedWin);
  world.registerTemplate(std::string(kNewRecordWinLink), newRecord);
  world.registerTemplate(std::string(kResumeWinLink), resumeWin);
  world.registerTemplate(std::string(kModeOverWinLink), modeOverWin);
}

}  // namespace prefabs
