#include "app/DesktopActivity.h"

#include <charconv>

#include "app/LinkOpener.h"
#include "app/NetworkState.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "platform/AndroidInterface.h"
#include "prefabs/DesktopOverlays.h"
#include "scene/core/Component.h"
#include "scene/core/Node.h"
#include "scene/core/Number.h"
#include "scene/core/World.h"
#include "scene/host/Device.h"
#include "scene/system/Log.h"

namespace {

// Removes its toast once its time is up, by the frame clock.
class ToastLife final : public scene::Component {
 public:
  double until = 0;
  void update() override {
    if (world().time() >= until) node().destroy();
  }
  // The end time is also the next wake, so a loop that idles between frames still comes round to
  // remove the toast.
  double nextWake() const override { return until; }
};

// Message names as a log line can show them (the score message ends in a NUL).
std::string printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Where char is signed, a byte from 0x80 up would be negative, pass the control test and index
    // hex out of range. As unsigned it is copied unchanged, so UTF-8 text stays readable, while a
    // NUL becomes \x00.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

DesktopActivity::Hooks DesktopActivity::desktopHooks() {
  Hooks h;
  h.interfaceUp = nonLoopbackInterfaceUp;
  h.openLink = openWithDesktop;
  // Read at each call, not when the hooks are made, so a submitted score is paired with the
  // progress of that moment.
  h.levelScoreString = [] { return GameData::ReadStringPrefs("levelScoreString", ""); };
  return h;
}

// World, channel and board are kept by reference and must outlive this object.
DesktopActivity::DesktopActivity(scene::World& world, scene::HostChannel& channel,
                                 LocalLeaderboard& board, DesktopLinks links, Hooks hooks)
    : world_(world),
      channel_(channel),
      board_(board),
      links_(std::move(links)),
      hooks_(std::move(hooks)) {}

void DesktopActivity::onEvent(const std::string& rawName, const std::string& arg) {
  // The score message carries its terminating NUL in the name; match it with or without.
  std::string name = rawName;
  while (!name.empty() && name.back() == '\0') name.pop_back();

  if (name == "GetNetWork") {
    const bool online = desktopNetworkAvailable(GameData::ServerHost, hooks_.interfaceUp);
    scene::Log::info("host: network ", online ? "available" : "not available");
    answer("CallBackNetState", online ? "1" : "0");
  } else if (name == "TostMessage") {
    scene::Log::info("host: toast: ", arg);
    showToast(arg);
  } else if (name == "ShowWindows") {
    scene::Log::info("host: message: ", arg);
    waiting_.push_back(arg);
    if (!message_ && !hold_) showNextMessage();
  } else if (name == "ShowLeaderBoard") {
    scene::Log::info("host: leaderboard shown, ", board_.entries().size(), " scores");
    showLeaderboard();
  } else if (name == "SubmitScoreAuto") {
    submitScore(arg);
  } else if (name == "RequestGameData") {
    if (board_.savedScoreString().empty()) {
      scene::Log::info("host: no saved progress to hand back");
    } else {
      scene::Log::info("host: saved progress handed back");
      answer("LoadScoreDataCallBack", board_.savedScoreString());
    }
  } else if (name == "MoreGame") {
    openLink("more games", links_.moreGames);
  } else if (name == "FaceBook") {
    openLink("social page", links_.faceBook);
  } else if (name == "FeedBack") {
    openLink("feedback page", links_.feedBack);
  } else if (name == "OpenGooglePlay") {
    if (!isStoreIdentifier(arg)) {
      scene::Log::warn("host: store page not opened, bad app identifier: ", printable(arg));
      return;
    }
    openLink("store page of " + arg, links_.store.empty() ? std::string() : links_.store + arg);
  } else if (name == "Interstitial") {
    scene::Log::info("host: interstitial skipped (no adverts on the desktop)");
  } else {
    scene::Log::warn("host: unknown message ", printable(rawName), " ", printable(arg));
  }
}

void DesktopActivity::answer(const std::string& callback, const std::string& arg) {
  channel_.callBack(AndroidInterface::OBJECT_NAME, callback, arg);
}

void DesktopActivity::showToast(const std::string& text) {
  // A newer toast replaces the one on screen.
  if (scene::Node* old = toast_.get()) old->destroy();
  scene::Node* toast =
      world_.instantiate(prefabs::kDesktopToastLink, &prefabs::overlayParent(world_));
  if (!toast) return;
  prefabs::setToastText(*toast, text);
  // The life is counted on the world's clock: a toast made at 10.0 goes in the first update at
  // 12.0 or later.
  toast->addComponent<ToastLife>()->until = world_.time() + kToastSeconds;
  toast_ = toast;
}

void DesktopActivity::showLeaderboard() {
  // Closing the earlier one first keeps a single leaderboard on screen when the game asks twice.
  closeLeaderboard();
  scene::Node* board =
      world_.instantiate(prefabs::kDesktopLeaderboardLink, &prefabs::overlayParent(world_));
  if (!board) return;
  std::vector<prefabs::LeaderboardLine> lines;
  int rank = 0;
  for (const LocalLeaderboard::Entry& e : board_.entries())
    lines.push_back({std::to_string(++rank) + ".", std::to_string(e.score), e.date});
  prefabs::setLeaderboardLines(*board, lines);

  // The handlers hold a handle, not a raw pointer, and do nothing once it yields null.
  scene::Ref<scene::Node> self(board);
  for (std::string_view part : {prefabs::kLeaderboardBackdrop, prefabs::kLeaderboardClose}) {
    scene::Node* n = board->findDeep(part);
    GameButton* button = n ? n->getComponent<GameButton>() : nullptr;
    if (!button) {
      scene::Log::error("host: leaderboard without ", part);
      // One missing button is logged and skipped, so the other can still close the leaderboard.
      continue;
    }
    button->addEventListener(UEvent::EVENT_MOUSE_UP, [self] {
      if (scene::Node* b = self.get()) b->destroy();
    });
  }
  leaderboard_ = board;
}

void DesktopActivity::showNextMessage() {
  if (waiting_.empty()) return;
  scene::Node* message =
      world_.instantiate(prefabs::kDesktopMessageLink, &prefabs::overlayParent(world_));
  if (!message) {
    scene::Log::error("host: no message window; not shown: ", waiting_.front());
    waiting_.clear();
    return;
  }
  prefabs::setMessageText(*message, kWindowTitle, waiting_.front());
  shownText_ = waiting_.front();
  waiting_.pop_front();
  message_ = message;
  scene::Node* n = message->findDeep(prefabs::kMessageOk);
  GameButton* ok = n ? n->getComponent<GameButton>() : nullptr;
  if (!ok) {
    scene::Log::error("host: message window without ", prefabs::kMessageOk);
    return;
  }
  scene::Ref<scene::Node> self(message);
  ok->addEventListener(UEvent::EVENT_MOUSE_UP, [this, self] {
    scene::Node* m = self.get();
    if (!m || m->destroying()) return;
    m->destroy();
    message_ = nullptr;
    showNextMessage();
  });
}

void DesktopActivity::holdMessages(bool hold) {
  if (hold == hold_) return;
  hold_ = hold;
  if (hold) {
    closeLeaderboard();
    if (scene::Node* m = message_.get(); m && !m->destroying()) {
      m->destroy();
      waiting_.push_front(shownText_);
    }
    message_ = nullptr;
  } else if (!message_) {
    showNextMessage();
  }
}

void DesktopActivity::closeLeaderboard() {
  if (scene::Node* old = leaderboard_.get()) old->destroy();
  leaderboard_ = nullptr;
}

void DesktopActivity::submitScore(const std::string& arg) {
  int score = 0;
  if (!scene::parseNumber(arg, score) || score <= 0) {
    scene::Log::warn("host: score not recorded, not a score: ", printable(arg));
    return;
  }
  const bool kept = board_.submit(score, scene::localDateTime());
  scene::Log::info("host: score ", score, kept ? " recorded" : " below the top ten");
  if (hooks_.levelScoreString) {
    const std::string progress = hooks_.levelScoreString();
    if (!progress.empty()) board_.setSavedScoreString(progress);
  }
}

void DesktopActivity::openLink(const std::string& what, const std::string& url) {
  if (url.empty()) {
    scene::Log::info("host: ", what, " requested (no page set)");
    return;
  }
  scene::Log::info("host: ", what, " requested, opening ", url);
  if (hooks_.openLink) hooks_.openLink(url);
}
