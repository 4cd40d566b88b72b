#include "scene/core/Routine.h"

#include <algorithm>
#include <exception>

#include "scene/core/Component.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

namespace scene {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error("routine ended by an exception: ", e.what());
  } catch (...) {
    Log::error("routine ended by an exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) {
  World* w = h.promise().world;
  const double start = w ? w->time() : 0;
  const double wait = static_cast<double>(seconds);
  // A little slack: frame times are sums of doubles and waits are floats.
  h.promise().ready = [w, start, wait] { return !w || w->time() - start >= wait - 1e-6; };
  h.promise().wakeAt = start + wait - 1e-4;
}

double Routines::nextWake() const {
  double wake = Component::kNever;
  for (const Entry& e : entries_) {
    if (e.stopped || !e.handle) continue;
    wake = std::min(wake, e.handle.promise().wakeAt);
  }
  return wake;
}

Routines::~Routines() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineId Routines::start(Object& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (owner.destroying()) {
    h.destroy();
    return 0;
  }
  h.promise().world = &world_;
  const RoutineId id = next_++;
  entries_.push_back({id, ObjectRef(&owner), h, false, world_.frameCount(), true});
  h.resume();
  for (Entry& e : entries_) {
    if (e.id != id) continue;
    e.running = false;
    if (h.done()) e.stopped = true;
  }
  if (!updating_) sweep();
  return running(id) ? id : 0;
}

void Routines::stop(RoutineId id) {
  for (Entry& e : entries_)
    if (e.id == id) e.stopped = true;
  if (!updating_) sweep();
}

void Routines::stopAll(const Object& owner) {
  for (Entry& e : entries_)
    if (e.owner.get() == &owner) e.stopped = true;
  if (!updating_) sweep();
}

bool Routines::running(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const Entry& e) { return e.id == id && !e.stopped; });
}

void Routines::purgeDead() {
  for (Entry& e : entries_)
    if (!e.owner.live()) e.stopped = true;
  if (!updating_) sweep();
}

void Routines::sweep() {
  // A routine that is running right now is never destroyed here: it is only marked.
  for (Entry& e : entries_)
    if (e.stopped && e.handle && !e.running) {
      e.handle.destroy();
      e.handle = {};
    }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void Routines::update() {
  updating_ = true;
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    if (entries_[i].stopped || entries_[i].startFrame == world_.frameCount()) continue;
    if (!entries_[i].owner.live()) {
      entries_[i].stopped = true;
      continue;
    }
    Routine::Handle h = entries_[i].handle;
    auto& ready = h.promise().ready;
    if (ready && !ready()) continue;
    ready = nullptr;
    h.promise().wakeAt = 0;
    entries_[i].running = true;
    h.resume();
    entries_[i].running = false;
    if (h.done()) entries_[i].stopped = true;
  }
  updating_ = false;
  sweep();
}

}  // namespace scene
