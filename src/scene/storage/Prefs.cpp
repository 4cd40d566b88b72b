#include "scene/storage/Prefs.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "scene/storage/Files.h"
#include "scene/storage/PrefsAside.h"
#include "scene/storage/PrefsFault.h"
#include "scene/storage/PrefsHeld.h"
#include "scene/storage/PrefsSession.h"
#include "scene/system/Log.h"

namespace scene {

// ---- MemoryPreferences ----

std::int32_t MemoryPreferences::getInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

void MemoryPreferences::setInt(std::string_view key, std::int32_t value) {
  values_.insert_or_assign(std::string(key), value);
}

std::string MemoryPreferences::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void MemoryPreferences::setString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

bool MemoryPreferences::hasKey(std::string_view key) const {
  return values_.contains(key);
}

void MemoryPreferences::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferences::deleteAll() {
  values_.clear();
}

// ---- SqlitePreferences ----
//
// The store's own rules: what is tried at open, when a file is set aside, when saves are tried
// again, and what the player is told. The SQLite calls are in PrefsSession.cpp, the reading of
// a failure in PrefsFault.cpp, the values and held writes in PrefsHeld.cpp, the set-aside
// copies in PrefsAside.cpp.

namespace {
namespace fs = std::filesystem;
}  // namespace

using prefs::Connection;
using prefs::Fault;

struct SqlitePreferences::Impl {
  explicit Impl(std::string file)
      : path(std::move(file)), folder(fs::path(path).parent_path().string()), session(path) {}

  std::string path;
  std::string folder;
  std::string movedAside;
  std::vector<std::string> intactAside;

  prefs::Session session;  // the writing connection; closed while saves fail
  prefs::HeldValues held;
  int batchDepth = 0;

  Fault fault = Fault::None;
  // The file exists but could not be read at open: the game's values were not built on it, so
  // writing them would replace saved progress.
  bool unread = false;
  bool told = false;  // the player has a notice for the current fault
  std::vector<std::string> noticeParts;
  bool noticeIsTrouble = false;
  std::vector<std::string> reportedAside;  // intact copies the player was told of earlier
  std::vector<std::string> toRecord;       // intact copies told of in the pending notice

  ~Impl() {
    if (held.pending()) {
      if (!flush()) {
        Log::error("prefs: changes not saved to ", path, ": ", held.count());
      }
    }
  }

  Fault classify(const Connection& conn) const {
    return prefs::classify(conn.code(), conn.sysErrno(), path, folder);
  }

  // Opens the file for writing and checks it; on failure nothing stays open and the session
  // says why.
  bool openWriter(std::string& why) {
    if (!folder.empty()) createFolder(folder);
    prefs::repairSideFiles(path);
    return session.open(why);
  }

  void addTroubleNotice() {
    told = true;
    noticeIsTrouble = true;
    noticeParts.push_back(prefs::troubleNotice(fault, path, unread));
  }

  void troubleAtOpen(Fault why, const std::string& detail, bool couldNotRead) {
    fault = why;
    unread = couldNotRead;
    if (unread) {
      Log::error("prefs: cannot read ", path, " (", detail,
                 "); it is left as it is, and settings are kept in memory for this run only");
    } else {
      Log::error("prefs: cannot save to ", path, " (", detail,
                 "); settings are kept in memory for this run and saving is tried again at "
                 "each save");
    }
    addTroubleNotice();
  }

