#include "prefabs/LevelPrefabs.h"
#include "prefabs/PopupPrefabs.h"

#include <string>
#include <utility>

#include "display/GameButton.h"
#include "levels/LevelIcon.h"
#include "levels/LevelPage.h"
#include "levels/LevelSelectThume.h"
#include "levels/SelectPointBase.h"
#include "prefabs/TextPrefabs.h"
#include "scene/Component.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "text/GameScoreScript.h"

namespace prefabs {

namespace {

const char* const kLayer = "Default";

// Layout of the page in design units (origin top-left, y down).
struct At {
  float x = 0;
  float y = 0;
};
constexpr At kPrevArrow{62, 700};
constexpr At kNextArrow{418, 700};
constexpr At kMenuButton{50, 52};
constexpr At kHighScore{330, 52};

// Layout inside a thumbnail, in engine units from its centre.
constexpr scene::Vec3 kLevelNumAt{0, -0.1f, 0};
constexpr scene::Vec3 kScoreNumAt{0, -0.36f, 0};
constexpr scene::Vec3 kLockAt{0, 0.02f, 0};
constexpr scene::Vec3 kStarAt[3] = {{-0.3f, 0.36f, 0}, {0, 0.42f, 0}, {0.3f, 0.36f, 0}};

scene::Vec3 world(At a) {
  return {(a.x - 240) / 100, (400 - a.y) / 100, 0};
}

// Stands in for the editor's animation controller: the "unlock" parameter picks the picture.
class UnlockLook : public scene::Component {
 public:
  std::string lockedArt;
  std::string unlockedArt;
  void update() override { apply(); }
  void apply() {
    const bool on = node().animatorBool("unlock");
    if (applied_ && on == shown_) return;
    applied_ = true;
    shown_ = on;
    if (scene::Drawable* d = node().drawable()) d->setTexture(on ? unlockedArt : lockedArt);
  }

 private:
  bool applied_ = false;
  bool shown_ = false;
};

scene::Node* picture(scene::World& w, scene::Node& parent, std::string name, const char* art,
                     int order) {
  scene::Node* n = w.createNode(std::move(name), &parent);
  scene::Drawable& d = n->addDrawable();
  d.setTexture(art);
  const ArtSize s = artSize(art);
  d.setSize(s.found ? scene::Vec2{s.w, s.h} : scene::Vec2{0.5f, 0.5f});
  d.setSortingLayer(kLayer);
  d.setOrderInLayer(order);
  return n;
}

GameButton* button(scene::World& w, scene::Node& parent, const char* name, const char* art, At at) {
  scene::Node* n = picture(w, parent, name, art, kLevelButtonOrder);
  n->setLocalPosition(world(at));
  n->addHitArea().size = n->drawable()->size();
  return n->addComponent<GameButton>();
}

void addLook(scene::Node& n, const char* locked, const char* unlocked) {
  auto* look = n.addComponent<UnlockLook>();
  look->lockedArt = locked;
  look->unlockedArt = unlocked;
  look->apply();
}

scene::Node* thumbnail(scene::World& w, scene::Node& parent) {
  scene::Node* n =
      picture(w, parent, "selectThume", "art/levels/thumb_locked.png", kLevelThumbOrder);
  n->addHitArea().size = n->drawable()->size();
  addLook(*n, "art/levels/thumb_locked.png", "art/levels/thumb_unlocked.png");
  auto* t = n->addComponent<LevelSelectThume>();
  t->BackGrooud_Obj = n;

  NumberDisplayLook numLook;
  numLook.name = "HighNum";
  numLook.wei = 3;
  numLook.numWidth = 0.24f;
  numLook.sale = 0.6f;
  numLook.sortName = kLayer;
  numLook.sortId = kLevelDigitOrder;
  numLook.effect.clear();
  GameScoreScript* num = makeNumberDisplay(w, *n, numLook, "levelNum");
  num->node().setLocalPosition(kLevelNumAt);
  t->levelNum = num;

  NumberDisplayLook scoreLook = numLook;
  scoreLook.name = "ScoreNum";
  scoreLook.wei = 6;
  scoreLook.numWidth = 0.12f;
  scoreLook.sale = 0.3f;
  GameScoreScript* score = makeNumberDisplay(w, *n, scoreLook, "ScoreNum");
  score->node().setLocalPosition(kScoreNumAt);
  score->node().setActive(false);
  t->ScoreNum = score;

  scene::Node* lock = picture(w, *n, "slock", "art/levels/lock.png", kLevelThumbTopOrder);
  lock->setLocalPosition(kLockAt);
  lock->setActive(false);
  t->slock = lock;

  const char* const stars[3] = {"art/levels/star_1.png", "art/levels/star_2.png",
                                "art/levels/star_3.png"};
  scene::Ref<scene::Node>* slots[3] = {&t->star1, &t->star2, &t->star3};
  for (int i = 0; i < 3; ++i) {
    scene::Node* s = picture(w, *n, "star" + std::to_string(i + 1), stars[i], kLevelThumbTopOrder);
    s->setLocalPosition(kStarAt[i]);
    s->setActive(false);
    *slots[i] = s;
  }
  return n;
}

scene::Node* dot(scene::World& w, scene::Node& parent) {
  scene::Node* n = picture(w, parent, "selectPoint", "art/levels/dot_unlit.png", kLevelDotOrder);
  addLook(*n, "art/levels/dot_unlit.png", "art/levels/dot_lit.png");
  auto* p = n->addComponent<SelectPointBase>();
  p->BackGrooud_Obj = n;
  return n;
}

scene::Node* page(scene::World& w, scene::Node& parent) {
  scene::Node* root = w.createNode("LevelPage", &parent);
  auto* pg = root->addComponent<LevelPage>();
  linkPrompts(*pg);
  pg->empty_link = std::string(kLevelEmptyLink);
  pg->selectThume_link = std::string(kSelectThumeLink);
  pg->selectPoint_link = std::string(kSelectPointLink);
  pg->YouIcon_link = std::string(kYouIconLink);
  pg->PageLock_link = std::string(kPageLockLink);

  scene::Node* bg =
      picture(w, *root, "background", "art/levels/background.png", kLevelBackgroundOrder);
  bg->drawable()->setSize({4.8f, 8.0f});

  pg->flipPrev = button(w, *root, "flipPrev", "art/buttons/arrow_prev.png", kPrevArrow);
  pg->flipNext = button(w, *root, "flipNext", "art/buttons/arrow_next.png", kNextArrow);
  GameButton* menu = button(w, *root, "MenuButton", "art/buttons/round_menu.png", kMenuButton);
  menu->onceClick = true;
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
  high->node().setLocalPosition(world(kHighScore));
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
    scene::Node* n = picture(world, parent, "YouIcon", "art/levels/marker.png", kLevelMarkerOrder);
    n->addComponent<LevelIcon>();
    return n;
  });
  w.registerTemplate(std::string(kPageLockLink), [](scene::World& world, scene::Node& parent) {
    return picture(world, parent, "PageLock", "art/levels/page_lock.png", kLevelPageLockOrder);
  });
}

}  // namespace prefabs
