#include "prefabs/BoardEffectPrefabs.h"

#include <string>

#include "board/BombExplosion.h"
#include "board/FieldShaker.h"
#include "board/Laser.h"
#include "prefabs/EffectPrefabs.h"
#include "prefabs/Layout.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace prefabs {

namespace {

constexpr const char* kBlastArt = "art/effects/bomb_blast.png";

}  // namespace

void registerBoardEffectPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kLaserLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Laser_obj", &p);
    auto* laser = n->addComponent<Laser>();
    // These are link names, not nodes, so the two sheets must be registered by the time the laser
    // instantiates them.
    laser->Movie_link = {std::string(kLaserHLink), std::string(kLaserVLink)};
    return n;
  });

  world.registerTemplate(std::string(kBombExplosionLink), [](scene::World& w, scene::Node& p) {
    // One cell of the sheet on screen, first cell showing before the first step.
    scene::Node* n = picture(
        w, p, "BombExplosion_obj", kBlastArt, {},
        {.fallback = {1.74f, 1.74f}, .cols = BombExplosion::kSide, .rows = BombExplosion::kSide});
    // The offset counts cells from the sheet's bottom-left corner.
    n->drawable()->setTextureOffset({0, 0});
    n->addComponent<BombExplosion>();
    return n;
  });

  world.registerTemplate(std::string(kShakerLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Shaker_obj", &p);
    n->addComponent<FieldShaker>();
    return n;
  });
}

}  // namespace prefabs
