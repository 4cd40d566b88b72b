#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scene/core/Coroutine.h"
#include "scene/core/Object.h"

namespace scene {

class World;

// A timed step sequence: a coroutine owned by a node or component, resumed once per frame
// while what it awaits is ready, destroyed when stopped or when its owner dies.
//
//   scene::Routine Blink(...) { co_await scene::WaitSeconds{0.5f}; ...; co_await
//   scene::NextFrame{}; }
class Routine {
 public:
  struct promise_type {
    World* world = nullptr;
    std::function<bool()> ready;  // empty: ready at the next resume
    // Frame-clock time before which `ready` cannot hold; 0: it may hold in any frame.
    double wakeAt = 0;
    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// Awaitables. Each resumes in a later frame, never in the frame it was awaited in.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Awaited only as a named object:
//   scene::WaitUntil done{[request] { return request->done(); }};
//   co_await done;
// GCC 12 destroys a capturing lambda built inside a co_await expression twice, so the
// members are lvalue-only and `co_await scene::WaitUntil{...}` does not compile.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() & noexcept { return false; }
  void await_suspend(Routine::Handle h) & {
    h.promise().ready = predicate;
    h.promise().wakeAt = 0;
  }
  void await_resume() & noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    h.promise().ready = nullptr;
    h.promise().wakeAt = 0;
  }
  void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

class Routines {
 public:
  explicit Routines(World& world) : world_(world) {}
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // Runs the routine at once up to its first wait. Returns 0 when it already finished.
  RoutineId start(Object& owner, Routine routine);
  void stop(RoutineId id);
  void stopAll(const Object& owner);
  bool running(RoutineId id) const;
  size_t count() const { return entries_.size(); }
  // The earliest frame-clock time at which a routine may go on (0: the next frame); kNever of
  // Component when none waits.
  double nextWake() const;

  // Resumes every routine whose wait is over; called once per frame by the world.
  void update();
  // Drops routines whose owner is gone or going.
  void purgeDead();

 private:
  struct Entry {
    RoutineId id;
    ObjectRef owner;
    Routine::Handle handle;
    bool stopped = false;
    uint64_t startFrame = 0;
    bool running = false;
  };
  void sweep();

  World& world_;
  std::vector<Entry> entries_;
  RoutineId next_ = 1;
  bool updating_ = false;
};

}  // namespace scene
