#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/Autoplay.h"
#include "app/BackgroundCheck.h"
#include "app/DailyBoard.h"
#include "app/DailySession.h"
#include "app/DesktopActivity.h"
#include "app/DesktopApp.h"
#include "app/DesktopInput.h"
#include "app/EventLog.h"
#include "app/FrameLoop.h"
#include "app/FramePacing.h"
#include "app/LevelChecker.h"
#include "app/Options.h"
#include "app/PackMaker.h"
#include "app/PageProbe.h"
#include "app/QuitSignals.h"
#include "app/Recording.h"
#include "app/Replay.h"
#include "app/WindowSettings.h"
#include "data/DailyChallenge.h"
#include "data/GameData.h"
#include "display/Motion.h"
#include "editor/EditorPage.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "prefabs/DesktopOverlays.h"
#include "prefabs/GameScene.h"
#include "prefabs/KeyCursorPrefabs.h"
#include "prefabs/PagePrefabs.h"
#include "scene/core/Clock.h"
#include "scene/core/World.h"
#include "scene/host/DesktopIdentity.h"
#include "scene/host/DesktopMotion.h"
#include "scene/host/Device.h"
#include "scene/host/Host.h"
#include "scene/host/Window.h"
#include "scene/render/PicturePrefetch.h"
#include "scene/render/RenderOffscreen.h"
#include "scene/render/Renderer.h"
#include "scene/sound/Audio.h"
#include "scene/storage/Files.h"
#include "scene/storage/Prefs.h"
#include "scene/system/Log.h"
#include "scene/system/Platform.h"
#include "scene/web/Web.h"
#include "shell/DailyGame.h"
#include "shell/GameControl.h"
#include "shell/MenuPage.h"

namespace {

std::atomic<bool> gStop{false};

using framepacing::kFps;
using framepacing::kFrame;
// Nothing answers there: requests fail at once, as offline.
constexpr const char* kOfflineHost = "http://127.0.0.1:9";
// The game started as its own web helper (see scene::setWebHelper).
constexpr const char* kWebHelperFlag = "--web-helper";
// The game started to read the desktop's animations switch (see scene::DesktopMotionQuery).
constexpr const char* kDesktopMotionFlag = "--desktop-motion";
// A recording of hours of play stays far below this.
constexpr size_t kRecordingCap = 1u << 30;

constexpr const char* kRunAdvice =
    "Run it on a desktop, under a virtual display (xvfb-run orbelle), or without a window "
    "(orbelle --headless).";

int fail(const std::string& why) {
  std::fprintf(stderr, "orbelle: %s\n", why.c_str());
  return 2;
}

// Another game holds the data folder: one line, and with a window the host's message window
// until it is answered or closed. Nothing of the game starts, so nothing is written.
int folderInUse(const AppOptions& opt, const std::string& text) {
  std::fprintf(stderr, "orbelle: %s\n", text.c_str());
  if (opt.headless) return 1;
  // Where the player keeps the game's window; read, never written back from here.
  std::unique_ptr<scene::Window> window = scene::Window::open(
      {"Orbelle", opt.screen, opt.renderer, windowsettings::load(windowsettings::defaultPath()),
       scene::resourcePath("art/app_icon.png").value_or(""), ""});
  if (!window) return 1;
  scene::World world;
  world.setScreenSize(opt.screen);
  prefabs::buildOverlayStage(world);
  scene::HostChannel channel(world);
  LocalLeaderboard board("");  // in memory: the folder's own file is the other game's
  DesktopActivity activity(world, channel, board, {}, DesktopActivity::Hooks{});
  DesktopInput input(world, [&window] { window->toggleFullscreen(); });
  window->setInputListener([&input](const scene::InputEvent& e) { input.handle(e); });
  window->setStopFlag(&gStop);
  activity.onEvent("ShowWindows", text);
  scene::RealClock clock;
  while (!gStop && activity.message()) {
    input.beforeFrame();
    world.runFrame(clock.now());
    input.afterFrame();
    window->drawIfChanged(world);
    if (!window->pumpEvents(world, kFrame)) break;
  }
  window->setInputListener({});
  return 1;
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The system's local clock again once the world it follows is gone.
struct ClockProvider {
  ~ClockProvider() { scene::setLocalDateTimeProvider({}); }
};

// The daily game's hooks are gone before the session and the board they call.
struct DailyHooks {
  ~DailyHooks() { dailygame::setHooks({}); }
};

// A replayed daily game starts where it started when played: the program runs its start-up on
// the stepped clock up to the recorded start time (its first page at least this many frames
// still), or, for a start later than kDailyPreludeFrames, from there at once.
constexpr uint64_t kDailySettleFrames = 10;
constexpr uint64_t kDailyPreludeFrames = 36000;

#ifdef __EMSCRIPTEN__
// The page's hooks into the game (see web/index.html).
scene::World* gPageWorld = nullptr;
}  // namespace

extern "C" {
// What the browser tests read of the game (app/PageProbe.h).
EMSCRIPTEN_KEEPALIVE const char* orbelle_probe() {
  static std::string text;
  text = gPageWorld ? pageProbe(*gPageWorld) : std::string("{}");
  return text.c_str();
}
// The browser would not keep the data folder: the store's "cannot be saved" notice.
EMSCRIPTEN_KEEPALIVE void orbelle_store_refused(const char* why) {
  scene::SqlitePreferences::hostRefused(why ? why : "refused");
}
}

namespace {
#endif

#ifdef __EMSCRIPTEN__
EM_JS(void, pageSleep, (double seconds), {
  if (Module.orbelleSleep) Module.orbelleSleep(seconds);
});
#endif

// The desktop runs the frames until the game ends; the browser hands them to the page's
// animation frames (nothing may block there) and runs `finish` once they end. Every save that
// commits goes out to the browser's storage.
int runHost(FrameLoop& loop, scene::World& world, const std::function<int()>& finish) {
#ifdef __EMSCRIPTEN__
  gPageWorld = &world;
  scene::SqlitePreferences::setOnCommitted(
      [] { EM_ASM(if (Module.orbelleSave) Module.orbelleSave();); });
  struct Host {
    FrameLoop& loop;
    std::function<int()> finish;
  };
  static Host* host = nullptr;
  host = new Host{loop, finish};
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* h = static_cast<Host*>(arg);
        if (h->loop.step()) {
          // Nothing due for a while: the page stops asking for frames until then or the first
          // input (web/index.html), as the desktop sleeps in its wait.
          if (const double idle = h->loop.idleFor(); idle > 2 * framepacing::kFrame)
            pageSleep(idle);
          return;
        }
        emscripten_cancel_main_loop();
        gPageWorld = nullptr;
        const int rc = h->finish();
        scene::Log::info("the game ended (", rc, ")");
      },
      host, 0, true);
  return 0;  // not reached: the page's frames go on after main
#else
  (void)world;
  while (loop.step()) {
  }
  return finish();
#endif
}

