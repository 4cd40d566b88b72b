#pragma once

#include <string>

#include "scene/core/Component.h"
#include "scene/core/Params.h"

namespace scene {
class Node;
}

// A display object: a component with a position, rotation, alpha and scale in design
// coordinates and at most one named per-frame handler.
class BaseSprite : public scene::Component {
 public:
  BaseSprite() = default;

  // Fields, public: callers install handlers by writing them directly.
  float _alpha = 1;
  bool Runing = false;
  float LastTime = 0;
  float DalayTime = 0.018f;
  std::string UpdateHandle;
  scene::ParamsPtr UpdatePara;
  bool PauseRuning = false;
  float _x = 0, _y = 0;
  float _rotation = 0;

  // Properties.
  float x() const { return _x; }
  void setX(float v);
  float y() const { return _y; }
  void setY(float v);
  float rotation() const { return _rotation; }
  void setRotation(float v);
  float alpha() const { return _alpha; }
  void setAlpha(float v);
  bool visible() const { return _alpha > 0; }
  void setVisible(bool v);
  float scale() const;
  void setScale(float v);

  void SetFlashPostion(float x, float y);
  // Centred units (engine units × 100).
  void SetPostion(float x, float y);
  void SetLocalPostion(float x, float y);
  void SetFlashRotation();
  // Sets every material of target's subtree to white with alpha a.
  static void alphaTo(scene::Node& target, float a);

  void onEnterFrame(std::string handler, scene::ParamsPtr para = nullptr);
  void RemoveEnterFrame();
  bool isRunning() const { return Runing; }
  void Dispose();

  void update() override;
  // The handler's next call: at once when the first tick is still to record the clock.
  double nextWake() const override;
  void DoEnterEvent();

 protected:
  // A Sprite keeps its world z when placed; a BaseSprite goes to z 0.
  bool keepZ_ = false;
};
