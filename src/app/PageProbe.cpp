#include "app/PageProbe.h"

#include <cstdio>

#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "scene/core/Camera.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "shell/GameControl.h"

namespace {

scene::Vec2 screenOf(const scene::World& world, float x, float y) {
  const scene::Camera* cam = world.mainCamera();
  if (!cam) return {0, 0};
  return cam->worldToScreen(
      {CoordinateSystem::FlashXToWorldX(x) / 100, CoordinateSystem::FlashYToWorldY(y) / 100, 0});
}

}  // namespace

std::string pageProbe(scene::World& world) {
  const scene::ScreenSize screen = world.screenSize();
  GameControl* control = GameControl::find(world);
  scene::Node* cur = control ? control->CurGameView.get() : nullptr;
  MainPage* page = cur ? cur->getComponent<MainPage>() : nullptr;
  char out[320];
  const auto frames = static_cast<unsigned long long>(world.frameCount());
  if (!page) {
    std::snprintf(out, sizeof out,
                  R"({"screen":[%d,%d],"frames":%llu,"board":false,"levelOneBest":%d})",
                  screen.width, screen.height, frames, GameData::getScoreOflevel(1));
    return out;
  }
  const auto& b = page->board;
  const bool atRest = page->GameField && !page->isRunning() && !b.m_paused && b.atRest();
  std::string move = "null";
  for (const Move& m : b.m_possible_moves) {
    if (!b.cellAt(m.SRC) || !b.cellAt(m.DEST)) continue;
    const auto a = b.getPointFromIndex(m.SRC);
    const auto d = b.getPointFromIndex(m.DEST);
    const scene::Vec2 from = screenOf(world, static_cast<float>(a.x), static_cast<float>(a.y));
    const scene::Vec2 to = screenOf(world, static_cast<float>(d.x), static_cast<float>(d.y));
    char text[96];
    std::snprintf(text, sizeof text, "[%.1f,%.1f,%.1f,%.1f]", static_cast<double>(from.x),
                  static_cast<double>(from.y), static_cast<double>(to.x),
                  static_cast<double>(to.y));
    move = text;
    break;
  }
  std::snprintf(out, sizeof out,
                R"({"screen":[%d,%d],"frames":%llu,"board":true,"atRest":%s,"level":%d,"score":%d,)"
                R"("move":%s,)"
                R"("levelOneBest":%d})",
                screen.width, screen.height, frames, atRest ? "true" : "false", page->level(),
                b.m_level_score, move.c_str(), GameData::getScoreOflevel(1));
  return out;
}