// This program's own file, for the helpers it starts; empty when it cannot be read.
std::string selfPath() {
  std::error_code ec;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  return ec ? std::string() : self;
}

// Pictures are decoded into large buffers and let go once their textures are made; with a
// fixed threshold those always come from (and go back to) the system instead of staying in
// the heap as holes once malloc has raised its own threshold.
void keepPicturesOutOfTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // One heap for every thread: the threads that decode and scale pictures for a while would
  // each keep an arena of their own, holes and all, for the rest of the game (0.8 MiB on a board).
#ifdef M_ARENA_MAX  // glibc's; the browser's malloc has one heap and no threads
  mallopt(M_ARENA_MAX, 1);
#endif
}

// A display and the built-in resources, said before anything starts, so a player without a
// desktop or an installed game reads one line, not a log. The exit code when one is missing.
std::optional<int> checkDisplayAndResources(const AppOptions& opt) {
  if (const std::string why =
          opt.headless || opt.checkLevels || !opt.makePack.empty() ? "" : scene::missingDisplay();
      !why.empty()) {
    std::fprintf(stderr, "orbelle: %s. %s\n", why.c_str(), kRunAdvice);
    return 1;
  }
  // Without its levels, art and sound the game would open on an empty screen: say where it
  // looked instead.
  if (const std::string root = scene::findResourceRoot(); !root.empty()) {
    scene::setResourceRoot(root);
    scene::Log::info("built-in resources: ", root);
  } else {
    std::fprintf(stderr,
                 "orbelle: the game's levels, art and sound are not installed where it looks: %s\n",
                 scene::describeResourceSearch().c_str());
    return 1;
  }
  return std::nullopt;
}

