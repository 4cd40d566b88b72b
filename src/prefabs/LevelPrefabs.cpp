#include "prefabs/LevelPrefabs.h"
#include "prefabs/PopupPrefabs.h"

#include <string>
#include <utility>

#include "data/GameData.h"
#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "levels/LevelIcon.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "levels/SelectPointBase.h"
#include "prefabs/Layout.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "text/GameScoreScript.h"
#include "text/UFont.h"

namespace prefabs {

namespace {

const char* const kLayer = "Default";

constexpr At kPrevArrow{62, 700};
constexpr At kNextArrow{418, 700};
constexpr At kMenuButton{50, 52};
constexpr At kEditorButton{240, 762};
constexpr float kEditorScale = 0.55f;
constexpr float kEditorCaption = 0.32f;
constexpr At kHighScore{330, 52};

// Inside a thumbnail, from its centre.
constexpr At kLevelNumIn{0, 10};
constexpr At kScoreNumIn{0, 36};
constexpr At kLockIn{0, -2};
// Negative y is up, so the stars sit above the centre, the middle one 6 design units (0.06 engine
// units) higher than its neighbours.
constexpr At kStarIn[3] = {{-30, -36}, {0, -42}, {30, -36}};

// Stands in for the editor's animation controller: the "unlock" parameter picks the picture.
class UnlockLook : public scene::Component {
 public:
  std::string lockedArt;
  std::string unlockedArt;
  void update() override { apply(); }
  // No wake-up is needed while the picture matches the parameter; a difference, or a look not
  // applied yet, asks for an update, and update then calls apply.
  double nextWake() const override {
    return applied_ && node().animatorBool("unlock") == shown_ ? kNever : 0;
  }
  void apply() {
    const bool on = node().animatorBool("unlock");
    // Without applied_, a first call with the parameter false would stop here, since shown_ also
    // starts false, and the locked picture would not be set.
    if (applied_ && on == shown_) return;
    applied_ = true;
    shown_ = on;
    if (scene::Drawable* d = node().drawable()) d->setTexture(on ? unlockedArt : lockedArt);
  }

