#pragma once

#include <functional>
#include <string_view>

#include "scene/core/Clock.h"
#include "scene/core/World.h"

namespace scene {

// A world with no window under a fake clock, driven frame by frame the way a player meets it:
// press, drag and release at points of the design screen.
// The design screen the game lays out on, and how many design units make one engine unit.
struct DesignScreen {
  float width = 480;
  float height = 800;
  float unitsPerEngineUnit = 100;
};

class HeadlessWorld {
 public:
  explicit HeadlessWorld(ScreenSize screen = {480, 800}, DesignScreen design = DesignScreen());

  World& world() { return world_; }
  const World& world() const { return world_; }
  FakeClock& clock() { return clock_; }

  // Advances the clock by dt, then runs a frame; repeated `frames` times.
  void step(int frames = 1, double dt = 1.0 / 60.0);
  // What step() does once the clock has moved: by default a frame at the clock's time; a host's
  // own pacing (a frame loop that skips frames nothing is due in) may take over. Null restores
  // the default.
  void setFrameRunner(std::function<void()> run) { runner_ = std::move(run); }

  // Every HeadlessWorld made from now on checks the wake contract with `report`
  // (World::checkWakes); null: none does. The tests turn it on for all of theirs.
  static void checkWakesInEveryWorld(World::WakeFault report);
  // Steps until the clock has advanced by at least `seconds`.
  void run(double seconds, double dt = 1.0 / 60.0);

  Vec3 designToWorld(Vec2 design) const;
  Vec2 designToScreen(Vec2 design) const;
  void press(Vec2 design);
  void drag(Vec2 design);
  void release(Vec2 design);
  // Press, one frame, release, one frame.
  void tap(Vec2 design, double dt = 1.0 / 60.0);

  Node* find(std::string_view path) const { return world_.find(path); }
  Node* findDeep(std::string_view name) const { return world_.findDeep(name); }

 private:
  FakeClock clock_;
  World world_;
  DesignScreen design_;
  std::function<void()> runner_;
};

}  // namespace scene
