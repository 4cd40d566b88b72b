#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/core/Easing.h"
#include "scene/core/Math.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

namespace scene {

class Node;
class World;

// A named handler to call on a target when a tween starts or ends.
struct TweenCallback {
  ObjectRef target;
  std::string handler;
  ParamsPtr params;
  bool set() const { return !handler.empty(); }
};

struct TweenOptions {
  float time = 1.0f;
  // For paths: when > 0, time = path length / speed.
  float speed = 0.0f;
  float delay = 0.0f;
  // An easing curve by name; empty means easeOutExpo.
  std::string ease;
  // Move in the parent's space rather than in world space.
  bool local = false;
  TweenCallback onStart;
  TweenCallback onComplete;
};

using TweenId = uint64_t;

// Value animation of nodes. A tween lives on its node and dies with it; a second tween of the
// same kind on the same node replaces the first.
class Tweens {
 public:
  explicit Tweens(World& world) : world_(world) {}

  TweenId moveTo(Node& node, Vec3 target, TweenOptions o = {});
  TweenId moveFrom(Node& node, Vec3 from, TweenOptions o = {});
  TweenId moveXTo(Node& node, float x, TweenOptions o = {});
  TweenId moveXFrom(Node& node, float x, TweenOptions o = {});
  TweenId moveYTo(Node& node, float y, TweenOptions o = {});
  TweenId moveYFrom(Node& node, float y, TweenOptions o = {});
  TweenId scaleTo(Node& node, Vec3 target, TweenOptions o = {});
  TweenId scaleFrom(Node& node, Vec3 from, TweenOptions o = {});
  // Along the points in order, starting from the first.
  TweenId movePath(Node& node, std::vector<Vec3> path, TweenOptions o = {});
  // Random offsets up to amount on each axis, fading out; ends where it started.
  TweenId shakePosition(Node& node, Vec3 amount, TweenOptions o = {});
  TweenId shakeScale(Node& node, Vec3 amount, TweenOptions o = {});

  void stop(TweenId id);
  void stopAll(const Node& node);
  bool isTweening(const Node& node) const;
  size_t count() const;

  // Advances every tween to the frame time; called once per frame by the world.
  void update(double now);

 private:
  enum class Kind { Move, MoveX, MoveY, Scale, Path, ShakePosition, ShakeScale };
  struct Tween {
    TweenId id = 0;
    Kind kind = Kind::Move;
    Ref<Node> node;
    TweenOptions opt;
    EaseFn ease = nullptr;
    double created = 0;
    bool begun = false;
    bool from = false;
    bool finished = false;
    Vec3 start{}, end{};
    std::vector<Vec3> path;
    std::vector<float> pathLengths;
  };
  TweenId add(Node& node, Kind kind, Vec3 value, TweenOptions o, bool from);
  void begin(Tween& t, Node& n);
  void apply(Tween& t, Node& n, float progress);
  Vec3 current(const Tween& t, const Node& n) const;
  void set(const Tween& t, Node& n, Vec3 v) const;
  void callBack(const TweenCallback& cb);

  World& world_;
  std::vector<Tween> tweens_;
  TweenId next_ = 1;
};

}  // namespace scene
