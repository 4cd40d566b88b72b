#pragma once

#include "scene/core/Component.h"

// For scene animations that end by calling "Dispose": destroys its object.
class RemoveScript : public scene::Component {
 public:
  void Dispose();
  const scene::HandlerTable* handlers() const override;
};
