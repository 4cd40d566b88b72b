#include "board/RemoveExplision.h"

#include "scene/core/Node.h"
#include "scene/core/Routine.h"
#include "scene/core/World.h"

namespace {

// The routine belongs to the component, so it is cancelled if the object goes sooner.
scene::Routine removeLater(scene::Node* n) {
  co_await scene::WaitSeconds{RemoveExplision::kLifetime};
  n->destroy();
}

}  // namespace

void RemoveExplision::start() {
  world().routines().start(*this, removeLater(&node()));
}
