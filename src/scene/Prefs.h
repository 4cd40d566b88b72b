#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace scene {

// Integers and strings by key. A key holds one type at a time; reading it as the other type
// gives the default, as a missing key does.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
};

class MemoryPreferences : public PreferenceStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  std::string getString(std::string_view key, std::string_view fallback = {}) const override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

 private:
  std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> values_;
};

// One SQLite file, one connection, WAL with synchronous=FULL: every write is its own committed
// transaction, so process death leaves the old value or the new one. At open the file is
// integrity-checked; a store that fails is renamed aside ("<file>.corrupt-N", logged) and a
// fresh one is made. If even that fails, values live in memory for this run (logged).
class SqlitePreferences : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  // `path` is the database file, normally <data folder>/prefs.sqlite.
  explicit SqlitePreferences(std::string path);
  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  // False when the file could not be used and values are kept in memory only.
  bool persistent() const;
  // Where a broken store was moved at open; empty when none was.
  const std::string& movedAsidePath() const;

  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  std::string getString(std::string_view key, std::string_view fallback = {}) const override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scene
