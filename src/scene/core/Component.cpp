#include "scene/core/Component.h"

#include "scene/core/Node.h"

namespace scene {

World& Component::world() const {
  return node_->world();
}

bool Component::destroying() const {
  return node_->destroying();
}

bool Component::call(std::string_view handler, const ParamsPtr& params) {
  return node_->call(handler, params) > 0;
}

}  // namespace scene
