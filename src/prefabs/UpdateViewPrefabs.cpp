#include "prefabs/UpdateViewPrefabs.h"

#include <string>

#include "platform/UHttp.h"
#include "prefabs/Layout.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "shell/Loading.h"
#include "shell/UpdateView.h"

namespace prefabs {

namespace {

const char* const kSpinnerArt = "art/board/loading.png";
// Over the pages and their windows: the spinner turns above whatever page is shown.
constexpr int kSpinnerOrder = 50;

scene::Node* buildSpinner(scene::World& w, scene::Node& parent) {
  scene::Node* n = w.createNode("Loading", &parent);
  auto* loading = n->addComponent<Loading>();
  // The script sits on the plain parent node and is handed the picture as a separate child, so the
  // picture can change without moving the node that owns it.
  loading->Load_mc =
      picture(w, *n, "Load_mc", kSpinnerArt, {},
              {.layer = kWinLayer, .order = kSpinnerOrder, .fallback = {0.64f, 0.64f}});
  return n;
}

scene::Node* buildLoader(scene::World& w, scene::Node& parent) {
  scene::Node* n = w.createNode("Http", &parent);
  n->addComponent<UHttp>();
  return n;
}

scene::Node* buildUpdateView(scene::World& w, scene::Node& parent) {
  scene::Node* n = w.createNode("UpdateView", &parent);
  auto* view = n->addComponent<UpdateView>();
  view->Loading_Link = std::string(kUpdateLoadingLink);
  view->UHttp_link = std::string(kUpdateHttpLink);
  return n;
}

}  // namespace

void registerUpdateViewPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kUpdateLoadingLink), buildSpinner);
  world.registerTemplate(std::string(kUpdateHttpLink), buildLoader);
  world.registerTemplate(std::string(kUpdateViewLink), buildUpdateView);
}

}  // namespace prefabs
