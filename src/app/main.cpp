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
#include "scene/Audio.h"
#include "scene/Clock.h"
#include "scene/DesktopIdentity.h"
#include "scene/DesktopMotion.h"
#include "scene/Device.h"
#include "scene/Files.h"
#include "scene/Host.h"
#include "scene/Log.h"
#include "scene/PicturePrefetch.h"
#include "scene/Platform.h"
#include "scene/Prefs.h"
#include "scene/RenderOffscreen.h"
#include "scene/Renderer.h"
#include "scene/Web.h"
#include "scene/Window.h"
#include "scene/World.h"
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
        if (h->loop.step()) return;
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

int runGame(int argc, char** argv, std::chrono::steady_clock::time_point launched) {
  // Pictures are decoded into large buffers and let go once their textures are made; with a
  // fixed threshold those always come from (and go back to) the system instead of staying in
  // the heap as holes once malloc has raised its own threshold.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.exitCode) return *parsed.exitCode;
  AppOptions opt = parsed.options;
  scene::Log::setDebug(opt.debug);
  // Said before anything starts, so a player without a desktop reads one line, not a log.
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
  if (!opt.makePack.empty()) return PackMaker::run(opt.makePack);
  // The window's kept placement, and the first page's pictures decoding on a thread of their
  // own while the game and its window start: the launch picture first, straight at the size
  // the window will show it if the kept placement says (else the screen's own), then the
  // menu's.
  const std::string windowFile = windowsettings::defaultPath();
  std::optional<scene::WindowPlacement> placement;
  if (!opt.headless && !opt.checkLevels) {
    placement = windowsettings::load(windowFile);
    const scene::ScreenSize out = placement && !placement->fullscreen
                                      ? scene::ScreenSize{placement->width, placement->height}
                                      : opt.screen;
    const scene::Viewport vp = scene::letterbox(opt.screen, out.width, out.height);
    scene::prefetchPictureToFit(prefabs::kLaunchPicture, static_cast<int>(vp.w),
                                static_cast<int>(vp.h));
    scene::prefetchPictures(prefabs::startupPictures());
  }
  if (opt.checkLevels) {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    return LevelChecker::run(
        {*opt.checkLevels, opt.plays, opt.seed.value_or(1), ec ? std::string(argv[0]) : self});
  }
  // Before the store, the world, the web client and the window start threads of their own.
  QuitSignals quitSignals(gStop);
  // libcurl and the libraries under it stay out of the game: transfers run in this same
  // program started as a helper, which lives only while there is something to fetch.
  {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (!ec && !self.empty()) scene::setWebHelper(scene::spawnWebHelper({self, kWebHelperFlag}));
  }

  // A recorded game and its replay start alike: the recorded seed, screen and local clock, no
  // saved data, no network, one frame clock step per frame.
  Recording header;
  std::optional<Recording> replay;
  if (!opt.replay.empty()) {
    const std::optional<std::string> text = scene::readText(opt.replay, kRecordingCap);
    if (!text) return fail("--replay: cannot read " + opt.replay);
    std::string why;
    replay = Recording::parse(*text, &why);
    if (!replay) return fail("--replay " + opt.replay + ": " + why);
    if (replay->fps != kFps) return fail("--replay: only recordings at 60 frames a second");
    if (!replay->daily.empty() && replay->version != ORBELLE_VERSION)
      return fail("--replay " + opt.replay + ": recorded by version " +
                  (replay->version.empty() ? std::string("unknown") : replay->version) +
                  " of the game, not " + ORBELLE_VERSION);
    header.seed = replay->seed;
    header.clock = replay->clock;
    opt.screen = replay->screen;
    opt.developer = replay->developer;
  } else if (!opt.record.empty()) {
    header.seed = opt.seed ? *opt.seed : std::random_device{}();
    header.screen = opt.screen;
    header.fps = kFps;
    header.clock = scene::localDateTime();
    header.developer = opt.developer;
  }
  const bool recorded = replay || !opt.record.empty();
  std::unique_ptr<FreshDataFolder> fresh;
  if (recorded) {
    std::string why;
    fresh = FreshDataFolder::make(opt.dataDir, &why);
    if (!fresh) return fail(why);
    opt.dataDir = fresh->path();
    opt.seed = header.seed;
    opt.serverHost = opt.contentHost = kOfflineHost;
  }
  std::unique_ptr<std::FILE, CloseFile> eventFile;
  if (!opt.eventLog.empty()) {
    eventFile.reset(std::fopen(opt.eventLog.c_str(), "w"));
    if (!eventFile) return fail("--event-log: cannot write " + opt.eventLog);
  }

  // Declared in this order so they end in the reverse one: the session (host activity and
  // its channel) before the world, the world (and with it every component) before the store.
  std::string inUse;
  const std::unique_ptr<AppStorage> storage = AppStorage::open(opt, &inUse);
  if (!storage) return inUse.empty() ? 1 : folderInUse(opt, inUse);
  scene::World world;
  world.setScreenSize(opt.screen);
  if (opt.seed) world.random().seed(*opt.seed);
  ClockProvider clockProvider;
  if (recorded) {
    const scene::LocalDateTime start = header.clock;
    scene::setLocalDateTimeProvider([&world, start] { return laterBy(start, world.time()); });
  }
  DesktopSession session(world, *storage, opt);
  if (!opt.date.empty() && !recorded) {
    const daily::Day d = *daily::parse(opt.date);
    scene::setUtcDateTimeProvider([d] { return scene::LocalDateTime{d.year, d.month, d.day, 12}; });
  }

  scene::setDesktopIdentity(ORBELLE_APP_ID, "Orbelle");
  // The sound device opens once the first frame is on screen; the music asked for before that
  // starts then.
  std::shared_ptr<scene::DeferredAudio> audio;
  if (!opt.headless) audio = std::make_shared<scene::DeferredAudio>();
  scene::setAudioBackend(audio);  // null: the silent backend

  std::unique_ptr<Recorder> recorder;
  if (!opt.record.empty()) {
    std::string why;
    recorder = Recorder::open(opt.record, header, world, &why);
    if (!recorder) return fail("--record: " + why);
  }
  std::unique_ptr<Replayer> replayer;
  if (replay) replayer = std::make_unique<Replayer>(world, *replay);

  prefabs::setOfferedLinks({!opt.links.moreGames.empty(), !opt.links.store.empty()});
  prefabs::registerGameScene(world);
  if (!prefabs::gameSceneComplete(world)) {
    scene::Log::error("a page of the game has no template; nothing to play");
    return 1;
  }
  prefabs::registerDesktopOverlays(world, prefabs::gameLayers());
  prefabs::registerKeyCursor(world);

  // Unpaced (headless with an end: a frame count, autoplay or a replay): nothing sleeps and
  // nothing is drawn, frames run as fast as they compute. Stepped: the frame clock moves one step
  // a frame, and a web request ends in the frame after it was made, so the game does not depend
  // on how fast the machine or the network is. A headless game with no end keeps real time
  // rather than spin a core for ever.
  const bool windowed = !opt.headless;
  // Less motion when asked for, or when the desktop of a window has its animations off. A
  // headless run has no desktop to ask.
  Motion::reduced = opt.reducedMotion;
  if (!Motion::reduced && windowed && !replayer && !recorder) {
    const std::optional<bool> animations = scene::desktopAnimationsEnabled();
    Motion::reduced = animations && !*animations;
  }
  if (Motion::reduced) scene::Log::info("motion: reduced (no field shake, short page slides)");
  const bool unpaced = !windowed && (opt.autoplay || opt.autoplayDaily || replayer || opt.frames);
  const bool stepped = unpaced || recorder;
  if (stepped) {
    scene::WebLimits limits;
    limits.lockstep = true;
    platform::setWebLimits(world, limits);
  }
  world.instantiate(prefabs::kGameSceneTemplate);
  // The editor saves new levels in the data folder and checks them with this program.
  EditorPage::DefaultFolder =
      ((opt.dataDir.empty() ? scene::DataFolder::defaultPath() : opt.dataDir) + "/levels");
  {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (!ec && !self.empty()) EditorPage::StartCheck = BackgroundCheck::starter(self);
  }
  // --edit: the editor as soon as the menu is up.
  std::optional<std::string> editFile = opt.edit;

  std::shared_ptr<EventLog> events;
  if (eventFile || recorder || replayer) {
    std::FILE* f = eventFile.get();
    // Flushed line by line: a game that dies leaves its log up to there.
    events = std::make_shared<EventLog>(world, [f](const std::string& line) {
      if (f && std::fprintf(f, "%s\n", line.c_str()) > 0) std::fflush(f);
    });
  }
  // The daily game: its session always; its recording, upload and leaderboard in a game of the
  // player's own (a recorded or replayed one is offline and has its recording already).
  const bool dailyReplay = replay && !replay->daily.empty();
  std::unique_ptr<DailyBoard> dailyBoard;
  if (!recorded) {
    dailyBoard = std::make_unique<DailyBoard>(
        world, session.activity(),
        DailyBoard::Setup{
            PhoneInterface::adaptationHost(GameData::ServerHost, GameData::SyncServicePort) +
                "/daily",
            storage->dataFolder() + "/daily"});
  }
  DailySession::Setup dailySetup;
  dailySetup.version = ORBELLE_VERSION;
  dailySetup.screen = opt.screen;
  dailySetup.developer = opt.developer;
  if (dailyBoard) {
    DailyBoard* b = dailyBoard.get();
    // The folder is made with the first daily game's recording.
    dailySetup.recordPath = [b](const std::string& day) {
      const std::string path = b->recordingPath(day);
      scene::createFolder(std::filesystem::path(path).parent_path().string());
      return path;
    };
  }
  DailySession dailySession(
      world, dailySetup, [&dailyBoard](const std::string& day, int score, const std::string& text) {
        if (dailyBoard) dailyBoard->submit(day, score, text);
      });
  DailyHooks dailyHooks;
  dailygame::setHooks({[&dailySession](const std::string& day) { dailySession.request(day); },
                       [&dailyBoard](const std::string& day) {
                         if (dailyBoard) dailyBoard->show(day);
                       }});
  bool dailyBegun = false;
  uint64_t dailyStill = 0;  // frames the first page has been still, before a replayed daily game

  std::unique_ptr<Autoplay> autoplay;
  if (opt.autoplayDaily) {
    Autoplay::Options o;
    o.seed = opt.seed.value_or(1);
    o.daily = true;
    autoplay = std::make_unique<Autoplay>(world, o, [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
    autoplay->onDailyBusy([&dailyBoard] { return dailyBoard && dailyBoard->busy(); });
  } else if (opt.autoplay) {
    Autoplay::Options o{opt.autoplay->first, opt.autoplay->second, opt.seed.value_or(1)};
    o.rounds = opt.rounds;
    o.mode = opt.autoplayMode;
    autoplay = std::make_unique<Autoplay>(world, o, [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
    if (recorder) autoplay->onLevelChosen([&recorder](int level) { recorder->levelChosen(level); });
  }
  // The clock counts from the launch. The first two frames run before the window opens (the
  // first starts the game's controller, which makes the start-up timer; the second starts the
  // timer), so that timer runs while the display is set up.
  scene::RealClock clock(launched);
  uint64_t frames = 0;
  if (windowed && !stepped && !autoplay && !replayer && !opt.frames)
    for (int i = 0; i < 2; ++i) {
      world.runFrame(clock.now());
      if (events) events->afterFrame();
      ++frames;
    }

  std::unique_ptr<scene::Window> window;
  if (!opt.headless) {
    const std::string icon = scene::resourcePath("art/app_icon.png").value_or("");
    // The menu's background until the game's first page is up; the night sky, dimmed, in the
    // bars beside the game when the window's shape is not the game's.
    window = scene::Window::open({"Orbelle", opt.screen, opt.renderer, placement, icon,
                                  prefabs::kLaunchPicture, "art/ui/letterbox.png"});
    if (!window) {
      std::fprintf(stderr, "orbelle: no window could be opened. %s\n", kRunAdvice);
      scene::setAudioBackend(nullptr);
      return 1;
    }
  }
  if (window) {
    scene::Window* w = window.get();
    w->setStopFlag(&gStop);
    world.setWaker([w] { w->wake(); });
    quitSignals.setWaker([w] { w->wake(); });
  }
  scene::NullRenderer nullRenderer(opt.screen);
  scene::Renderer& renderer = window ? static_cast<scene::Renderer&>(*window) : nullRenderer;

  // Keys and controllers for a player at the window; never while the game plays by itself.
  std::unique_ptr<DesktopInput> input;
  if (window && !autoplay && !replayer) {
    input = std::make_unique<DesktopInput>(world, [&window] { window->toggleFullscreen(); });
    window->setInputListener([&input](const scene::InputEvent& e) { input->handle(e); });
  }
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };

  FrameLoop::Parts parts{world, renderer, clock};
  parts.window = window.get();
  parts.audio = audio.get();
  parts.input = input.get();
  parts.autoplay = autoplay.get();
  parts.replayer = replayer.get();
  parts.recorder = recorder.get();
  parts.events = events.get();
  parts.stop = &gStop;
  parts.frames = opt.frames.value_or(0);
  parts.framesRun = frames;
  parts.unpaced = unpaced;
  parts.stepped = stepped;
  parts.debug = opt.debug;
  // The page's animation frames call the loop; nothing may sleep in them.
  parts.waiting = scene::kBrowser ? FrameLoop::Waiting::Poll : FrameLoop::Waiting::Sleep;
  parts.daily = &dailySession;
  // A replayed daily game's recording starts with the daily game: until then the program starts
  // up as any other, then the daily game begins as it did when it was played.
  parts.replaying = [&] { return !dailyReplay || dailyBegun; };
  if (dailyReplay) parts.digest = [&dailySession] { return dailySession.digest(); };
  parts.beforeFrame = [&](std::string* why) {
    if (dailyReplay && !dailyBegun) {
      GameControl* c = GameControl::find(world);
      dailyStill = c && c->CurGameView && !c->PreGameView ? dailyStill + 1 : 0;
      const bool due = static_cast<double>(world.frameCount() + 1) * kFrame > replay->start ||
                       world.frameCount() >= kDailyPreludeFrames;
      if (dailyStill > kDailySettleFrames && due) {
        if (!dailySession.beginReplay(*replay, why)) return false;
        replayer->setFrameOrigin(dailySession.frameOrigin());
        dailyBegun = true;
      } else if (world.frameCount() > kDailyPreludeFrames + 1200) {
        *why = "the game did not come up to start the daily game";
        return false;
      }
    }
    dailySession.beforeFrame();
    session.activity().holdMessages(dailySession.active());
    // Nothing lies over a daily game's board that its replay would not have.
    if (dailySession.active() && dailyBoard) dailyBoard->close();
    return true;
  };
  parts.afterEvents = [&dailySession, &dailyBoard] {
    dailySession.afterFrame();
    if (dailyBoard) dailyBoard->afterFrame();
  };
  parts.afterFrame = [&world, &editFile] {
    if (!editFile) return;
    GameControl* control = GameControl::find(world);
    if (control && control->shownPage<MenuPage>()) {
      control->GoToPage(GameControl::EDIT_INDEX, scene::makeParams({{"File", *editFile}}));
      editFile.reset();
    }
  };
  FrameLoop loop(std::move(parts));
  // Everything after the last frame, in order: the sound, the quit, the last upload, the
  // files the run writes, the window.
  auto finish = [&]() -> int {
    int rc = loop.rc();
    std::string why = loop.why();
    // The sound stops now; its device takes a few buffers to close, meanwhile the game saves.
    if (audio) audio->closeInBackground();
    // Components hear of the quit first (the game flushes its progress); the store is still open.
    world.quit();
    EditorPage::StartCheck = nullptr;
    if (events) events->quit();
    // The quit's progress upload is under way: let it go out instead of dropping it with the
    // process, for a few seconds at most. A recorded game is offline and ends as recorded.
    if (!recorded) {
      scene::WebClient& web = platform::webClient(world);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (web.pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
        web.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (recorder && !recorder->finish(events->digest())) {
      std::fprintf(stderr, "orbelle: --record: %s was not written whole\n", opt.record.c_str());
      rc = 1;
    }
    if (replayer) {
      std::string note;
      if (rc == 0 &&
          !replayer->finish(dailyReplay ? dailySession.digest() : events->digest(), &why, &note))
        rc = 4;
      // A daily game's replay says what it played: the server takes the day and score from here.
      if (rc == 0 && dailyReplay) {
        const Recording::Event* end = replay->end();
        if (!end || !dailySession.endScore() || dailySession.endFrame() != end->frame) {
          why = "the daily game did not end where its recording does";
          rc = 4;
        } else if (end->score != *dailySession.endScore()) {
          why = "the daily game ended on " + std::to_string(*dailySession.endScore()) +
                " points, not the recorded " + std::to_string(end->score);
          rc = 4;
        } else {
          std::printf("daily: %s score %d\n", replay->daily.c_str(), *dailySession.endScore());
        }
      }
      if (!note.empty()) std::fprintf(stderr, "replay: %s\n", note.c_str());
      if (rc != 0)
        std::fprintf(stderr, "replay: %s\n", why.c_str());
      else
        std::printf("replay: %llu frames, the recorded game\n",
                    static_cast<unsigned long long>(world.frameCount()));
    }
    if (eventFile && (std::fflush(eventFile.get()) != 0 || std::ferror(eventFile.get()))) {
      std::fprintf(stderr, "orbelle: --event-log: %s was not written whole\n",
                   opt.eventLog.c_str());
      rc = 1;
    }

    if (!opt.screenshot.empty()) {
      scene::OffscreenRenderer shot(world.screenSize());
      shot.draw(world);
      if (!shot.ok() || !shot.savePng(opt.screenshot)) rc = 1;
    }
    if (autoplay) {
      std::printf("%s\n", autoplay->summary(elapsed()).c_str());
      if (rc == 0) rc = autoplay->exitCode();
    }
    if (window) windowsettings::save(windowFile, window->placement());
    input.reset();
    world.setWaker(nullptr);
    quitSignals.setWaker(nullptr);
    window.reset();
    // The device closes here, not after the world and the store are gone.
    scene::setAudioBackend(nullptr);
    audio.reset();
    return rc;
  };
  return runHost(loop, world, finish);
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
  const int rc = runGame(argc, argv, launched);
  // Everything the game keeps is saved and closed by now. The sound device may still be
  // draining its last buffers, which SDL waits out in full: the process ends without them.
  if (scene::audioClosing()) {
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}
