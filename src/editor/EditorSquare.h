#pragma once

#include "display/KeyFocus.h"
#include "scene/core/Component.h"
#include "scene/core/Object.h"

class EditorPage;

// One square of the editor's field: a press there starts a stroke, a drag paints the squares
// it passes over, the release ends it; a secondary press clears it.
class EditorSquare : public scene::Component, public SecondaryPress {
 public:
  scene::Ref<EditorPage> page;
  int square = -1;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
  void onSecondaryPress() override;
};
