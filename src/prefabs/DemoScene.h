#pragma once

namespace scene {
class World;
}

// A small scene for the desktop host until the game's pages exist: a background, a logo that
// fades, an explosion sheet cycling by texture offset, a turning gem and a button that plays a
// sound. It animates for a few seconds after start and after each click, then stands still.
inline constexpr const char* kDemoSceneTemplate = "DemoScene";

// Registers the demo's templates and sorting layers with the world.
void registerDemoScene(scene::World& world);
