#include "editor/EditorSquare.h"

#include "editor/EditorPage.h"
#include "scene/core/Camera.h"
#include "scene/core/World.h"

void EditorSquare::onPointerDown() {
  if (EditorPage* p = page.get(); p && !p->destroying()) p->pressSquare(square);
}

void EditorSquare::onPointerDrag() {
  EditorPage* p = page.get();
  const scene::Camera* cam = world().mainCamera();
  if (!p || p->destroying() || !cam) return;
  p->dragTo(cam->screenToWorld(world().pointerPosition()));
}

void EditorSquare::onPointerUp() {
  if (EditorPage* p = page.get(); p && !p->destroying()) p->release();
}

void EditorSquare::onSecondaryPress() {
  if (EditorPage* p = page.get(); p && !p->destroying()) p->clearSquare(square);
}
