#include "prefabs/EffectPrefabs.h"

#include <string>

#include "effects/ChangeTweenNum.h"
#include "effects/MovieAnim.h"
#include "effects/PopScore_style.h"
#include "effects/SaleTweenNum.h"
#include "prefabs/Layout.h"
#include "prefabs/TextPrefabs.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "text/GameScoreScript.h"

namespace prefabs {

namespace {

void registerSheet(scene::World& world, std::string_view name, std::string texture) {
  // The builder is stored and runs later, so it holds its own copy of texture. The sheet's grid is
  // looked up at each instantiation.
  world.registerTemplate(std::string(name), [texture](scene::World& w, scene::Node& parent) {
    // One cell on screen, of as many as the manifest gives the sheet.
    const ArtSize s = artSize(texture);
    scene::Node* n = picture(w, parent, "MovieAnim_obj", texture, {},
                             {.fallback = {1, 1}, .cols = s.cols, .rows = s.rows});
    auto* m = n->addComponent<MovieAnim>();
    // init takes rows before columns. Both come from the same s as the picture's cell, so the
    // frames stepped through match the one shown.
    m->init(s.rows, s.cols, false, false);
    return n;
  });
}

}  // namespace

void registerEffectPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kChangeTweenNumLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("ChangeTweenNum_obj", &p);
    n->addComponent<ChangeTweenNum>();
    return n;
  });
  world.registerTemplate(std::string(kSaleTweenNumLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("SaleTweenNum_obj", &p);
    n->addComponent<SaleTweenNum>();
    return n;
  });

  world.registerTemplate(std::string(kPopScoreLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("PopScore_obj", &p);
    auto* pop = n->addComponent<PopScore_style>();
    NumberDisplayLook look;
    look.wei = 5;
    look.sale = 0.7f;
    look.numWidth = 0.2f;
    look.effect.clear();
    // The digits are built under the pop-up's own node, so they move and go away with it.
    pop->Txt = makeNumberDisplay(w, *n, look, "Txt");
    return n;
  });

  registerSheet(world, kLaserHLink, "art/effects/laser_h.png");
  registerSheet(world, kLaserVLink, "art/effects/laser_v.png");
  registerSheet(world, kGemExplosionLink, "art/effects/gem_explosion.png");
  registerSheet(world, kBombBlastLink, "art/effects/bomb_blast.png");
}

}  // namespace prefabs