// One run of the game: runGame calls its set-up steps in order, the loop runs, and finish()
// takes the run down. A step that ends the run returns the process's exit code. Members are
// declared in the order the steps make them, so the run's end (early or not) takes them down
// in the reverse one: the session (host activity and its channel) before the world, the world
// (and with it every component) before the store.
class GameRun {
 public:
  GameRun(AppOptions options, std::string argv0, std::chrono::steady_clock::time_point launched)
      : opt_(std::move(options)), argv0_(std::move(argv0)), launched_(launched) {}

  std::optional<int> runOtherProgram();
  void prefetchFirstPage();
  void startProcessServices();
  std::optional<int> prepareRecording();
  std::optional<int> openEventLogFile();
  std::optional<int> openStorage();
  void makeWorld();
  void startSound();
  std::optional<int> startRecorder();
  std::optional<int> registerPages();
  void choosePacing();
  void startGame();
  void startEventLog();
  void startDaily();
  void startAutoplay();
  void runFramesBeforeTheWindow();
  std::optional<int> openWindow();
  void startInput();
  void makeLoop();
  // The desktop runs the frames until the game ends; the browser hands them to the page.
  int run() {
    return runHost(*loop_, *world_, [this] { return finish(); });
  }

 private:
  void makeDailyBoard();
  FrameLoop::Parts loopParts();
  bool beforeFrame(std::string* why);
  static void reduceMotion();
  bool beginDailyReplay(std::string* why);
  int finish();
  void quitWorld();
  int checkRecording(int rc, std::string why);
  int checkDailyReplay(int rc, std::string* why);
  int writeOutputs(int rc);
  void closeWindowAndSound();

  AppOptions opt_;
  const std::string argv0_;
  const std::chrono::steady_clock::time_point launched_;
  const std::string windowFile_ = windowsettings::defaultPath();
  std::optional<scene::WindowPlacement> placement_;
  std::optional<QuitSignals> quitSignals_;
  Recording header_;
  std::optional<Recording> replay_;
  bool recorded_ = false;
  std::unique_ptr<FreshDataFolder> fresh_;
  std::unique_ptr<std::FILE, CloseFile> eventFile_;
  std::unique_ptr<AppStorage> storage_;
  std::unique_ptr<scene::World> world_;
  std::optional<ClockProvider> clockProvider_;
  std::unique_ptr<DesktopSession> session_;
  std::shared_ptr<scene::DeferredAudio> audio_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Replayer> replayer_;
  bool windowed_ = false, unpaced_ = false, stepped_ = false;
  std::unique_ptr<scene::DesktopMotionQuery> motionQuery_;  // the desktop's answer, until it comes
  // --edit: the editor as soon as the menu is up.
  std::optional<std::string> editFile_;
  std::shared_ptr<EventLog> events_;
  bool dailyReplay_ = false;
  std::unique_ptr<DailyBoard> dailyBoard_;
  std::unique_ptr<DailySession> dailySession_;
  std::optional<DailyHooks> dailyHooks_;
  bool dailyBegun_ = false;
  uint64_t dailyStill_ = 0;  // frames the first page has been still, before a replayed daily game
  std::unique_ptr<Autoplay> autoplay_;
  std::unique_ptr<scene::RealClock> clock_;
  uint64_t frames_ = 0;
  std::unique_ptr<scene::Window> window_;
  std::unique_ptr<scene::NullRenderer> nullRenderer_;
  std::unique_ptr<DesktopInput> input_;
  std::chrono::steady_clock::time_point started_;
  std::unique_ptr<FrameLoop> loop_;
};

// The programs beside the game: the level pack maker and the level checker.
std::optional<int> GameRun::runOtherProgram() {
  if (!opt_.makePack.empty()) return PackMaker::run(opt_.makePack);
  if (!opt_.checkLevels) return std::nullopt;
  const std::string self = selfPath();
  return LevelChecker::run(
      {*opt_.checkLevels, opt_.plays, opt_.seed.value_or(1), self.empty() ? argv0_ : self});
}

// The window's kept placement, and the first page's pictures decoding on a thread of their
// own while the game and its window start: the launch picture first, straight at the size
// the window will show it if the kept placement says (else the screen's own), then the
// menu's.
void GameRun::prefetchFirstPage() {
  if (opt_.headless) return;
  placement_ = windowsettings::load(windowFile_);
  const scene::ScreenSize out = placement_ && !placement_->fullscreen
                                    ? scene::ScreenSize{placement_->width, placement_->height}
                                    : opt_.screen;
  const scene::Viewport vp = scene::letterbox(opt_.screen, out.width, out.height);
  scene::prefetchPictureToFit(prefabs::kLaunchPicture, static_cast<int>(vp.w),
                              static_cast<int>(vp.h));
  scene::prefetchPictures(prefabs::startupPictures());
}

