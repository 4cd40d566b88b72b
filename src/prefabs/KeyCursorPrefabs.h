#pragma once

#include <string_view>

namespace scene {
class Node;
class World;
}  // namespace scene

// The keyboard and controller cursor: four corner brackets around whatever the keys are on (a
// square of the board, a level on the map, a button). Its own look, apart from the gems'
// selection ring and the hint; drawn on the overlay layer, without a hit area, so a pointer
// press never lands on it.
namespace prefabs {

inline constexpr std::string_view kKeyCursorLink = "KeyCursor_link";
inline constexpr std::string_view kKeyCursorObject = "KeyCursor_obj";
// How far the brackets stand outside the framed rectangle (engine units).
inline constexpr float kKeyCursorMargin = 0.05f;

// Registers the template (the overlay layer comes with the desktop overlays).
void registerKeyCursor(scene::World& world);

// Fits a cursor made from the template around a rectangle of `width` x `height` engine units
// centred on the cursor's node.
void setKeyCursorSize(scene::Node& cursor, float width, float height);

}  // namespace prefabs
