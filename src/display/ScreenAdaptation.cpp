#include "display/ScreenAdaptation.h"

#include "display/CoordinateSystem.h"
#include "scene/core/Camera.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void ScreenAdaptation::Adaptation() {
  scene::Camera* camera = node().getComponent<scene::Camera>();
  if (!camera) camera = world().mainCamera();
  if (!camera) {
    scene::Log::error("ScreenAdaptation: no camera");
    return;
  }
  const scene::ScreenSize screen = world().screenSize();
  const float designAspect = width / height;
  const float screenAspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
  if (designAspect >= screenAspect) {
    camera->setAspect(designAspect);
    return;
  }
  // A 640 × 960 screen gives clipH 720, so the orthographic size is 3.6 and clip_height is 0.4.
  const float clipH = screenAspect > maxRatio ? width / maxRatio
                                              : width * static_cast<float>(screen.height) /
                                                    static_cast<float>(screen.width);
  camera->setOrthographicSize(clipH / 100 * 0.5f);
  camera->setAspect(width / clipH);
  clip_height = (height - clipH) * 0.5f / 100;
  CoordinateSystem::Reinit(width, clipH);
  scene::Node& camNode = camera->node();
  scene::Vec3 p = camNode.position();
  // Raising the camera keeps the design's top edge in view and cuts the bottom.
  p.y += clip_height;
  camNode.setPosition(p);
}
