#include "ProgressStore.h"

#include <chrono>
#include <vector>

#include "FormFields.h"
#include "ServerLog.h"

namespace orbserver {
namespace {

// A progress request writes "last seen" at most this often, so that asking is a read.
constexpr std::int64_t kTouchEverySeconds = 60;

// Wall-clock time, since the value is stored and compared across processes and restarts.
std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Splits on '|' and keeps positions: "0|950|3" gives 0, 950, 3, and "5|" gives two pieces. Empty
// text gives none.
std::vector<std::int64_t> pieces(const std::string& text) {
  std::vector<std::int64_t> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    const auto v = parseCount(std::string_view(text).substr(start, end - start));
    // A piece that does not parse still takes its place, so the later levels do not shift.
    out.push_back(v ? *v : 0);
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

// Whether `sent` holds a piece above `kept` (ahead) and one below it (behind); missing pieces
// count as 0.
void compareLevels(const std::string& kept, const std::string& sent, bool& ahead, bool& behind) {
  const std::vector<std::int64_t> a = pieces(kept);
  const std::vector<std::int64_t> b = pieces(sent);
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t x = i < a.size() ? a[i] : 0;
    const std::int64_t y = i < b.size() ? b[i] : 0;
    // The flags are only ever set, so a caller can gather several comparisons in them. Kept "3|2"
    // against sent "1|2|1" sets both: the first level is behind, the third is ahead of a missing
    // 0.
    if (y > x) ahead = true;
    if (y < x) behind = true;
  }
}

}  // namespace

const char* toString(UploadOutcome outcome) {
  switch (outcome) {
    case UploadOutcome::Failed:
      return "failed";
    case UploadOutcome::Applied:
      return "applied";
    case UploadOutcome::Older:
      return "older than the kept progress, not applied";
    case UploadOutcome::Duplicate:
      return "same as kept, not applied again";
  }
  return "?";
}

std::string mergeLevelStrings(const std::string& stored, const std::string& sent) {
  std::vector<std::int64_t> a = pieces(stored);
  const std::vector<std::int64_t> b = pieces(sent);
  // Grows but does not shrink, so a shorter upload keeps the stored tail: "0|950|3" with "10|900"
  // gives "10|950|3".
  if (a.size() < b.size()) a.resize(b.size(), 0);
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] > a[i]) a[i] = b[i];
  }
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out.push_back('|');
    out += std::to_string(a[i]);
  }
  return out;
}

UploadDecision decideUpload(const DeviceRow& kept, const UploadData& sent) {
  UploadDecision d;
  // Starting from the kept row means the Older and Duplicate returns carry it unchanged.
  d.next = kept;
  // A row that was only registered has nothing to compare with, so the first upload is applied
  // even if all its values are zero.
  if (kept.uploads <= 0) {
    d.next.uploads = 1;
    d.next.highScore = sent.highScore;
    d.next.gems = sent.gems;
    // Merging with an empty string rewrites the sent text piece by piece, so unparsable pieces are
    // stored as 0.
    d.next.starString = mergeLevelStrings("", sent.starString);
    d.next.scoreString = mergeLevelStrings("", sent.scoreString);
    return d;
  }
  bool ahead = sent.highScore > kept.highScore;
  bool behind = sent.highScore < kept.highScore;
  compareLevels(kept.scoreString, sent.scoreString, ahead, behind);
  compareLevels(kept.starString, sent.starString, ahead, behind);
  // One value ahead outweighs any that are behind. With 500 kept, a sent score of 400 and equal
  // levels is Older, and its gems are ignored.
  if (!ahead && behind) {
    d.outcome = UploadOutcome::Older;
    return d;
  }
  // Gems count only once progress is equal: kept 500 points and 20 gems, a sent 500 and 20 is a
  // Duplicate, while 500 and 15 is applied.
  if (!ahead && sent.gems == kept.gems) {
    d.outcome = UploadOutcome::Duplicate;
    return d;
  }
  // Progress only grows on a device, so anything new makes this the newest upload; a store
  // row merged from two devices under one id keeps the best of both.
  d.next.uploads = kept.uploads + 1;
  if (sent.highScore > d.next.highScore) d.next.highScore = sent.highScore;
  // Replaced, not maximised, so the balance can go down.
  d.next.gems = sent.gems;
  d.next.starString = mergeLevelStrings(kept.starString, sent.starString);
  d.next.scoreString = mergeLevelStrings(kept.scoreString, sent.scoreString);
  return d;
}

