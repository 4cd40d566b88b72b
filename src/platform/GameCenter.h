#pragma once

#include "scene/Component.h"

// Stands for the iOS game service; the iOS bridge makes one as its child and only checks that
// it is there.
class GameCenter : public scene::Component {};