// Before the store, the world, the web client and the window start threads of their own.
void GameRun::startProcessServices() {
  quitSignals_.emplace(gStop);
  // libcurl and the libraries under it stay out of the game: transfers run in this same
  // program started as a helper, which lives only while there is something to fetch.
  if (const std::string self = selfPath(); !self.empty())
    scene::setWebHelper(scene::spawnWebHelper({self, kWebHelperFlag}));
}

// A recorded game and its replay start alike: the recorded seed, screen and local clock, no
// saved data, no network, one frame clock step per frame.
std::optional<int> GameRun::prepareRecording() {
  if (!opt_.replay.empty()) {
    const std::optional<std::string> text = scene::readText(opt_.replay, kRecordingCap);
    if (!text) return fail("--replay: cannot read " + opt_.replay);
    std::string why;
    replay_ = Recording::parse(*text, &why);
    if (!replay_) return fail("--replay " + opt_.replay + ": " + why);
    if (replay_->fps != kFps) return fail("--replay: only recordings at 60 frames a second");
    if (!replay_->daily.empty() && replay_->version != ORBELLE_VERSION)
      return fail("--replay " + opt_.replay + ": recorded by version " +
                  (replay_->version.empty() ? std::string("unknown") : replay_->version) +
                  " of the game, not " + ORBELLE_VERSION);
    header_.seed = replay_->seed;
    header_.clock = replay_->clock;
    opt_.screen = replay_->screen;
    opt_.developer = replay_->developer;
  } else if (!opt_.record.empty()) {
    header_.seed = opt_.seed ? *opt_.seed : std::random_device{}();
    header_.screen = opt_.screen;
    header_.fps = kFps;
    header_.clock = scene::localDateTime();
    header_.developer = opt_.developer;
  }
  recorded_ = replay_ || !opt_.record.empty();
  if (!recorded_) return std::nullopt;
  std::string why;
  fresh_ = FreshDataFolder::make(opt_.dataDir, &why);
  if (!fresh_) return fail(why);
  opt_.dataDir = fresh_->path();
  opt_.seed = header_.seed;
  opt_.serverHost = opt_.contentHost = kOfflineHost;
  return std::nullopt;
}

std::optional<int> GameRun::openEventLogFile() {
  if (opt_.eventLog.empty()) return std::nullopt;
  eventFile_.reset(std::fopen(opt_.eventLog.c_str(), "w"));
  if (!eventFile_) return fail("--event-log: cannot write " + opt_.eventLog);
  return std::nullopt;
}

// The data folder, held by this game alone, and the store in it.
std::optional<int> GameRun::openStorage() {
  std::string inUse;
  storage_ = AppStorage::open(opt_, &inUse);
  if (!storage_) return inUse.empty() ? 1 : folderInUse(opt_, inUse);
  return std::nullopt;
}

// The world, its random source and local clock, and the session that hands the settings to
// the game and installs the desktop's host activity.
void GameRun::makeWorld() {
  world_ = std::make_unique<scene::World>();
  scene::World& world = *world_;
  world.setScreenSize(opt_.screen);
  if (opt_.seed) world.random().seed(*opt_.seed);
  clockProvider_.emplace();
  if (recorded_) {
    const scene::LocalDateTime start = header_.clock;
    scene::setLocalDateTimeProvider([&world, start] { return laterBy(start, world.time()); });
  }
  session_ = std::make_unique<DesktopSession>(world, *storage_, opt_);
  if (!opt_.date.empty() && !recorded_) {
    const daily::Day d = *daily::parse(opt_.date);
    scene::setUtcDateTimeProvider([d] { return scene::LocalDateTime{d.year, d.month, d.day, 12}; });
  }
}

void GameRun::startSound() {
  scene::setDesktopIdentity(ORBELLE_APP_ID, "Orbelle");
  // The sound device opens once the first frame is on screen; the music asked for before that
  // starts then.
  if (!opt_.headless) audio_ = std::make_shared<scene::DeferredAudio>();
  scene::setAudioBackend(audio_);  // null: the silent backend
}

