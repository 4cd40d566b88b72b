#pragma once

// What the preference store serves the game from: every value, and the writes not yet in the
// file. While the file cannot be written, writes stay held here and every save tries the file
// again with all of them. Internal to the store.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scene/storage/PrefsSession.h"

namespace scene::prefs {

class HeldValues {
 public:
  // A key of the other type reads as missing.
  std::int32_t getInt(std::string_view key, std::int32_t fallback) const;
  std::string getString(std::string_view key, std::string_view fallback) const;
  bool hasKey(std::string_view key) const { return values_.contains(key); }

  // Sets (or, with nullopt, deletes) a value and holds the write for the file.
  void hold(std::string_view key, Write value);
  // Drops every value; the file's go first at the next save.
  void holdClearAll();

  // The values as read from the file, replacing these; nothing is held then.
  Values& values() { return values_; }

  bool pending() const { return !writes_.empty() || clearAll_; }
  // Changes held, for the log: each write, and the clearing as one.
  std::size_t count() const { return writes_.size() + (clearAll_ ? 1 : 0); }
  const Writes& writes() const { return writes_; }
  bool clearsAll() const { return clearAll_; }
  // The held writes reached the file.
  void saved();

 private:
  Values values_;  // every value as the game sees it
  // Writes not yet in the file, in key order; `clearAll_` goes first.
  Writes writes_;
  bool clearAll_ = false;
};

}  // namespace scene::prefs
