#include "prefabs/GemPrefabs.h"

#include <string>

#include "board/Cell.h"
#include "board/destrScript.h"
#include "board/digit.h"
#include "board/twirlAnim.h"
#include "effects/BaseBg.h"
#include "prefabs/Layout.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace prefabs {

namespace {

// A gem or brick is 58 design units square.
constexpr scene::Vec2 kCellSide{0.58f, 0.58f};

// Makes a picture at its parent's origin, with the cell's size as the fallback.
scene::Node* look(scene::World& w, scene::Node& parent, std::string name, const std::string& art,
                  int order) {
  return picture(w, parent, std::move(name), art, {}, {.order = order, .fallback = kCellSide});
}

void registerLook(scene::World& world, std::string_view link, std::string name, std::string art,
                  int order) {
  // name, art and order are captured by value, because the builder runs after registerLook has
  // returned.
  world.registerTemplate(std::string(link), [name, art, order](scene::World& w, scene::Node& p) {
    return look(w, p, name, art, order);
  });
}

// The index pairs each picture with kCellViewLinks: 0 to 6 are gem_1 to gem_7, 7 to 9 the bombs.
// The lookup is unchecked, so this list must not be shorter than the links.
const std::array<const char*, 10> kCellArt = {
    "art/gems/gem_1.png",   "art/gems/gem_2.png",  "art/gems/gem_3.png", "art/gems/gem_4.png",
    "art/gems/gem_5.png",   "art/gems/gem_6.png",  "art/gems/gem_7.png", "art/gems/bomb.png",
    "art/gems/bomb_2x.png", "art/gems/bomb_4x.png"};

}  // namespace

void registerGemPrefabs(scene::World& world) {
  for (size_t i = 0; i < kCellViewLinks.size(); ++i)
    registerLook(world, kCellViewLinks[i], "m_view", kCellArt[i], kCellOrder);

  world.registerTemplate(std::string(kCellLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Cell_obj", &p);
    auto* c = n->addComponent<Cell>();
    for (size_t i = 0; i < kCellViewLinks.size(); ++i)
      c->Cell_link[i] = std::string(kCellViewLinks[i]);
    c->Select_link = std::string(kCellSelectLink);
    c->m_twirl_link = std::string(kTwirlLink);
    c->destr_link = std::string(kDestrLink);
    c->digit_link = std::string(kDigitLink);
    return n;
  });

  // One template for both: a gem that asks for it while hinted and not selected gets the hint's
  // look, so the suggested swap never reads as a selection.
  world.registerTemplate(std::string(kCellSelectLink), [](scene::World& w, scene::Node& p) {
    const Cell* gem = p.getComponent<Cell>();
    const bool hint = gem && gem->m_hinted && !gem->m_selected;
    scene::Node* n = look(w, p, "m_selector", hint ? "art/gems/hint.png" : "art/gems/selector.png",
                          kSelectOrder);
    n->addComponent<BaseBg>();
    return n;
  });

  for (size_t k = 0; k < kTwirlLayerLinks.size(); ++k)
    registerLook(world, kTwirlLayerLinks[k], "AnimObj" + std::to_string(k),
                 "art/gems/twirl_" + std::to_string(k) + ".png", kTwirlOrder);
  world.registerTemplate(std::string(kTwirlLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("m_twirl", &p);
    auto* t = n->addComponent<twirlAnim>();
    t->Animlayer_link0 = std::string(kTwirlLayerLinks[0]);
    t->Animlayer_link1 = std::string(kTwirlLayerLinks[1]);
    t->Animlayer_link2 = std::string(kTwirlLayerLinks[2]);
    return n;
  });

  world.registerTemplate(std::string(kDestrLink), [](scene::World& w, scene::Node& p) {
    // One frame of the 2 x 5 sheet on screen, addressed by offsets of 0.2 and 0.5; the burst is
    // in the colour of the gem that explodes (it still has its type then), a bonus gem's white
    // gold otherwise.
    const Cell* gem = p.getComponent<Cell>();
    const int type = gem ? gem->m_type : 0;
    const int colour = type >= 11 && type <= 17 ? type - 10 : type;
    const std::string art = colour >= 1 && colour <= 7
                                ? "art/effects/gem_explosion_" + std::to_string(colour) + ".png"
                                : "art/effects/gem_explosion.png";
    scene::Node* n = picture(w, p, "m_destr", art, {},
                             {.layer = kEffectLayer, .fallback = kCellSide, .cols = 5, .rows = 2});
    n->addComponent<destrScript>();
    return n;
  });

  world.registerTemplate(std::string(kDigitLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = look(w, p, "m_digit", "art/gems/bomb_glow.png", kDigitOrder);
    n->addComponent<digit>();
    return n;
  });

  for (size_t i = 0; i < kBackLookLinks.size(); ++i)
    registerLook(world, kBackLookLinks[i], "BackObject",
                 "art/bricks/brick_" + std::to_string(i) + ".png", kBackOrder);
}

}  // namespace prefabs