std::optional<int> GameRun::startRecorder() {
  if (!opt_.record.empty()) {
    std::string why;
    recorder_ = Recorder::open(opt_.record, header_, *world_, &why);
    if (!recorder_) return fail("--record: " + why);
  }
  if (replay_) replayer_ = std::make_unique<Replayer>(*world_, *replay_);
  return std::nullopt;
}

std::optional<int> GameRun::registerPages() {
  prefabs::setOfferedLinks({!opt_.links.moreGames.empty(), !opt_.links.store.empty()});
  prefabs::registerGameScene(*world_);
  if (!prefabs::gameSceneComplete(*world_)) {
    scene::Log::error("a page of the game has no template; nothing to play");
    return 1;
  }
  prefabs::registerDesktopOverlays(*world_, prefabs::gameLayers());
  prefabs::registerKeyCursor(*world_);
  return std::nullopt;
}

// Unpaced (headless with an end: a frame count, autoplay or a replay): nothing sleeps and
// nothing is drawn, frames run as fast as they compute. Stepped: the frame clock moves one step
// a frame, and a web request ends in the frame after it was made, so the game does not depend
// on how fast the machine or the network is. A headless game with no end keeps real time
// rather than spin a core for ever.
void GameRun::choosePacing() {
  windowed_ = !opt_.headless;
  // Less motion when asked for, or when the desktop of a window has its animations off. A
  // headless run has no desktop to ask.
  // The desktop is asked by a helper while the game starts; its answer is taken before the
  // first frame that follows it, long before a page can slide.
  Motion::reduced = opt_.reducedMotion;
  if (!Motion::reduced && windowed_ && !replayer_ && !recorder_) {
    const std::string self = selfPath();
    motionQuery_ = std::make_unique<scene::DesktopMotionQuery>(
        self.empty() ? std::vector<std::string>{}
                     : std::vector<std::string>{self, kDesktopMotionFlag});
  }
  if (Motion::reduced) reduceMotion();
  unpaced_ = !windowed_ && (opt_.autoplay || opt_.autoplayDaily || replayer_ || opt_.frames);
  stepped_ = unpaced_ || recorder_;
  if (stepped_) {
    scene::WebLimits limits;
    limits.lockstep = true;
    platform::setWebLimits(*world_, limits);
  }
}

// The game's root, and the editor's folder and level checker.
void GameRun::startGame() {
  world_->instantiate(prefabs::kGameSceneTemplate);
  // The editor saves new levels in the data folder and checks them with this program.
  EditorPage::DefaultFolder =
      ((opt_.dataDir.empty() ? scene::DataFolder::defaultPath() : opt_.dataDir) + "/levels");
  if (const std::string self = selfPath(); !self.empty())
    EditorPage::StartCheck = BackgroundCheck::starter(self);
  editFile_ = opt_.edit;
}

void GameRun::startEventLog() {
  if (!eventFile_ && !recorder_ && !replayer_) return;
  std::FILE* f = eventFile_.get();
  // Flushed line by line: a game that dies leaves its log up to there.
  events_ = std::make_shared<EventLog>(*world_, [f](const std::string& line) {
    if (f && std::fprintf(f, "%s\n", line.c_str()) > 0) std::fflush(f);
  });
}

// The daily game: its session always; its recording, upload and leaderboard in a game of the
// player's own (a recorded or replayed one is offline and has its recording already).
void GameRun::startDaily() {
  dailyReplay_ = replay_ && !replay_->daily.empty();
  if (!recorded_) makeDailyBoard();
  DailySession::Setup setup;
  setup.version = ORBELLE_VERSION;
  setup.screen = opt_.screen;
  setup.developer = opt_.developer;
  if (dailyBoard_) {
    DailyBoard* b = dailyBoard_.get();
    // The folder is made with the first daily game's recording.
    setup.recordPath = [b](const std::string& day) {
      const std::string path = b->recordingPath(day);
      scene::createFolder(std::filesystem::path(path).parent_path().string());
      return path;
    };
  }
  dailySession_ = std::make_unique<DailySession>(
      *world_, setup, [this](const std::string& day, int score, const std::string& text) {
        if (dailyBoard_) dailyBoard_->submit(day, score, text);
      });
  dailyHooks_.emplace();
  dailygame::setHooks({[this](const std::string& day) { dailySession_->request(day); },
                       [this](const std::string& day) {
                         if (dailyBoard_) dailyBoard_->show(day);
                       }});
}

