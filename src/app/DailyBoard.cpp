#include "app/DailyBoard.h"

#include <algorithm>
#include <vector>

#include "app/DesktopActivity.h"
#include "board/GameConfig.h"
#include "data/DailyChallenge.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "platform/UHttp.h"
#include "prefabs/DesktopOverlays.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/formats/Json.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "scene/web/Web.h"

namespace {

// The server takes 256 KiB; a kept recording larger than this is not ours.
constexpr size_t kRecordingCap = 1u << 20;
constexpr size_t kReplyCap = 64 * 1024;

std::string phoneType() {
  return GameData::Platform == GameConfig::IPHONE ? "iphone" : "android";
}

std::string ordinal(long long n) {
  const long long tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// The letters the board's font draws; anything else in a name shows as a space.
std::string shown(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    out.push_back(plain ? c : ' ');
  }
  return out;
}

// "3 Jan 2027": the board's font has no dash.
std::string title(const std::string& day) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::optional<daily::Day> d = daily::parse(day);
  if (!d) return "Daily";
  return "Daily " + std::to_string(d->day) + " " + kMonths[d->month - 1] + " " +
         std::to_string(d->year);
}

}  // namespace

DailyBoard::DailyBoard(scene::World& world, DesktopActivity& activity, Setup setup)
    : world_(world), activity_(activity), setup_(std::move(setup)) {}

DailyBoard::~DailyBoard() = default;

std::string DailyBoard::recordingPath(const std::string& day) const {
  return setup_.recordFolder + "/" + day + ".rec";
}

bool DailyBoard::busy() const {
  return (upload_ && !upload_->done()) || (board_ && !board_->done());
}

void DailyBoard::submit(const std::string& day, int score, const std::string& recording) {
  upload(day, score, recording);
}

void DailyBoard::upload(const std::string& day, int score, const std::string& recording) {
  if (upload_ && !upload_->done()) return;
  uploadDay_ = day;
  upload_ =
      platform::webClient(world_).post(setup_.url, {{"synctype", "dailyupload"},
                                                    {"appId", std::to_string(GameData::appId)},
                                                    {"phoneType", phoneType()},
                                                    {"phoneId", GameData::Phone_UUID},
                                                    {"PName", GameData::Phone_Name},
                                                    {"date", day},
                                                    {"score", std::to_string(score)},
                                                    {"recording", recording}});
  scene::Log::info("daily: the result of ", day, " (", score, ") goes to ", setup_.url);
}

void DailyBoard::show(const std::string& day) {
  if (scene::Node* old = window_.get()) old->destroy();
  scene::Node* w =
      world_.instantiate(prefabs::kDesktopLeaderboardLink, &prefabs::overlayParent(world_));
  if (!w) return;
  window_ = w;
  scene::Ref<scene::Node> self(w);
  for (std::string_view part : {prefabs::kLeaderboardBackdrop, prefabs::kLeaderboardClose}) {
    scene::Node* n = w->findDeep(part);
    if (GameButton* b = n ? n->getComponent<GameButton>() : nullptr) {
      b->addEventListener(UEvent::EVENT_MOUSE_UP, [self] {
        if (scene::Node* x = self.get()) x->destroy();
      });
    }
  }
  const daily::Record r = daily::of(day);
  prefabs::setLeaderboardHeading(*w, title(day), "Asking the board");
  std::vector<prefabs::LeaderboardLine> own;
  if (r.state != daily::State::None && r.state != daily::State::Playing)
    own.push_back({"You", std::to_string(r.score), ""});
  prefabs::setLeaderboardLines(*w, own);
  boardDay_ = day;
  // A result that has not reached the server goes first; the board follows its answer.
  if (r.state == daily::State::Finished) {
    if (const auto text = scene::readText(recordingPath(day), kRecordingCap)) {
      boardAfterUpload_ = true;
      upload(day, r.score, *text);
      return;
    }
  }
  askBoard(day);
}

void DailyBoard::close() {
  if (scene::Node* w = window_.get(); w && !w->destroying()) w->destroy();
  window_ = nullptr;
}

void DailyBoard::askBoard(const std::string& day) {
  board_ = platform::webClient(world_).post(setup_.url, {{"synctype", "dailyboard"},
                                                         {"appId", std::to_string(GameData::appId)},
                                                         {"phoneType", phoneType()},
                                                         {"date", day},
                                                         {"phoneId", GameData::Phone_UUID}});
}

void DailyBoard::afterFrame() {
  if (upload_ && upload_->done()) uploadAnswered();
  if (board_ && board_->done()) boardAnswered();
}

