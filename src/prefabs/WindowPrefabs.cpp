#include "prefabs/WindowPrefabs.h"

#include <string>

#include "display/GameButton.h"
#include "prefabs/TextPrefabs.h"
#include "scene/Log.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"
#include "windows/ComlpetedWin.h"
#include "windows/OverWin.h"
#include "windows/PausedWin.h"
#include "windows/newRecordWin.h"

namespace prefabs {

namespace {

// Layout in design units from the window's centre, y downward.
struct At {
  float x = 0;
  float y = 0;
};

// The panels are 420 x 480 with a title band across the top.
constexpr At kTitleBand{0, -197};
constexpr float kWinFontScale = 0.8f;
// The pause invitation is the longest caption; its window uses a smaller font throughout.
constexpr float kPauseFontScale = 0.62f;

constexpr int kPanelOrder = 1;
constexpr int kButtonOrder = 2;
constexpr int kNewRecordPanelOrder = 18;

const char* const kButtonArt = "art/buttons/button_blank.png";

scene::Vec3 local(At a) {
  return {a.x / 100, -a.y / 100, 0};
}

scene::Node* panel(scene::World& w, scene::Node& parent, const char* name, const char* art,
                   std::string_view layer, int order) {
  scene::Node* n = w.createNode(name, &parent);
  scene::Drawable& d = n->addDrawable();
  d.setTexture(art);
  const ArtSize s = artSize(art);
  d.setSize(s.found ? scene::Vec2{s.w, s.h} : scene::Vec2{4.2f, 4.8f});
  d.setSortingLayer(std::string(layer));
  d.setOrderInLayer(order);
  return n;
}

// An empty object a caption is centred on.
scene::Node* holder(scene::World& w, scene::Node& parent, const char* name, At at) {
  scene::Node* n = w.createNode(name, &parent);
  n->setLocalPosition(local(at));
  return n;
}

GameButton* button(scene::World& w, scene::Node& parent, const char* name, At at) {
  scene::Node* n = w.createNode(name, &parent);
  n->setLocalPosition(local(at));
  scene::Drawable& d = n->addDrawable();
  d.setTexture(kButtonArt);
  const ArtSize s = artSize(kButtonArt);
  const scene::Vec2 size = s.found ? scene::Vec2{s.w, s.h} : scene::Vec2{2.2f, 0.72f};
  d.setSize(size);
  d.setSortingLayer(std::string(kWinLayer));
  d.setOrderInLayer(kButtonOrder);
  n->addHitArea().size = size;
  return n->addComponent<GameButton>();
}

scene::Node* pausedWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "PausedWin", "art/windows/pause.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<PausedWin>();
  win->UFont_link = std::string(kPauseUFontLink);
  win->Txt = holder(w, *root, "Txt", {0, -10});
  win->ResumeButton = button(w, *root, "ResumeButton", {0, 70});
  win->MenuButton = button(w, *root, "MenuButton", {0, 160});
  return root;
}

scene::Node* overWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "OverWin", "art/windows/game_over.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<OverWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->NoMoreTitle = holder(w, *root, "NoMoreTitle", kTitleBand);
  win->PlayAgain = button(w, *root, "PlayAgain", {0, 40});
  win->Rank = button(w, *root, "Rank", {0, 135});
  return root;
}

scene::Node* completedWin(scene::World& w, scene::Node& parent) {
  scene::Node* root =
      panel(w, parent, "ComlpetedWin", "art/windows/level_complete.png", kWinLayer, kPanelOrder);
  auto* win = root->addComponent<ComlpetedWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->Title = holder(w, *root, "Title", kTitleBand);
  NumberDisplayLook look;
  look.name = "HighNum";
  look.wei = 7;
  look.numWidth = 0.34f;
  look.sortName = std::string(kWinLayer);
  look.sortId = 3;
  look.effect = "SaleTweenNum_link";
  GameScoreScript* num = makeNumberDisplay(w, *root, look, "HScoreNum");
  num->node().setLocalPosition(local({0, -35}));
  win->HScoreNum = num;
  win->NextLevel = button(w, *root, "NextLevel", {0, 60});
  win->Rank = button(w, *root, "Rank", {0, 150});
  return root;
}

scene::Node* newRecord(scene::World& w, scene::Node& parent) {
  scene::Node* root = panel(w, parent, "newRecordWin", "art/windows/new_record.png", kGroundLayer,
                            kNewRecordPanelOrder);
  auto* win = root->addComponent<newRecordWin>();
  win->UFont_link = std::string(kWinUFontLink);
  win->recordTxt = holder(w, *root, "recordTxt", kTitleBand);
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
}

}  // namespace prefabs