void GameRun::makeDailyBoard() {
  dailyBoard_ = std::make_unique<DailyBoard>(
      *world_, session_->activity(),
      DailyBoard::Setup{
          PhoneInterface::adaptationHost(GameData::ServerHost, GameData::SyncServicePort) +
              "/daily",
          storage_->dataFolder() + "/daily"});
}

void GameRun::startAutoplay() {
  auto print = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  if (opt_.autoplayDaily) {
    Autoplay::Options o;
    o.seed = opt_.seed.value_or(1);
    o.daily = true;
    autoplay_ = std::make_unique<Autoplay>(*world_, o, print);
    autoplay_->onDailyBusy([this] { return dailyBoard_ && dailyBoard_->busy(); });
  } else if (opt_.autoplay) {
    Autoplay::Options o{opt_.autoplay->first, opt_.autoplay->second, opt_.seed.value_or(1)};
    o.rounds = opt_.rounds;
    o.mode = opt_.autoplayMode;
    autoplay_ = std::make_unique<Autoplay>(*world_, o, print);
    if (recorder_) autoplay_->onLevelChosen([this](int level) { recorder_->levelChosen(level); });
  }
}

// The clock counts from the launch. The first two frames run before the window opens (the
// first starts the game's controller, which makes the start-up timer; the second starts the
// timer), so that timer runs while the display is set up.
void GameRun::runFramesBeforeTheWindow() {
  clock_ = std::make_unique<scene::RealClock>(launched_);
  if (!windowed_ || stepped_ || autoplay_ || replayer_ || opt_.frames) return;
  for (int i = 0; i < 2; ++i) {
    world_->runFrame(clock_->now());
    if (events_) events_->afterFrame();
    ++frames_;
  }
}

std::optional<int> GameRun::openWindow() {
  if (!opt_.headless) {
    const std::string icon = scene::resourcePath("art/app_icon.png").value_or("");
    // The menu's background until the game's first page is up; the night sky, dimmed, in the
    // bars beside the game when the window's shape is not the game's.
    window_ = scene::Window::open({"Orbelle", opt_.screen, opt_.renderer, placement_, icon,
                                   prefabs::kLaunchPicture, "art/ui/letterbox.png"});
    if (!window_) {
      std::fprintf(stderr, "orbelle: no window could be opened. %s\n", kRunAdvice);
      scene::setAudioBackend(nullptr);
      return 1;
    }
  }
  if (window_) {
    scene::Window* w = window_.get();
    w->setStopFlag(&gStop);
    world_->setWaker([w] { w->wake(); });
    quitSignals_->setWaker([w] { w->wake(); });
  }
  nullRenderer_ = std::make_unique<scene::NullRenderer>(opt_.screen);
  return std::nullopt;
}

// Keys and controllers for a player at the window; never while the game plays by itself.
void GameRun::startInput() {
  if (window_ && !autoplay_ && !replayer_) {
    input_ = std::make_unique<DesktopInput>(*world_, [this] { window_->toggleFullscreen(); });
    window_->setInputListener([this](const scene::InputEvent& e) { input_->handle(e); });
  }
  started_ = std::chrono::steady_clock::now();
}

void GameRun::makeLoop() {
  loop_ = std::make_unique<FrameLoop>(loopParts());
}

FrameLoop::Parts GameRun::loopParts() {
  scene::Renderer& renderer = window_ ? static_cast<scene::Renderer&>(*window_)
                                      : static_cast<scene::Renderer&>(*nullRenderer_);
  FrameLoop::Parts parts{*world_, renderer, *clock_};
  parts.window = window_.get();
  parts.audio = audio_.get();
  parts.input = input_.get();
  parts.autoplay = autoplay_.get();
  parts.replayer = replayer_.get();
  parts.recorder = recorder_.get();
  parts.events = events_.get();
  parts.stop = &gStop;
  parts.frames = opt_.frames.value_or(0);
  parts.framesRun = frames_;
  parts.unpaced = unpaced_;
  parts.stepped = stepped_;
  parts.debug = opt_.debug;
  // The page's animation frames call the loop; nothing may sleep in them.
  parts.waiting = scene::kBrowser ? FrameLoop::Waiting::Poll : FrameLoop::Waiting::Sleep;
  parts.daily = dailySession_.get();
  // A replayed daily game's recording starts with the daily game: until then the program starts
  // up as any other, then the daily game begins as it did when it was played.
  parts.replaying = [this] { return !dailyReplay_ || dailyBegun_; };
  if (dailyReplay_) parts.digest = [this] { return dailySession_->digest(); };
  parts.beforeFrame = [this](std::string* why) { return beforeFrame(why); };
  parts.afterEvents = [this] {
    dailySession_->afterFrame();
    if (dailyBoard_) dailyBoard_->afterFrame();
  };
  parts.afterFrame = [this] {
    if (!editFile_) return;
    GameControl* control = GameControl::find(*world_);
    if (control && control->shownPage<MenuPage>()) {
      control->GoToPage(GameControl::EDIT_INDEX, scene::makeParams({{"File", *editFile_}}));
      editFile_.reset();
    }
  };
  return parts;
}

