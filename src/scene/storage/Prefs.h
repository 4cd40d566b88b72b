#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scene {

// What the player should be told about the store, in plain words.
struct StoreNotice {
  std::string title;
  std::string text;
};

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

  // The writes made while a batch lives are saved together when the outermost batch ends:
  // a crash leaves all of them or none. Reads inside a batch see its writes.
  class Batch {
   public:
    explicit Batch(PreferenceStore& store) : store_(&store) { store_->beginBatch(); }
    ~Batch() { end(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch now; later calls do nothing.
    void end() {
      if (store_ == nullptr) return;
      PreferenceStore* store = store_;
      store_ = nullptr;
      store->endBatch();
    }

   private:
    PreferenceStore* store_;
  };

  // A notice not yet handed out (why progress cannot be saved, where a set-aside save is),
  // given once; nullopt when there is nothing new.
  virtual std::optional<StoreNotice> takeNotice() { return std::nullopt; }

 protected:
  virtual void beginBatch() {}
  virtual void endBatch() {}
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

// One SQLite file, WAL with synchronous=FULL, one transaction per save (a write outside a batch,
// or a whole batch). Values are read at open and then served from memory.
//
// Only a store SQLite calls damaged (corrupt, not a database, failed integrity check) is renamed
// aside ("<file>.corrupt-N") and replaced. Any other trouble (full disk, I/O error, read-only
// file or folder, unusable folder, busy) moves nothing: writes are held in memory and every
// save tries the file again, writing all that is held. A file that exists but cannot be read
// is not written this run, since the game's values were not built on it.
class SqlitePreferences : public PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  // `path` is the database file, normally <data folder>/prefs.sqlite.
  explicit SqlitePreferences(std::string path);
  // A last try at writing what is held.
  ~SqlitePreferences() override;
  SqlitePreferences(const SqlitePreferences&) = delete;
  SqlitePreferences& operator=(const SqlitePreferences&) = delete;

  // True while saves reach the file.
  bool persistent() const;
  // Why saves do not reach the file, in plain words; empty while they do.
  std::string problem() const;
  // Where a damaged store was moved at this open; empty when none was.
  const std::string& movedAsidePath() const;
  // Copies set aside earlier that pass their integrity check and hold values, found at open.
  const std::vector<std::string>& intactAsideCopies() const;

  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  std::string getString(std::string_view key, std::string_view fallback = {}) const override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  std::optional<StoreNotice> takeNotice() override;

  // Called after every save that commits: the browser writes its data folder out then.
  static void setOnCommitted(std::function<void()> hook);
  // The host could not keep what the open store saved (the browser refused its storage): the
  // notice of a refused save, once, as the desktop gives it; play goes on from memory.
  static void hostRefused(const std::string& why);

 protected:
  void beginBatch() override;
  void endBatch() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scene
