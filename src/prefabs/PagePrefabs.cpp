#include "prefabs/PagePrefabs.h"

#include <algorithm>
#include <string>

#include "prefabs/PopupPrefabs.h"

#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "prefabs/Layout.h"
#include "prefabs/TextPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "shell/HelpPage.h"
#include "shell/HighPage.h"
#include "shell/MenuPage.h"
#include "shell/ModesPage.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"

namespace prefabs {

namespace {

// The round buttons sit in a row along the top, right of the promotion icon; what the page
// moves on short screens sits below.
constexpr At kFaceBookAt{175, 58};
// The row keeps an even step of 85: 175, 260, 345, 430.
constexpr At kRankAt{260, 58};
constexpr At kSoundAt{345, 58};
constexpr At kMusicAt{430, 58};

constexpr At kLogoAt{240, 215};
constexpr At kPlayAt{240, 480};
constexpr At kHelpAt{240, 575};
constexpr At kHighScoreAt{240, 670};
// Under the three, as far below as they are apart less the room the screen's edge leaves.
constexpr At kModesAt{240, 760};

// The modes page: its title, each mode's button with its best under it, Back.
constexpr At kModesTitleAt{240, 215};
constexpr At kModeButtonAt[] = {{240, 330}, {240, 500}};
constexpr At kModeBestLabelIn{-70, 62};  // from the mode's button
constexpr At kModeBestNumIn{55, 62};
constexpr At kModesBackAt{240, 750};
constexpr At kDailyAt{240, 625};
constexpr At kDailyLabelIn{0, 52};  // from the Daily button

// The help frame is drawn a little smaller than its picture so that, moved up on a short
// screen, it stays clear of the round buttons.
constexpr At kHelpFrameAt{240, 396};
constexpr float kHelpFrameScale = 0.88f;
constexpr At kHelpBackAt{240, 725};
// Below the eighth line, from the frame's centre in the frame's own (unscaled) units.
constexpr At kHelpLegendInFrame{0, 208};

constexpr At kHighFrameAt{240, 318};
constexpr At kHighNumInFrame{0, 20};  // from the frame's centre
// Each other mode's best: its name, then its number, a row each under the total.
constexpr At kModeBestRowsInFrame{-90, 82};
constexpr float kModeBestRowStep = 42;
constexpr float kModeBestNumX = 90;
constexpr At kStartAt{240, 560};
constexpr At kRankButtonAt{240, 645};
constexpr At kHighBackAt{240, 730};

constexpr float kPageFontScale = 0.8f;
// Only the help page takes this smaller font; the menu and high score pages share the 0.8 one.
constexpr float kHelpFontScale = 0.58f;

constexpr int kBackgroundOrder = 0;
// Pictures and buttons share 1, so these numbers do not settle which is in front where the two
// overlap.
constexpr int kPictureOrder = 1;
constexpr int kButtonOrder = 1;
constexpr int kCrossOrder = 2;
constexpr int kDigitOrder = 3;

const char* const kCaptionButtonArt = "art/buttons/button_blank.png";
const char* const kLogoArt = "art/pages/logo.png";
// The round buttons every page has: social page, ranking, sound, music.
const char* const kRoundButtonArts[] = {
    "art/buttons/round_social.png", "art/buttons/round_ranking.png", "art/buttons/round_sound.png",
    "art/buttons/round_music.png"};

// Every picture of a page; one the manifest does not know fills the screen.
PictureStyle onPage(int order, float scale = 1) {
  // The fallback is scaled as well: at 0.88 an unknown help frame would be drawn 4.224 x 7.04.
  return {.layer = kPageLayer, .order = order, .scale = scale, .fallback = {4.8f, 8}};
}

// Every button of a page is reached by the keys: a page's own in tree order, then the round
// ones (focus orders 1 to 4); `keys` press it from anywhere on the page.
GameButton* pageButton(scene::World& w, scene::Node& parent, const char* name, const char* art,
                       At at, bool oneShot, unsigned keys = 0, int focusOrder = 0) {
  GameButton* b = button(w, parent, name, art, centred(at), onPage(kButtonOrder));
  // A button that leaves the page acts once; the page is gone before it could re-arm.
  b->onceClick = oneShot;
  KeyFocus::focusOn(b->node(), keys, focusOrder);
  return b;
}

GameButton* captionButton(scene::World& w, scene::Node& parent, const char* name, At at,
                          unsigned keys = 0) {
  return pageButton(w, parent, name, kCaptionButtonArt, at, true, keys);
}

// A cross over a round button, shown while its switch is off.
scene::Node* cross(scene::World& w, GameButton& on, const char* name) {
  // As a child of the button it moves with it and is drawn above it, order 2 over 1. picture gives
  // it no hit area, so presses still reach the button below.
  scene::Node* n =
      picture(w, on.node(), name, "art/buttons/round_off_cross.png", {}, onPage(kCrossOrder));
  n->setActive(false);
  return n;
}

scene::Node* pageRoot(scene::World& w, scene::Node& parent, const char* name, const char* bg) {
  scene::Node* root = w.createNode(name, &parent);
  KeyScope::on(*root, KeyScope::kPage);
  picture(w, *root, "Background", bg, {}, onPage(kBackgroundOrder));
  return root;
}

void roundButtons(scene::World& w, scene::Node& root, ShellPage& page) {
  page.FaceBookBtn =
      pageButton(w, root, "FaceBookBtn", kRoundButtonArts[0], kFaceBookAt, false, 0, 4);
  page.RankBtn = pageButton(w, root, "RankBtn", kRoundButtonArts[1], kRankAt, false, 0, 3);
  GameButton* sound = pageButton(w, root, "SoundBtn", kRoundButtonArts[2], kSoundAt, false, 0, 1);
  page.SoundBtn = sound;
  page.SoundX = cross(w, *sound, "SoundX");
  GameButton* music = pageButton(w, root, "MusicBtn", kRoundButtonArts[3], kMusicAt, false, 0, 2);
  page.MusicBtn = music;
  page.MusicX = cross(w, *music, "MusicX");
}

scene::Node* menuPage(scene::World& w, scene::Node& parent) {
  scene::Node* root = pageRoot(w, parent, "MenuPage", kLaunchPicture);
  auto* page = root->addComponent<MenuPage>();
  linkPrompts(*page);
  page->UFont_link = std::string(kPageUFontLink);
  picture(w, *root, "Logo", kLogoArt, centred(kLogoAt), onPage(kPictureOrder));
  page->PlayButton = captionButton(w, *root, "PlayButton", kPlayAt, kKeyMain);
  page->HelpButton = captionButton(w, *root, "HelpButton", kHelpAt);
  page->HighScoreButton = captionButton(w, *root, "HighScoreButton", kHighScoreAt);
  page->ResumeWin_link = std::string(kResumeWinLink);
  page->ModesButton = captionButton(w, *root, "ModesButton", kModesAt);
  roundButtons(w, *root, *page);
  return root;
}

scene::Node* helpPage(scene::World& w, scene::Node& parent) {
  scene::Node* root = pageRoot(w, parent, "HelpPage", "art/pages/help_background.png");
  auto* page = root->addComponent<HelpPage>();
  linkPrompts(*page);
  page->UFont_link = std::string(kHelpUFontLink);
  page->Empty_link = std::string(kEmptyLink);
  page->BgKuang = picture(w, *root, "BgKuang", "art/pages/help_frame.png", centred(kHelpFrameAt),
                          onPage(kPictureOrder, kHelpFrameScale));
  // Under the text, in the frame (and moved with it): a picture of each bonus and brick.
  picture(w, *page->BgKuang, "Legend", "art/pages/help_legend.png", offset(kHelpLegendInFrame),
          onPage(kPictureOrder + 1, 0.92f));
  page->Back = captionButton(w, *root, "Back", kHelpBackAt, kKeyMain | kKeyBack);
  roundButtons(w, *root, *page);
  return root;
}

scene::Node* highPage(scene::World& w, scene::Node& parent) {
  scene::Node* root = pageRoot(w, parent, "HighPage", "art/pages/high_background.png");
  auto* page = root->addComponent<HighPage>();
  linkPrompts(*page);
  page->UFont_link = std::string(kPageUFontLink);
  scene::Node* frame = picture(w, *root, "WinKuang", "art/pages/high_frame.png",
                               centred(kHighFrameAt), onPage(kPictureOrder));
  page->WinKuang = frame;
  NumberDisplayLook look;
  look.name = "HighNum";
  look.wei = 7;
  look.numWidth = 0.4f;
  look.sortName = std::string(kPageLayer);
  look.sortId = kDigitOrder;
  look.effect = "SaleTweenNum_link";
  GameScoreScript* num = makeNumberDisplay(w, *frame, look, "HighNum");
  num->node().setLocalPosition(offset(kHighNumInFrame));
  page->HighNum = num;
  page->LevelsLabel = holder(w, *frame, "LevelsLabel", offset({0, -55}));
  // The other modes' bests in rows under the levels' total.
  for (size_t i = 0; i < page->ModeBests.size(); ++i) {
    HighPage::ModeBest& m = page->ModeBests[i];
    m.mode = gamemode::kOtherModes[i];
    const float y = kModeBestRowsInFrame.y + static_cast<float>(i) * kModeBestRowStep;
    m.Label = holder(w, *frame, "ModeLabel", offset({kModeBestRowsInFrame.x, y}));
    NumberDisplayLook row;
    row.name = "HighNum";
    row.wei = 7;
    row.numWidth = 0.24f;
    row.sortName = std::string(kPageLayer);
    row.sortId = kDigitOrder;
    row.effect = "SaleTweenNum_link";
    GameScoreScript* best = makeNumberDisplay(w, *frame, row, "ModeBest");
    best->node().setLocalPosition(offset({kModeBestNumX, y}));
    m.Best = best;
  }
  page->StartButtom = captionButton(w, *root, "StartButtom", kStartAt, kKeyMain);
  page->RankButom = pageButton(w, *root, "RankButom", kCaptionButtonArt, kRankButtonAt, false);
  page->Back = captionButton(w, *root, "Back", kHighBackAt, kKeyBack);
  roundButtons(w, *root, *page);
  return root;
}

scene::Node* modesPage(scene::World& w, scene::Node& parent) {
  scene::Node* root = pageRoot(w, parent, "ModesPage", "art/pages/high_background.png");
  auto* page = root->addComponent<ModesPage>();
  linkPrompts(*page);
  page->UFont_link = std::string(kPageUFontLink);
  scene::Node* content = w.createNode("Content", root);
  page->Content = content;
  page->Title = holder(w, *content, "Title", centred(kModesTitleAt));
  for (size_t i = 0; i < page->Modes.size(); ++i) {
    ModesPage::Entry& e = page->Modes[i];
    e.mode = gamemode::kOtherModes[i];
    const std::string name(gamemode::title(e.mode));
    GameButton* b = captionButton(w, *content, (name + "Button").c_str(), kModeButtonAt[i],
                                  i == 0 ? kKeyMain : 0u);
    e.Play = b;
    e.BestLabel = holder(w, b->node(), "BestLabel", offset(kModeBestLabelIn));
    NumberDisplayLook look;
    look.name = "HighNum";
    look.wei = 7;
    look.numWidth = 0.3f;
    look.sortName = std::string(kPageLayer);
    look.sortId = kDigitOrder;
    look.effect = "SaleTweenNum_link";
    GameScoreScript* num = makeNumberDisplay(w, b->node(), look, name + "Best");
    num->node().setLocalPosition(offset(kModeBestNumIn));
    e.BestNum = num;
  }
  page->Back = captionButton(w, *root, "Back", kModesBackAt, kKeyBack);
  GameButton* dailyButton = captionButton(w, *content, "DailyButton", kDailyAt);
  // Once today's game is played it opens the leaderboard over this page: it comes back after
  // a second (longer than a page's slide) for another look.
  dailyButton->ButtonWait = true;
  dailyButton->ButtonWaitTime = 1.0f;
  page->Daily = dailyButton;
  page->DailyLabel = holder(w, dailyButton->node(), "DailyLabel", offset(kDailyLabelIn));
  roundButtons(w, *root, *page);
  return root;
}

}  // namespace

std::vector<std::string> startupPictures() {
  std::vector<std::string> names = {kLaunchPicture, kLogoArt, kCaptionButtonArt};
  // The menu hides the social page's button.
  for (const char* art : kRoundButtonArts)
    if (art != kRoundButtonArts[0]) names.emplace_back(art);
  // The menu's captions (MenuPage), in the pages' caption style.
  for (const char* caption : {"START", "Help", "High Score", "Modes"})
    for (std::string& glyph : glyphPictures(0, caption))
      if (std::find(names.begin(), names.end(), glyph) == names.end())
        names.push_back(std::move(glyph));
  return names;
}

void registerPagePrefabs(scene::World& world) {
  registerScaledFont(world, kPageUFontLink, kPageFontScale);
  registerScaledFont(world, kHelpUFontLink, kHelpFontScale);
  world.registerTemplate(std::string(kEmptyLink), [](scene::World& w, scene::Node& parent) {
    return w.createNode("Empty_obj", &parent);
  });
  world.registerTemplate(std::string(kMenuPageLink), menuPage);
  world.registerTemplate(std::string(kHelpPageLink), helpPage);
  world.registerTemplate(std::string(kHighPageLink), highPage);
  world.registerTemplate(std::string(kModesPageLink), modesPage);
}

}  // namespace prefabs