void GameRun::reduceMotion() {
  Motion::reduced = true;
  scene::Log::info("motion: reduced (no field shake, short page slides)");
}

bool GameRun::beforeFrame(std::string* why) {
  if (motionQuery_)
    if (const auto answer = motionQuery_->poll();
        answer != scene::DesktopMotionQuery::Answer::None) {
      if (answer == scene::DesktopMotionQuery::Answer::Off) reduceMotion();
      motionQuery_.reset();
    }
  if (dailyReplay_ && !dailyBegun_ && !beginDailyReplay(why)) return false;
  dailySession_->beforeFrame();
  session_->activity().holdMessages(dailySession_->active());
  // Nothing lies over a daily game's board that its replay would not have.
  if (dailySession_->active() && dailyBoard_) dailyBoard_->close();
  return true;
}

// A replayed daily game begins once the first page has been still a while and the recorded
// start is due; false when it cannot begin.
bool GameRun::beginDailyReplay(std::string* why) {
  scene::World& world = *world_;
  GameControl* c = GameControl::find(world);
  dailyStill_ = c && c->CurGameView && !c->PreGameView ? dailyStill_ + 1 : 0;
  const bool due = static_cast<double>(world.frameCount() + 1) * kFrame > replay_->start ||
                   world.frameCount() >= kDailyPreludeFrames;
  if (dailyStill_ > kDailySettleFrames && due) {
    if (!dailySession_->beginReplay(*replay_, why)) return false;
    replayer_->setFrameOrigin(dailySession_->frameOrigin());
    dailyBegun_ = true;
  } else if (world.frameCount() > kDailyPreludeFrames + 1200) {
    *why = "the game did not come up to start the daily game";
    return false;
  }
  return true;
}

// Everything after the last frame, in order: the sound, the quit, the last upload, the
// files the run writes, the window.
int GameRun::finish() {
  quitWorld();
  int rc = checkRecording(loop_->rc(), loop_->why());
  rc = writeOutputs(rc);
  closeWindowAndSound();
  return rc;
}

