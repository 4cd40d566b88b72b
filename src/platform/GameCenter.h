#pragma once

#include "scene/core/Component.h"

// Stands for the iOS game service; the iOS bridge makes one as its child and only checks that
// it is there.
class GameCenter : public scene::Component {};