std::optional<DeviceProgress> ProgressStore::lookupOnce(std::int32_t appId,
                                                        const std::string& phoneId, bool& isNew,
                                                        bool& lost) {
  isNew = false;
  auto s = session();
  // `lost` stays false here, so lookup() does not wait for a connection a second time.
  if (!s) return std::nullopt;
  const std::int64_t now = nowSeconds();
  bool created = false;
  std::optional<DeviceRow> row;
  // The chain stops at the first step that fails. A new row already has the current time and skips
  // the touch; for an older one, 59 seconds since last seen skips it and 60 writes.
  const bool ok = s->begin() && s->ensureDevice(appId, phoneId, now, created) &&
                  (row = s->readDevice(appId, phoneId)).has_value() &&
                  (created || now - row->lastSeen < kTouchEverySeconds ||
                   s->touchDevice(appId, phoneId, now)) &&
                  s->commit();
  if (!ok) {
    lost = s->lost();
    s->rollback();
    return std::nullopt;
  }
  // Set only after the commit, so a rolled-back registration is not reported as new.
  isNew = created;
  DeviceProgress p;
  p.hasProgress = row->uploads > 0;
  p.highScore = row->highScore;
  p.gems = row->gems;
  p.starString = row->starString;
  p.scoreString = row->scoreString;
  return p;
}

std::optional<DeviceProgress> ProgressStore::lookup(std::int32_t appId, const std::string& phoneId,
                                                    bool& isNew) {
  bool lost = false;
  auto p = lookupOnce(appId, phoneId, isNew, lost);
  // A connection that broke (a database restart) gets one more try on a fresh one.
  if (!p && lost) p = lookupOnce(appId, phoneId, isNew, lost);
  return p;
}

UploadOutcome ProgressStore::uploadOnce(std::int32_t appId, const std::string& phoneId,
                                        const UploadData& sent, bool& lost) {
  auto s = session();
  if (!s) return UploadOutcome::Failed;
  const std::int64_t now = nowSeconds();
  bool created = false;
  std::optional<DeviceRow> row;
  UploadDecision d;
  const bool ok = s->begin() && s->ensureDevice(appId, phoneId, now, created) &&
                  (row = s->readDevice(appId, phoneId)).has_value() &&
                  ((d = decideUpload(*row, sent)), true) &&
                  (d.outcome == UploadOutcome::Applied ? s->writeDevice(appId, phoneId, now, d.next)
                                                       : s->touchDevice(appId, phoneId, now)) &&
                  s->commit();
  if (!ok) {
    // Asked while the session still exists; it tells upload() whether a second attempt makes
    // sense.
    lost = s->lost();
    s->rollback();
    return UploadOutcome::Failed;
  }
  return d.outcome;
}

UploadOutcome ProgressStore::upload(std::int32_t appId, const std::string& phoneId,
                                    const UploadData& sent) {
  bool lost = false;
  UploadOutcome out = uploadOnce(appId, phoneId, sent, lost);
  // Trying again is safe: had the first commit gone through, the second try finds the same
  // progress and balance and applies nothing.
  if (out == UploadOutcome::Failed && lost) out = uploadOnce(appId, phoneId, sent, lost);
  return out;
}

UploadOutcome ProgressStore::modeScoreOnce(std::int32_t appId, const std::string& phoneId,
                                           std::int32_t mode, std::int32_t score, bool& lost) {
  auto s = session();
  if (!s) return UploadOutcome::Failed;
  bool raised = false;
  std::optional<std::int64_t> kept;
  const bool ok =
      s->begin() && s->raiseModeScore(appId, phoneId, mode, score, nowSeconds(), raised) &&
      (raised || (kept = s->readModeScore(appId, phoneId, mode)).has_value()) && s->commit();
  if (!ok) {
    lost = s->lost();
    s->rollback();
    return UploadOutcome::Failed;
  }
  if (raised) return UploadOutcome::Applied;
  return *kept > score ? UploadOutcome::Older : UploadOutcome::Duplicate;
}

UploadOutcome ProgressStore::uploadModeScore(std::int32_t appId, const std::string& phoneId,
                                             std::int32_t mode, std::int32_t score) {
  bool lost = false;
  UploadOutcome out = modeScoreOnce(appId, phoneId, mode, score, lost);
  // Safe to repeat: a best already kept is not raised again.
  if (out == UploadOutcome::Failed && lost) out = modeScoreOnce(appId, phoneId, mode, score, lost);
  return out;
}

std::optional<std::int64_t> ProgressStore::modeScore(std::int32_t appId, const std::string& phoneId,
                                                     std::int32_t mode) {
  auto s = session();
  if (!s) return std::nullopt;
  std::optional<std::int64_t> kept;
  const bool ok =
      s->begin() && (kept = s->readModeScore(appId, phoneId, mode)).has_value() && s->commit();
  if (!ok) {
    s->rollback();
    return std::nullopt;
  }
  return kept;
}

std::unique_ptr<ProgressStore> openStore(const std::string& database,
                                         const std::filesystem::path& dataDir, int connections,
                                         std::string& error) {
  // rfind with position 0 tests for a prefix only.
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
    return openPostgresStore(database, connections, error);
  if (database.empty()) return openSqliteStore(dataDir / "sync.sqlite3", error);
  // "sqlite:" is 7 characters, so a longer string is needed for a path to remain after substr(7);
  // the bare prefix falls through to the error.
  if (database.rfind("sqlite:", 0) == 0 && database.size() > 7)
    return openSqliteStore(database.substr(7), error);
  error = "--database takes postgresql://... , postgres://... or sqlite:PATH";
  return nullptr;
}

}  // namespace orbserver
