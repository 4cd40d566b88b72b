#pragma once

#include "scene/core/Component.h"

// The controller keeps a template and an instance slot for it; it has no behaviour of its own.
class AdS : public scene::Component {};
