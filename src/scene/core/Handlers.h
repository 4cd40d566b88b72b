#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "scene/core/Params.h"

namespace scene {

class Component;

// One handler a component class lets others call by name.
struct HandlerEntry {
  using Fn = void (*)(Component&, const ParamsPtr&);
  std::string_view name;
  Fn fn = nullptr;
};

// The static name → member table of one component class, chained to its base class's table.
class HandlerTable {
 public:
  HandlerTable(const HandlerTable* base, std::initializer_list<HandlerEntry> entries)
      : base_(base), entries_(entries) {}

  HandlerEntry::Fn find(std::string_view name) const {
    for (const HandlerTable* t = this; t; t = t->base_)
      for (const HandlerEntry& e : t->entries_)
        if (e.name == name) return e.fn;
    return nullptr;
  }

  // Every name this table and its bases answer to.
  std::vector<std::string_view> names() const {
    std::vector<std::string_view> out;
    for (const HandlerTable* t = this; t; t = t->base_)
      for (const HandlerEntry& e : t->entries_) out.push_back(e.name);
    return out;
  }

 private:
  const HandlerTable* base_;
  std::vector<HandlerEntry> entries_;
};

namespace detail {
template <class M>
struct HandlerMember;
template <class C>
struct HandlerMember<void (C::*)()> {
  using Class = C;
  static constexpr bool kTakesParams = false;
};
template <class C>
struct HandlerMember<void (C::*)(const ParamsPtr&)> {
  using Class = C;
  static constexpr bool kTakesParams = true;
};
}  // namespace detail

// handler<&MyComponent::enterframe>("enterframe"): the member takes nothing or a table.
template <auto Member>
HandlerEntry handler(std::string_view name) {
  using Traits = detail::HandlerMember<decltype(Member)>;
  return {name, [](Component& c, const ParamsPtr& p) {
            auto& self = static_cast<typename Traits::Class&>(c);
            if constexpr (Traits::kTakesParams) {
              (self.*Member)(p);
            } else {
              (void)p;
              (self.*Member)();
            }
          }};
}

}  // namespace scene
