#pragma once

#include "scene/core/Component.h"
#include "scene/core/Object.h"

class EditorPage;

// One square of the editor's field: a press there starts a stroke, a drag paints the squares
// it passes over, the release ends it.
class EditorSquare : public scene::Component {
 public:
  scene::Ref<EditorPage> page;
  int square = -1;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
};
