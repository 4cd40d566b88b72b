#include "scene/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace scene {
namespace {
float linearEase(float start, float end, float value) {
  return start + (end - start) * std::clamp(value, 0.0f, 1.0f);
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
}  // namespace

TweenId Tweens::add(Node& node, Kind kind, Vec3 value, TweenOptions o, bool from) {
  Tween t;
  t.id = next_++;
  t.kind = kind;
  t.node = &node;
  t.from = from;
  t.end = value;
  t.created = world_.time();
  t.ease = world_.ease(o.ease);
  if (!t.ease) {
    if (!o.ease.empty()) Log::warn("unknown easing '", o.ease, "', using linear");
    t.ease = linearEase;
  }
  t.opt = std::move(o);
  tweens_.push_back(std::move(t));
  return tweens_.back().id;
}

TweenId Tweens::moveTo(Node& n, Vec3 v, TweenOptions o) {
  return add(n, Kind::Move, v, std::move(o), false);
}
TweenId Tweens::moveFrom(Node& n, Vec3 v, TweenOptions o) {
  return add(n, Kind::Move, v, std::move(o), true);
}
TweenId Tweens::moveXTo(Node& n, float x, TweenOptions o) {
  return add(n, Kind::MoveX, {x, 0, 0}, std::move(o), false);
}
TweenId Tweens::moveXFrom(Node& n, float x, TweenOptions o) {
  return add(n, Kind::MoveX, {x, 0, 0}, std::move(o), true);
}
TweenId Tweens::moveYTo(Node& n, float y, TweenOptions o) {
  return add(n, Kind::MoveY, {0, y, 0}, std::move(o), false);
}
TweenId Tweens::moveYFrom(Node& n, float y, TweenOptions o) {
  return add(n, Kind::MoveY, {0, y, 0}, std::move(o), true);
}
TweenId Tweens::scaleTo(Node& n, Vec3 v, TweenOptions o) {
  return add(n, Kind::Scale, v, std::move(o), false);
}
TweenId Tweens::scaleFrom(Node& n, Vec3 v, TweenOptions o) {
  return add(n, Kind::Scale, v, std::move(o), true);
}
TweenId Tweens::shakePosition(Node& n, Vec3 amount, TweenOptions o) {
  return add(n, Kind::ShakePosition, amount, std::move(o), false);
}
TweenId Tweens::shakeScale(Node& n, Vec3 amount, TweenOptions o) {
  return add(n, Kind::ShakeScale, amount, std::move(o), false);
}

TweenId Tweens::movePath(Node& n, std::vector<Vec3> path, TweenOptions o) {
  if (path.empty()) {
    Log::warn("movePath on '", n.name(), "' with an empty path ignored");
    return 0;
  }
  std::vector<float> lengths{0};
  for (size_t i = 1; i < path.size(); ++i)
    lengths.push_back(lengths.back() + (path[i] - path[i - 1]).length());
  if (o.speed > 0) o.time = lengths.back() / o.speed;
  const TweenId id = add(n, Kind::Path, path.back(), std::move(o), false);
  tweens_.back().path = std::move(path);
  tweens_.back().pathLengths = std::move(lengths);
  return id;
}

void Tweens::stop(TweenId id) {
  for (Tween& t : tweens_)
    if (t.id == id) t.finished = true;
}

void Tweens::stopAll(const Node& node) {
  for (Tween& t : tweens_)
    if (t.node.get() == &node) t.finished = true;
}

bool Tweens::isTweening(const Node& node) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return !t.finished && t.node.get() == &node; });
}

size_t Tweens::count() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.finished; }));
}

Vec3 Tweens::current(const Tween& t, const Node& n) const {
  switch (t.kind) {
    case Kind::Scale:
    case Kind::ShakeScale:
      return n.localScale();
    default:
      return t.opt.local ? n.localPosition() : n.position();
  }
}

void Tweens::set(const Tween& t, Node& n, Vec3 v) const {
  switch (t.kind) {
    case Kind::Scale:
    case Kind::ShakeScale:
      n.setLocalScale(v);
      return;
    default:
      if (t.opt.local)
        n.setLocalPosition(v);
      else
        n.setPosition(v);
  }
}