void DailyBoard::uploadAnswered() {
  const std::shared_ptr<scene::WebRequest> req = std::exchange(upload_, nullptr);
  const std::string day = uploadDay_;
  const scene::JsonValue reply =
      req->ok() ? scene::parseJson(req->text(), kReplyCap).value : scene::JsonValue();
  const std::string state = reply.member("state").toString().value_or("");
  daily::Record r = daily::of(day);
  if (state == "success") {
    scene::Log::info("daily: the result of ", day, " waits for its check");
    if (r.state == daily::State::Finished) {
      r.state = daily::State::Waiting;
      daily::save(r);
    }
  } else if (state == "refused") {
    refused(day, reply.member("reason").toString().value_or("no reason given"));
  } else if (state == "busy") {
    scene::Log::info("daily: the server is busy; the result of ", day, " goes again later");
  } else {
    scene::Log::info("daily: the result of ", day, " could not go (",
                     req->ok() ? "unreadable reply" : req->error(), "); it goes again later");
  }
  if (std::exchange(boardAfterUpload_, false) && window_) askBoard(boardDay_);
}

void DailyBoard::refused(const std::string& day, const std::string& reason) {
  daily::Record r = daily::of(day);
  const bool news = r.state != daily::State::Refused || r.reason != reason;
  if (r.state != daily::State::None) {
    r.state = daily::State::Refused;
    r.reason = reason;
    daily::save(r);
  }
  scene::Log::warn("daily: the result of ", day, " was refused: ", reason);
  if (news)
    activity_.onEvent("ShowWindows",
                      "Your daily result of " + day + " was not taken: " + reason + ".");
}

void DailyBoard::showOffline() {
  scene::Node* w = window_.get();
  if (!w) return;
  const daily::Record r = daily::of(boardDay_);
  std::vector<prefabs::LeaderboardLine> own;
  if (r.state != daily::State::None && r.state != daily::State::Playing)
    own.push_back({"You", std::to_string(r.score), ""});
  prefabs::setLeaderboardLines(*w, own);
  prefabs::setLeaderboardHeading(*w, title(boardDay_), "The board is offline");
}

void DailyBoard::boardAnswered() {
  const std::shared_ptr<scene::WebRequest> req = std::exchange(board_, nullptr);
  const scene::JsonValue reply =
      req->ok() ? scene::parseJson(req->text(), kReplyCap).value : scene::JsonValue();
  if (reply.member("state").toString().value_or("") != "success") {
    scene::Log::info("daily: the board of ", boardDay_, " is offline (",
                     req->ok() ? "unreadable reply" : req->error(), ")");
    showOffline();
    return;
  }
  std::vector<prefabs::LeaderboardLine> lines;
  const scene::JsonValue top = reply.member("top", scene::JsonType::Array);
  for (std::size_t i = 0; i < top.size() && lines.size() < 10; ++i) {
    const scene::JsonValue row = top.at(i);
    const auto place = row.member("place").toInt();
    const auto score = row.member("score").toInt();
    if (!place || !score) continue;
    lines.push_back({std::to_string(*place), std::to_string(*score),
                     shown(row.member("name").toString().value_or(""))});
  }
  const long long players = reply.member("players").toInt().value_or(0);
  std::string hint = std::to_string(players) + (players == 1 ? " player" : " players");
  daily::Record r = daily::of(boardDay_);
  if (const scene::JsonValue you = reply.member("you", scene::JsonType::Object); you.ok()) {
    const std::string state = you.member("state").toString().value_or("");
    if (state == "accepted") {
      const long long place = you.member("place").toInt().value_or(0);
      hint = "You are " + ordinal(place) + " of " + std::to_string(players) + " with " +
             std::to_string(you.member("score").toInt().value_or(r.score));
      if (place >= 1 && place <= static_cast<long long>(lines.size()))
        lines[static_cast<size_t>(place - 1)].date = "You";
      if (r.state != daily::State::None && r.state != daily::State::Accepted) {
        r.state = daily::State::Accepted;
        daily::save(r);
      }
    } else if (state == "pending") {
      hint = "Yours waits for its check";
    } else if (state == "refused") {
      hint = "Yours was not taken";
      refused(boardDay_, you.member("reason").toString().value_or("no reason given"));
    }
  } else if (r.state != daily::State::None && r.state != daily::State::Playing) {
    hint = "Yours has not reached the board";
  }
  if (scene::Node* w = window_.get()) {
    prefabs::setLeaderboardLines(*w, lines);
    prefabs::setLeaderboardHeading(*w, title(boardDay_), hint);
  }
  scene::Log::info("daily: the board of ", boardDay_, ": ", players, " players; ", hint);
}
