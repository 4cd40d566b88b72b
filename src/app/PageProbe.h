#pragma once

#include <string>

namespace scene {
class World;
}

// What the browser tests read of a running game through the page, as one JSON object: the
// game's screen size, the frames it has run, whether a level is shown and at rest, its number and
// score, and one swap the board allows (from and to, in screen pixels; null when none), and level
// 1's best score as saved.
std::string pageProbe(scene::World& world);