void GameRun::quitWorld() {
  // The sound stops now; its device takes a few buffers to close, meanwhile the game saves.
  if (audio_) audio_->closeInBackground();
  // Components hear of the quit first (the game flushes its progress); the store is still open.
  world_->quit();
  EditorPage::StartCheck = nullptr;
  if (events_) events_->quit();
  // The quit's progress upload is under way: let it go out instead of dropping it with the
  // process, for a few seconds at most. A recorded game is offline and ends as recorded.
  if (recorded_) return;
  scene::WebClient& web = platform::webClient(*world_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (web.pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
    web.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The recording written whole, the replay gone the recorded way.
int GameRun::checkRecording(int rc, std::string why) {
  if (recorder_ && !recorder_->finish(events_->digest())) {
    std::fprintf(stderr, "orbelle: --record: %s was not written whole\n", opt_.record.c_str());
    rc = 1;
  }
  if (!replayer_) return rc;
  std::string note;
  if (rc == 0 &&
      !replayer_->finish(dailyReplay_ ? dailySession_->digest() : events_->digest(), &why, &note))
    rc = 4;
  if (rc == 0 && dailyReplay_) rc = checkDailyReplay(rc, &why);
  if (!note.empty()) std::fprintf(stderr, "replay: %s\n", note.c_str());
  if (rc != 0)
    std::fprintf(stderr, "replay: %s\n", why.c_str());
  else
    std::printf("replay: %llu frames, the recorded game\n",
                static_cast<unsigned long long>(world_->frameCount()));
  return rc;
}

// A daily game's replay says what it played: the server takes the day and score from here.
int GameRun::checkDailyReplay(int rc, std::string* why) {
  const Recording::Event* end = replay_->end();
  if (!end || !dailySession_->endScore() || dailySession_->endFrame() != end->frame) {
    *why = "the daily game did not end where its recording does";
    return 4;
  }
  if (end->score != *dailySession_->endScore()) {
    *why = "the daily game ended on " + std::to_string(*dailySession_->endScore()) +
           " points, not the recorded " + std::to_string(end->score);
    return 4;
  }
  std::printf("daily: %s score %d\n", replay_->daily.c_str(), *dailySession_->endScore());
  return rc;
}

// The event log's last lines, the screenshot, autoplay's summary.
int GameRun::writeOutputs(int rc) {
  if (eventFile_ && (std::fflush(eventFile_.get()) != 0 || std::ferror(eventFile_.get()))) {
    std::fprintf(stderr, "orbelle: --event-log: %s was not written whole\n", opt_.eventLog.c_str());
    rc = 1;
  }
  if (!opt_.screenshot.empty()) {
    scene::OffscreenRenderer shot(world_->screenSize());
    shot.draw(*world_);
    if (!shot.ok() || !shot.savePng(opt_.screenshot)) rc = 1;
  }
  if (autoplay_) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::printf("%s\n", autoplay_->summary(elapsed).c_str());
    if (rc == 0) rc = autoplay_->exitCode();
  }
  return rc;
}

void GameRun::closeWindowAndSound() {
  if (window_) windowsettings::save(windowFile_, window_->placement());
  input_.reset();
  world_->setWaker(nullptr);
  quitSignals_->setWaker(nullptr);
  window_.reset();
  // The device closes here, not after the world and the store are gone.
  scene::setAudioBackend(nullptr);
  audio_.reset();
}

// The order of a run: the options, the programs beside the game, the process's services,
// the data folder, the world and its services, the pages, the window, the loop; the end
// (GameRun::finish and the members' own ends) in the reverse order.
int runGame(int argc, char** argv, std::chrono::steady_clock::time_point launched) {
  keepPicturesOutOfTheHeap();
  const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.exitCode) return *parsed.exitCode;
  scene::Log::setDebug(parsed.options.debug);
  if (std::optional<int> rc = checkDisplayAndResources(parsed.options)) return *rc;
  GameRun run(parsed.options, argv[0], launched);
  if (std::optional<int> rc = run.runOtherProgram()) return *rc;
  run.prefetchFirstPage();
  run.startProcessServices();
  if (std::optional<int> rc = run.prepareRecording()) return *rc;
  if (std::optional<int> rc = run.openEventLogFile()) return *rc;
  if (std::optional<int> rc = run.openStorage()) return *rc;
  run.makeWorld();
  run.startSound();
  if (std::optional<int> rc = run.startRecorder()) return *rc;
  if (std::optional<int> rc = run.registerPages()) return *rc;
  run.choosePacing();
  run.startGame();
  run.startEventLog();
  run.startDaily();
  run.startAutoplay();
  run.runFramesBeforeTheWindow();
  if (std::optional<int> rc = run.openWindow()) return *rc;
  run.startInput();
  run.makeLoop();
  return run.run();
}

}  // namespace

int main(int argc, char** argv) {
  const auto launched = std::chrono::steady_clock::now();
  // The game's web helper: nothing of the game starts in it, and only its errors are logged.
  if (argc == 2 && std::strcmp(argv[1], kWebHelperFlag) == 0) {
    scene::Log::setSink([](scene::LogLevel level, std::string_view line) {
      if (level == scene::LogLevel::Error)
        std::fprintf(stderr, "orbelle web helper: %.*s\n", static_cast<int>(line.size()),
                     line.data());
    });
    return scene::runWebHelper(STDIN_FILENO);
  }
  // The desktop's animations switch, read for the game (GIO's threads are left running).
  if (argc == 2 && std::strcmp(argv[1], kDesktopMotionFlag) == 0)
    std::_Exit(scene::answerDesktopMotion(STDOUT_FILENO));
  const int rc = runGame(argc, argv, launched);
  // Everything the game keeps is saved and closed by now. The sound device may still be
  // draining its last buffers, which SDL waits out in full: the process ends without them.
  if (scene::audioClosing()) {
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}
