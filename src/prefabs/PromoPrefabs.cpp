#include "prefabs/PromoPrefabs.h"

#include <string>

#include "display/GameButton.h"
#include "platform/FlowAds.h"
#include "platform/UHttp.h"
#include "prefabs/GameScene.h"
#include "prefabs/Layout.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"

namespace prefabs {

namespace {

const char* const kFrameArt = "art/promo/icon_frame.png";
// The frame's hole, where the picture shows, in engine units.
constexpr float kPictureSide = 0.8f;
constexpr int kPictureOrder = 0;
constexpr int kFrameOrder = 1;

scene::Node* flowAds(scene::World& w, scene::Node& parent) {
  scene::Node* root = w.createNode("FlowAds", &parent);
  auto* ads = root->addComponent<FlowAds>();
  ads->UHttp_link = std::string(kFlowAdsHttpLink);

  // The picture; a plain plate until a picture is in.
  scene::Node* image = plate(w, *root, "Image", {}, {kPictureSide, kPictureSide},
                             {.layer = FlowAds::LAYER, .order = kPictureOrder});
  image->drawable()->setColor({0.16f, 0.1f, 0.3f, 1});
  ads->Image = image;

  // The frame over it takes the presses; it goes with the picture when that is hidden.
  ads->ImageButton = button(w, *image, "ImageButton", kFrameArt, {},
                            {.layer = FlowAds::LAYER, .order = kFrameOrder, .fallback = {1, 1}});
  // Without a store page to open, pressing it could do nothing: it never shows.
  if (!offeredLinks().store) root->setActive(false);
  return root;
}

}  // namespace

void registerPromoPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kFlowAdsLink), flowAds);
  world.registerTemplate(std::string(kFlowAdsHttpLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("FlowAdsHttp", &p);
    n->addComponent<UHttp>();
    return n;
  });
}

}  // namespace prefabs