  void start() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (openOnce(attempt > 0)) break;
    }
    findIntactAside();
  }

  // One try at opening the store. False when it was damaged and has been moved aside, so that a
  // fresh one is tried.
  bool openOnce(bool retried) {
    const bool existed = fileExists(path);
    std::string why;
    if (openWriter(why)) {
      if (prefs::readAll(session.connection(), held.values(), reportedAside)) return true;
      why = "reading: " + session.connection().message();
      session.close();
    }
    const Fault found = classify(session.connection());
    if (found != Fault::Damaged && openedWithoutWriting(found, existed, why)) return true;
    return setAside(retried, why);
  }

  // Trouble other than damage: the values are read without writing when the file can be read.
  // False when reading finds the file damaged after all; `why` then says so.
  bool openedWithoutWriting(Fault found, bool existed, std::string& why) {
    if (!existed) {
      troubleAtOpen(found, why, false);  // nothing saved yet, nothing to lose
      return true;
    }
    Connection reader;
    std::string readWhy;
    if (prefs::openToRead(reader, path, found == Fault::Busy, readWhy) &&
        prefs::readAll(reader, held.values(), reportedAside)) {
      troubleAtOpen(found, why, false);
      return true;
    }
    if (classify(reader) != Fault::Damaged) {
      held.values().clear();
      troubleAtOpen(found, why, true);
      return true;
    }
    why = readWhy;
    return false;
  }

  // A damaged store is moved aside for a fresh one, once. True when there is no more to try.
  bool setAside(bool retried, const std::string& why) {
    Log::error("prefs: ", path, " is damaged (", why, ")");
    std::string target = retried ? std::string() : prefs::moveAside(path);
    if (target.empty()) {
      troubleAtOpen(Fault::Damaged, why, true);
      return true;
    }
    movedAside = std::move(target);
    Log::error("prefs: the old store was moved to ", movedAside, "; starting a fresh one");
    noticeParts.push_back(
        "Your saved progress was damaged and could not be read. The damaged "
        "file was kept as " +
        movedAside + "; the game starts with fresh progress.");
    return false;
  }

  // Copies moved aside earlier (by this store, or by older versions that also moved healthy
  // stores) are reported while they pass their check, so none is silently forgotten.
  void findIntactAside() {
    for (const std::string& copy : prefs::asideCopies(path, folder)) {
      if (copy == movedAside) continue;
      const std::string name = fs::path(copy).filename().string();
      if (std::find(reportedAside.begin(), reportedAside.end(), name) != reportedAside.end()) {
        Log::info("prefs: an earlier save set aside is at ", copy);
        intactAside.push_back(copy);
        continue;
      }
      const std::size_t kept = prefs::intactValues(copy);
      if (kept == 0) continue;
      Log::warn("prefs: ", copy, " was set aside earlier but is intact and holds ", kept,
                " values");
      intactAside.push_back(copy);
      toRecord.push_back(name);
      noticeParts.push_back("An earlier save was set aside as " + copy +
                            " and is intact. To go back to it, close the game and put it in "
                            "place of " +
                            path + ".");
    }
  }

  // Saves what is held; reopens the file first when an earlier save failed.
  bool flush() {
    if (!held.pending()) return true;
    if (unread) return false;
    std::string why;
    if (!session.isOpen()) {
      if (!openWriter(why)) {
        failed(why);
        return false;
      }
    }
    if (!session.writeAll(held.writes(), held.clearsAll())) {
      why = session.connection().message();
      const Fault found = classify(session.connection());
      if (found == Fault::Busy) {
        // The store is fine, only taken: keep the connection and try again at the next save.
        session.rollbackIfOpen();
      } else {
        session.close();  // rolls back what the failed transaction wrote; the next save reopens
      }
      failed(why, found);
      return false;
    }
    if (fault != Fault::None) {
      Log::info("prefs: saving to ", path, " works again; held changes saved: ", held.count());
      fault = Fault::None;
      told = false;
    }
    held.saved();
    if (onCommitted()) onCommitted()();
    return true;
  }

  static std::function<void()>& onCommitted() {
    static std::function<void()> hook;
    return hook;
  }
  // The store open now, for the host's word on it.
  static Impl*& live() {
    static Impl* impl = nullptr;
    return impl;
  }

  void failed(const std::string& why, std::optional<Fault> found = std::nullopt) {
    fault = found ? *found : classify(session.connection());
    Log::error(
        "prefs: saving to ", path, " failed (", why,
        "); tried again at the next save, changes kept in memory until then: ", held.count());
    if (!told) addTroubleNotice();
  }

  void recordTold() {
    if (toRecord.empty() || !session.isOpen() || fault != Fault::None) return;
    if (!session.noteReported(toRecord)) {
      // Told again at the next start; nothing else depends on it.
      Log::warn("prefs: could not note that set-aside copies were reported: ",
                session.connection().message());
      session.close();
      return;
    }
    toRecord.clear();
  }

  void hold(std::string_view key, prefs::Write value) {
    held.hold(key, std::move(value));
    if (batchDepth == 0) flush();
  }
};

SqlitePreferences::SqlitePreferences(std::string path)
    : impl_(std::make_unique<Impl>(std::move(path))) {
  impl_->start();
  Impl::live() = impl_.get();
}

SqlitePreferences::~SqlitePreferences() {
  if (Impl::live() == impl_.get()) Impl::live() = nullptr;
}

void SqlitePreferences::setOnCommitted(std::function<void()> hook) {
  Impl::onCommitted() = std::move(hook);
}

void SqlitePreferences::hostRefused(const std::string& why) {
  Impl* impl = Impl::live();
  if (!impl) return;
  Log::error("prefs: ", impl->path, " saved but not kept (", why, "); play goes on from memory");
  if (impl->told) return;
  impl->fault = Fault::HostRefused;
  impl->addTroubleNotice();
}

bool SqlitePreferences::persistent() const {
  return impl_->fault == Fault::None && !impl_->unread;
}

std::string SqlitePreferences::problem() const {
  return prefs::reasonText(impl_->fault);
}

const std::string& SqlitePreferences::movedAsidePath() const {
  return impl_->movedAside;
}

const std::vector<std::string>& SqlitePreferences::intactAsideCopies() const {
  return impl_->intactAside;
}

std::int32_t SqlitePreferences::getInt(std::string_view key, std::int32_t fallback) const {
  return impl_->held.getInt(key, fallback);
}

void SqlitePreferences::setInt(std::string_view key, std::int32_t value) {
  impl_->hold(key, value);
}

std::string SqlitePreferences::getString(std::string_view key, std::string_view fallback) const {
  return impl_->held.getString(key, fallback);
}

void SqlitePreferences::setString(std::string_view key, std::string_view value) {
  impl_->hold(key, std::string(value));
}

bool SqlitePreferences::hasKey(std::string_view key) const {
  return impl_->held.hasKey(key);
}

void SqlitePreferences::deleteKey(std::string_view key) {
  impl_->hold(key, std::nullopt);
}

void SqlitePreferences::deleteAll() {
  impl_->held.holdClearAll();
  if (impl_->batchDepth == 0) impl_->flush();
}

std::optional<StoreNotice> SqlitePreferences::takeNotice() {
  if (impl_->noticeParts.empty()) return std::nullopt;
  StoreNotice notice;
  notice.title = impl_->noticeIsTrouble ? "Progress not saved" : "Saved progress";
  for (const std::string& part : impl_->noticeParts) {
    if (!notice.text.empty()) notice.text += ' ';
    notice.text += part;
  }
  impl_->noticeParts.clear();
  impl_->noticeIsTrouble = false;
  impl_->recordTold();
  return notice;
}

void SqlitePreferences::beginBatch() {
  ++impl_->batchDepth;
}

void SqlitePreferences::endBatch() {
  if (impl_->batchDepth > 0 && --impl_->batchDepth == 0) impl_->flush();
}

}  // namespace scene
