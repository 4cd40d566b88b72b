#include "scene/host/TestDriver.h"

#include "scene/core/Camera.h"

namespace scene {

namespace {
World::WakeFault& wakeCheck() {
  static World::WakeFault report;
  return report;
}
}  // namespace

HeadlessWorld::HeadlessWorld(ScreenSize screen, DesignScreen design) : design_(design) {
  world_.setScreenSize(screen);
  world_.checkWakes(wakeCheck());
}

void HeadlessWorld::checkWakesInEveryWorld(World::WakeFault report) {
  wakeCheck() = std::move(report);
}

void HeadlessWorld::step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) {
    clock_.advance(dt);
    if (runner_)
      runner_();
    else
      world_.runFrame(clock_.now());
  }
}

void HeadlessWorld::run(double seconds, double dt) {
  const double end = clock_.now() + seconds - 1e-9;
  while (clock_.now() < end) step(1, dt);
}

Vec3 HeadlessWorld::designToWorld(Vec2 d) const {
  return {(d.x - design_.width * 0.5f) / design_.unitsPerEngineUnit,
          (design_.height * 0.5f - d.y) / design_.unitsPerEngineUnit, 0};
}

Vec2 HeadlessWorld::designToScreen(Vec2 d) const {
  const Vec3 w = designToWorld(d);
  if (const Camera* cam = world_.mainCamera()) return cam->worldToScreen(w);
  const ScreenSize s = world_.screenSize();
  return {d.x / design_.width * static_cast<float>(s.width),
          d.y / design_.height * static_cast<float>(s.height)};
}

void HeadlessWorld::press(Vec2 d) {
  world_.pointerDown(designToScreen(d));
}
void HeadlessWorld::drag(Vec2 d) {
  world_.pointerMove(designToScreen(d));
}
void HeadlessWorld::release(Vec2 d) {
  world_.pointerUp(designToScreen(d));
}

void HeadlessWorld::tap(Vec2 d, double dt) {
  press(d);
  step(1, dt);
  release(d);
  step(1, dt);
}

}  // namespace scene