void Tweens::begin(Tween& t, Node& n) {
  t.begun = true;
  // A newer tween takes over the same property of the same node.
  const auto conflicts = [&](Kind other) {
    auto positional = [](Kind k) { return k == Kind::Move || k == Kind::Path; };
    if (t.kind == other) return true;
    if (positional(t.kind))
      return other == Kind::Move || other == Kind::MoveX || other == Kind::MoveY ||
             other == Kind::Path;
    if (t.kind == Kind::MoveX || t.kind == Kind::MoveY) return positional(other);
    return false;
  };
  for (Tween& o : tweens_)
    if (&o != &t && o.begun && !o.finished && o.node.get() == &n && conflicts(o.kind))
      o.finished = true;

  Vec3 cur = current(t, n);
  Vec3 target = t.end;
  switch (t.kind) {
    case Kind::MoveX:
      target = {t.end.x, cur.y, cur.z};
      break;
    case Kind::MoveY:
      target = {cur.x, t.end.y, cur.z};
      break;
    case Kind::Path:
      cur = t.path.front();
      break;
    default:
      break;
  }
  if (t.kind == Kind::ShakePosition || t.kind == Kind::ShakeScale) {
    t.start = cur;
    return;
  }
  if (t.from) {
    t.start = target;
    t.end = cur;
  } else {
    t.start = cur;
    t.end = target;
  }
  if (t.from || t.kind == Kind::Path) set(t, n, t.start);
}

void Tweens::apply(Tween& t, Node& n, float p) {
  // Some curves stop just short of 1 (easeOutExpo); the last frame lands exactly.
  if (p >= 1 && t.kind != Kind::ShakePosition && t.kind != Kind::ShakeScale) {
    Vec3 v = t.kind == Kind::Path ? t.path.back() : t.end;
    if (t.kind == Kind::MoveX || t.kind == Kind::MoveY) {
      Vec3 cur = current(t, n);
      (t.kind == Kind::MoveX ? cur.x : cur.y) = t.kind == Kind::MoveX ? t.end.x : t.end.y;
      v = cur;
    }
    set(t, n, v);
    return;
  }
  switch (t.kind) {
    case Kind::ShakePosition:
    case Kind::ShakeScale: {
      if (p >= 1) {
        set(t, n, t.start);
        return;
      }
      const float fade = 1 - p;
      Random& r = world_.random();
      const Vec3 off{r.range(-t.end.x, t.end.x) * fade, r.range(-t.end.y, t.end.y) * fade,
                     r.range(-t.end.z, t.end.z) * fade};
      set(t, n, t.start + off);
      return;
    }
    case Kind::Path: {
      const float total = t.pathLengths.back();
      const float along = t.ease(0, total, p);
      if (total <= 0 || t.path.size() == 1) {
        set(t, n, t.path.back());
        return;
      }
      size_t seg = 1;
      while (seg + 1 < t.path.size() && t.pathLengths[seg] < along) ++seg;
      const float segLen = t.pathLengths[seg] - t.pathLengths[seg - 1];
      const float f = segLen > 0 ? (along - t.pathLengths[seg - 1]) / segLen : 1.0f;
      set(t, n, lerp(t.path[seg - 1], t.path[seg], std::clamp(f, 0.0f, 1.0f)));
      return;
    }
    case Kind::MoveX: {
      // Only its own axis, so a concurrent y tween keeps its part.
      Vec3 v = current(t, n);
      v.x = t.ease(t.start.x, t.end.x, p);
      set(t, n, v);
      return;
    }
    case Kind::MoveY: {
      Vec3 v = current(t, n);
      v.y = t.ease(t.start.y, t.end.y, p);
      set(t, n, v);
      return;
    }
    default:
      set(t, n,
          {t.ease(t.start.x, t.end.x, p), t.ease(t.start.y, t.end.y, p),
           t.ease(t.start.z, t.end.z, p)});
  }
}

void Tweens::callBack(const TweenCallback& cb) {
  if (!cb.set()) return;
  Object* o = cb.target.get();
  if (!o || o->destroying()) {
    Log::debug("tween callback '", cb.handler, "' dropped: its target is gone");
    return;
  }
  o->ownerNode()->call(cb.handler, cb.params);
}

void Tweens::update(double now) {
  std::vector<TweenCallback> calls;
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (t.finished) continue;
    Node* node = t.node.get();
    if (!node || node->destroying()) {
      t.finished = true;
      continue;
    }
    // Frame times are sums of doubles and delays are floats: allow for rounding.
    constexpr double kSlack = 1e-6;
    const double elapsed =
        std::max(0.0, now - t.created - static_cast<double>(t.opt.delay) + kSlack);
    if (now - t.created - static_cast<double>(t.opt.delay) < -kSlack) continue;
    if (!t.begun) {
      begin(t, *node);
      if (t.opt.onStart.set()) calls.push_back(t.opt.onStart);
    }
    const double duration = static_cast<double>(t.opt.time);
    const float p = duration > kSlack && elapsed < duration
                        ? static_cast<float>((elapsed - kSlack) / duration)
                        : 1.0f;
    if (p >= 1) {
      apply(t, *node, 1.0f);
      t.finished = true;
      if (t.opt.onComplete.set()) calls.push_back(t.opt.onComplete);
    } else {
      apply(t, *node, p);
    }
  }
  std::erase_if(tweens_, [](const Tween& t) { return t.finished; });
  for (const TweenCallback& cb : calls) callBack(cb);
}

}  // namespace scene
