#include "DailyService.h"

#include <sys/stat.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "DailyRecording.h"
#include "FormFields.h"
#include "FormPost.h"
#include "ServerLog.h"
#include "SyncService.h"

namespace orbserver {

struct DailyForm {
  std::string synctype;
  std::int32_t appId = 0;
  std::string phoneId;
  std::string name;
  std::string date;
  std::int32_t score = 0;
  std::string recording;
};

namespace {

using Json = nlohmann::ordered_json;

constexpr int kBoardSize = 10;

HttpReply jsonReply(const Json& doc, std::string note) {
  HttpReply r;
  r.contentType = "application/json";
  r.body = doc.dump();
  r.note = std::move(note);
  return r;
}

HttpReply refused(const std::string& reason, const std::string& note) {
  Json doc;
  doc["state"] = "refused";
  doc["reason"] = reason;
  return jsonReply(doc, note + ": refused: " + reason);
}

std::string dateOf(std::chrono::system_clock::time_point t) {
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

// What the leaderboard calls a player: the name they gave, else "Player" and four letters
// that stand for the device (never its id).
std::string shownName(const std::string& name, const std::string& device) {
  std::string out;
  for (const char c : name) {
    if (c >= 32 && c <= 126) out.push_back(c);
    if (out.size() >= 16) break;
  }
  if (!out.empty()) return out;
  std::uint32_t h = 2166136261u;
  for (const char c : device) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  static constexpr char kHex[] = "0123456789ABCDEF";
  out = "Player ";
  for (int i = 0; i < 4; ++i) out.push_back(kHex[(h >> (4 * i)) & 0xfu]);
  return out;
}

std::string checkDate(std::string_view v) {
  return isCalendarDate(v) ? "" : "not a date YYYY-MM-DD";
}
std::string checkName(std::string_view v) {
  return checkFreeText(v, 128);
}
std::string checkSynctype(std::string_view v) {
  return v == "dailyupload" || v == "dailyboard" ? ""
                                                 : "neither \"dailyupload\" nor \"dailyboard\"";
}

constexpr FieldRule kRules[] = {
    {"synctype", checkSynctype}, {"appId", checkAppId}, {"phoneType", checkPhoneType},
    {"phoneId", checkPhoneId},   {"PName", checkName},  {"date", checkDate},
    {"score", checkCount},
};

}  // namespace

DailyService::DailyService(DailyOptions options, DailyStore& store, std::filesystem::path workDir,
                           Now now)
    : options_(std::move(options)), store_(store), now_(std::move(now)) {
  if (!now_) now_ = [] { return std::chrono::system_clock::now(); };
  setup_.binary = options_.verifier;
  setup_.workDir = std::move(workDir);
  setup_.cpuSeconds = options_.cpuSeconds;
  setup_.memoryBytes = options_.memoryBytes;
  setup_.wallSeconds = options_.wallSeconds;
  std::error_code ec;
  std::filesystem::create_directories(setup_.workDir, ec);
  ::chmod(setup_.workDir.c_str(), 0700);
  if (const int again = store_.requeueUnfinished(); again > 0)
    ServerLog::line("daily: ", again, " recordings interrupted by the last stop wait again");
  const int n = options_.verifiers < 1 ? 1 : options_.verifiers;
  for (int i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
}

DailyService::~DailyService() {
  stop();
}

void DailyService::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

bool DailyService::handles(std::string_view target) {
  return target == "/daily";
}

bool DailyService::usesStore(std::string_view body) {
  std::string error;
  const auto form = parseForm(body, error);
  if (!form) return false;
  const auto it = form->find("synctype");
  return it != form->end() && (it->second == "dailyupload" || it->second == "dailyboard");
}

std::string DailyService::today(int minutesBack) const {
  return dateOf(now_() - std::chrono::minutes(minutesBack));
}

HttpReply DailyService::handle(std::string_view method, std::string_view,
                               std::string_view contentType, std::string_view body) {
  if (method != "POST") {
    HttpReply r = HttpReply::text(405, "the daily board takes POST only", "method not allowed");
    r.headers.emplace_back("Allow", "POST");
    return r;
  }
  auto posted = readPostedForm(contentType, body, kMaxDailyBodyBytes, kRules);
  if (auto* refused = std::get_if<HttpReply>(&posted)) return std::move(*refused);
  const FormFields* fields = &std::get<FormFields>(posted);
  for (const char* need : {"synctype", "appId", "phoneType", "date"}) {
    if (!fields->contains(need))
      return HttpReply::text(400, std::string("missing field ") + need,
                             std::string("missing field ") + need);
  }
  DailyForm form;
  form.synctype = fields->at("synctype");
  form.appId = *parseCount(fields->at("appId"));
  form.date = fields->at("date");
  if (const auto it = fields->find("phoneId"); it != fields->end()) form.phoneId = it->second;
  if (const auto it = fields->find("PName"); it != fields->end()) form.name = it->second;
  if (form.synctype == "dailyboard") return board(form);
  for (const char* need : {"phoneId", "score", "recording"}) {
    if (!fields->contains(need))
      return HttpReply::text(400, std::string("missing field ") + need,
                             std::string("missing field ") + need);
  }
  form.score = *parseCount(fields->at("score"));
  form.recording = fields->at("recording");
  return upload(form);
}

std::optional<std::string> DailyService::verifierVersion(std::string& why) {
  std::lock_guard lock(versionMutex_);
  if (version_) return version_;
  if (setup_.binary.empty()) {
    why = "no verifier is set up";
    return std::nullopt;
  }
  version_ = orbserver::verifierVersion(setup_, why);
  if (version_) ServerLog::line("daily: verifying with ", setup_.binary.string(), " ", *version_);
  return version_;
}

HttpReply DailyService::upload(const DailyForm& form) {
  const std::string note = "daily upload app " + std::to_string(form.appId) + " device " +
                           deviceTag(form.phoneId) + " " + form.date + " score " +
                           std::to_string(form.score);
  if (form.recording.size() > kMaxDailyRecordingBytes) {
    return refused(
        "the recording is larger than " + std::to_string(kMaxDailyRecordingBytes / 1024) + " KiB",
        note);
  }
  const std::string today = this->today();
  const std::string yesterday = this->today(options_.graceMinutes);
  if (form.date != today && form.date != yesterday)
    return refused("the result is of another day (" + form.date + "); today's board is " + today,
                   note);
  std::string why;
  const auto header = readDailyRecordingHeader(form.recording, why);
  if (!header) return refused("the recording is malformed: " + why, note);
  if (header->date != form.date)
    return refused("the recording is of another day (" + header->date + ")", note);
  if (header->endScore != form.score) {
    return refused("the recording ends with " + std::to_string(header->endScore) +
                       " points, not the " + std::to_string(form.score) + " claimed",
                   note);
  }
  const auto version = verifierVersion(why);
  if (!version) {
    ServerLog::line("daily: no verifier: ", why);
    Json doc;
    doc["state"] = "busy";
    doc["reason"] = "the server cannot verify daily results now";
    return jsonReply(doc, note + ": no verifier");
  }
  if (header->version != *version) {
    return refused("the recording is of another version of the game (" + header->version +
                       "; the board takes " + *version + ")",
                   note);
  }
  const DailyStore::Submit s =
      store_.submit(form.appId, form.date, form.phoneId, shownName(form.name, form.phoneId),
                    form.score, form.recording, options_.maxWaiting);
  Json doc;
  switch (s) {
    case DailyStore::Submit::Queued:
    case DailyStore::Submit::AlreadyWaiting:
      wake_.notify_one();
      doc["state"] = "success";
      doc["daily"] = "pending";
      return jsonReply(doc,
                       note + (s == DailyStore::Submit::Queued ? ": queued" : ": waiting already"));
    case DailyStore::Submit::AlreadyAccepted:
      return refused("this device's result of " + form.date + " is on the board already", note);
    case DailyStore::Submit::QueueFull:
      doc["state"] = "busy";
      doc["reason"] = "the server is busy; the result goes again later";
      return jsonReply(doc, note + ": queue full");
    case DailyStore::Submit::Failed:
      break;
  }
  return HttpReply::text(500, "store unavailable", note + ": daily store failed");
}

HttpReply DailyService::board(const DailyForm& form) {
  const DailyStore::Board b = store_.board(form.appId, form.date, form.phoneId, kBoardSize);
  if (!b.ok) return HttpReply::text(500, "store unavailable", "daily board: store failed");
  Json doc;
  doc["state"] = "success";
  doc["date"] = form.date;
  doc["players"] = b.players;
  Json top = Json::array();
  int place = 0;
  for (const DailyStore::Entry& e : b.top) {
    Json row;
    row["place"] = ++place;
    row["name"] = e.name;
    row["score"] = e.score;
    top.push_back(row);
  }
  doc["top"] = top;
  if (!b.state.empty()) {
    Json you;
    you["state"] = b.state;
    you["score"] = b.score;
    if (b.place > 0) you["place"] = b.place;
    if (!b.reason.empty() && b.state == "refused") you["reason"] = b.reason;
    doc["you"] = you;
  }
  return jsonReply(doc, "daily board app " + std::to_string(form.appId) + " " + form.date + ": " +
                            std::to_string(b.players) + " players" +
                            (b.state.empty() ? "" : ", device " + b.state));
}

void DailyService::work() {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
    }
    std::optional<DailyStore::Job> job = store_.takeNext();
    if (!job) {
      std::unique_lock lock(mutex_);
      // Woken by an upload; the timeout picks up what another process queued.
      wake_.wait_for(lock, std::chrono::seconds(1));
      continue;
    }
    verify(*job);
  }
}

void DailyService::verify(const DailyStore::Job& job) {
  const auto started = std::chrono::steady_clock::now();
  const ReplayOutcome out = replayRecording(setup_, job.recording);
  std::string reason;
  bool accepted = false;
  switch (out.kind) {
    case ReplayOutcome::Kind::Replayed:
      if (out.date != job.day)
        reason = "the recording is of another day (" + out.date + ")";
      else if (out.score != job.score)
        reason = "the recording replays to " + std::to_string(out.score) + " points, not the " +
                 std::to_string(job.score) + " claimed";
      else
        accepted = true;
      break;
    case ReplayOutcome::Kind::WentAnotherWay:
      reason = "the recording does not replay as recorded: the game went another way";
      break;
    case ReplayOutcome::Kind::Malformed:
      reason = "the recording is malformed";
      break;
    case ReplayOutcome::Kind::Failed:
      reason = "the recording could not be verified";
      break;
  }
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
  if (!store_.finish(job.id, accepted, reason))
    ServerLog::line("daily: the verdict on result ", job.id, " could not be stored");
  ++verified_;
  ServerLog::line("daily: device ", deviceTag(job.device), " ", job.day, " score ", job.score,
                  accepted ? " accepted" : " refused: " + reason, " (replay ", ms, " ms",
                  accepted ? "" : "; " + ServerLog::printable(out.detail, 200), ")");
}

}  // namespace orbserver