 private:
  bool applied_ = false;
  bool shown_ = false;
};

PictureStyle onMap(int order) {
  return {.layer = kLayer, .order = order};
}

GameButton* mapButton(scene::World& w, scene::Node& parent, const char* name, const char* art,
                      At at) {
  return button(w, parent, name, art, centred(at), onMap(kLevelButtonOrder));
}

// The node needs its drawable before this runs: apply marks the look as applied even when there is
// none, and the picture would then wait for the next change of the parameter. Both paths are set
// before apply for the same reason.
void addLook(scene::Node& n, const char* locked, const char* unlocked) {
  auto* look = n.addComponent<UnlockLook>();
  look->lockedArt = locked;
  look->unlockedArt = unlocked;
  look->apply();
}

scene::Node* thumbnail(scene::World& w, scene::Node& parent) {
  scene::Node* n =
      picture(w, parent, "selectThume", "art/levels/thumb_locked.png", {}, onMap(kLevelThumbOrder));
  n->addHitArea().size = n->drawable()->size();
  addLook(*n, "art/levels/thumb_locked.png", "art/levels/thumb_unlocked.png");
  auto* t = n->addComponent<LevelSelectThume>();
  t->BackGrooud_Obj = n;
  // The arrows walk between the open levels; a locked one withdraws (LevelSelectThume::init).
  KeyFocus::focusOn(*n);

  NumberDisplayLook numLook;
  numLook.name = "HighNum";
  numLook.wei = 3;
  numLook.numWidth = 0.24f;
  numLook.sale = 0.6f;
  numLook.sortName = kLayer;
  numLook.sortId = kLevelDigitOrder;
  numLook.effect.clear();
  GameScoreScript* num = makeNumberDisplay(w, *n, numLook, "levelNum");
  num->node().setLocalPosition(offset(kLevelNumIn));
  t->levelNum = num;

  NumberDisplayLook scoreLook = numLook;
  scoreLook.name = "ScoreNum";
  scoreLook.wei = 6;
  scoreLook.numWidth = 0.12f;
  scoreLook.sale = 0.3f;
  GameScoreScript* score = makeNumberDisplay(w, *n, scoreLook, "ScoreNum");
  score->node().setLocalPosition(offset(kScoreNumIn));
  score->node().setActive(false);
  t->ScoreNum = score;

  scene::Node* lock =
      picture(w, *n, "slock", "art/levels/lock.png", offset(kLockIn), onMap(kLevelThumbTopOrder));
  lock->setActive(false);
  t->slock = lock;

  const char* const stars[3] = {"art/levels/star_1.png", "art/levels/star_2.png",
                                "art/levels/star_3.png"};
  scene::Ref<scene::Node>* slots[3] = {&t->star1, &t->star2, &t->star3};
  for (int i = 0; i < 3; ++i) {
    scene::Node* s = picture(w, *n, "star" + std::to_string(i + 1), stars[i], offset(kStarIn[i]),
                             onMap(kLevelThumbTopOrder));
    s->setActive(false);
    *slots[i] = s;
  }
  return n;
}

scene::Node* dot(scene::World& w, scene::Node& parent) {
  scene::Node* n =
      picture(w, parent, "selectPoint", "art/levels/dot_unlit.png", {}, onMap(kLevelDotOrder));
  addLook(*n, "art/levels/dot_unlit.png", "art/levels/dot_lit.png");
  auto* p = n->addComponent<SelectPointBase>();
  p->BackGrooud_Obj = n;
  return n;
}

scene::Node* page(scene::World& w, scene::Node& parent) {
  scene::Node* root = w.createNode("LevelPage", &parent);
  // Enter starts the current level, else the last open one of the map page; Left and Right go
  // on to the next map page at the edge.
  KeyScope& keys = KeyScope::on(*root, KeyScope::kPage);
  keys.paged = true;
  keys.lastIsMain = true;
  auto* pg = root->addComponent<LevelPage>();
  linkPrompts(*pg);
  pg->empty_link = std::string(kLevelEmptyLink);
  pg->selectThume_link = std::string(kSelectThumeLink);
  pg->selectPoint_link = std::string(kSelectPointLink);
  pg->YouIcon_link = std::string(kYouIconLink);
  pg->PageLock_link = std::string(kPageLockLink);

  // Fills the design screen whatever size the art is.
  picture(w, *root, "background", "art/levels/background.png", {},
          {.layer = kLayer, .order = kLevelBackgroundOrder, .size = scene::Vec2{4.8f, 8.0f}});

  pg->flipPrev = mapButton(w, *root, "flipPrev", "art/buttons/arrow_prev.png", kPrevArrow);
  KeyFocus::keysOn(pg->flipPrev->node(), kKeyPrevPage);
  pg->flipNext = mapButton(w, *root, "flipNext", "art/buttons/arrow_next.png", kNextArrow);
  KeyFocus::keysOn(pg->flipNext->node(), kKeyNextPage);
  GameButton* editor =
      mapButton(w, *root, "EditorButton", "art/buttons/button_blank.png", kEditorButton);
  editor->node().setLocalScale({kEditorScale, kEditorScale, 1});
  editor->onceClick = true;
  if (scene::Node* f = w.instantiate(kUFontLink, &editor->node()))
    if (UFont* font = f->getComponent<UFont>()) {
      font->Scale = kEditorCaption / kEditorScale;
      font->init(0, "EDITOR", kLayer, kLevelButtonOrder + 1);
    }
  pg->EditorButton = editor;
  GameButton* menu = mapButton(w, *root, "MenuButton", "art/buttons/round_menu.png", kMenuButton);
  menu->onceClick = true;
  KeyFocus::keysOn(menu->node(), kKeyBack);
  pg->MenuButton = menu;

  NumberDisplayLook look;
  look.name = "HighNum";
  look.wei = 7;
  look.numWidth = 0.3f;
  look.sale = 0.7f;
  look.sortName = kLayer;
  look.sortId = kLevelButtonOrder;
  look.effect.clear();
  GameScoreScript* high = makeNumberDisplay(w, *root, look, "levelHighScore");
  high->node().setLocalPosition(centred(kHighScore));
  // The page shows the stored high score once it is set up; the slide in shows it already.
  high->crrrentScore = GameData::getHighScore(GameData::levelMode_Index);
  pg->levelHighScore = high;
  return root;
}

}  // namespace

void registerLevelPrefabs(scene::World& w) {
  w.registerTemplate(std::string(kLevelPageLink), page);
  w.registerTemplate(std::string(kLevelEmptyLink), [](scene::World& world, scene::Node& parent) {
    return world.createNode("empty", &parent);
  });
  w.registerTemplate(std::string(kSelectThumeLink), thumbnail);
  w.registerTemplate(std::string(kSelectPointLink), dot);
  w.registerTemplate(std::string(kYouIconLink), [](scene::World& world, scene::Node& parent) {
    scene::Node* n =
        picture(world, parent, "YouIcon", "art/levels/marker.png", {}, onMap(kLevelMarkerOrder));
    n->addComponent<LevelIcon>();
    return n;
  });
  // A picture with no hit area or component; its order, 6, covers dots, thumbnails, digits and
  // marker.
  w.registerTemplate(std::string(kPageLockLink), [](scene::World& world, scene::Node& parent) {
    return picture(world, parent, "PageLock", "art/levels/page_lock.png", {},
                   onMap(kLevelPageLockOrder));
  });
}

}  // namespace prefabs
