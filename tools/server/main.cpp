// orbelle-server: the reference sync service and content server for the desktop game and the
// integration tests. See README.md for the command line and the config file.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "FormFields.h"
#include "OrbelleServer.h"
#include "ServerLog.h"
#include "SyncConfig.h"

namespace {

constexpr const char* kUsage =
    "usage: orbelle-server [options]\n"
    "  --sync-port N      port of the sync service (default 7538; 0 = any free port)\n"
    "  --content-port N   port of the content server (default 7539; 0 = any free port)\n"
    "  --bind ADDR        address to listen on (default 127.0.0.1, loopback only)\n"
    "  --allow-origin O   the origin (http://host:port) of a page whose scripts may read the\n"
    "                     replies: the browser build served from elsewhere\n"
    "  --data DIR         folder of the progress store sync.sqlite3\n"
    "                     (default $XDG_DATA_HOME/orbelle-server or "
    "~/.local/share/orbelle-server)\n"
    "  --database URL     progress store: postgresql://... (or postgres://...) for a\n"
    "                     PostgreSQL database shared by several processes, sqlite:PATH for\n"
    "                     a SQLite file (default: DATA/sync.sqlite3)\n"
    "  --db-connections N PostgreSQL connections kept open (default 8)\n"
    "  --workers N        event-loop threads per service (default 8)\n"
    "  --per-address N    open connections allowed per client address (default 64)\n"
    "  --max-connections N  open connections per service (default 4000)\n"
    "  --content DIR      folder served by the content server (default: the sample content)\n"
    "  --config FILE      JSON config of the sync service (default: built-in defaults)\n"
    "  --verifier FILE    the game that replays daily results (default: orbelle beside this\n"
    "                     program, or the build's src/orbelle)\n"
    "  --verifiers N      daily replays at once (default 2)\n"
    "  --verify-cpu S     CPU seconds a replay may take (default 30)\n"
    "  --verify-memory MB address space of a replay (default 2048; 0 = no limit)\n"
    "  --verify-wall S    seconds a replay may last (default 60)\n"
    "  --help             this text\n";

// Only builds the path and creates nothing. The test for a leading slash rules out empty and
// relative values alike, so those fall through to the next choice.
std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return std::filesystem::path(xdg) / "orbelle-server";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".local/share/orbelle-server";
  return std::filesystem::current_path() / "orbelle-server-data";
}

// The sample content sits next to the binary in the build folder and under share/ when
// installed; the source copy is the last resort.
std::filesystem::path defaultContentDir(const char* argv0) {
  std::error_code ec;
  // Linux keeps a link to the running binary here. If it cannot be read, the folder part of
  // argv[0] is used, which is empty when the program was found through PATH.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path base = ec ? std::filesystem::path(argv0).parent_path() : exe.parent_path();
  // For /usr/bin/orbelle-server the second candidate is /usr/bin/../share/orbelle-server/content,
  // that is /usr/share/orbelle-server/content. Passing ec keeps is_directory from throwing on a
  // path it cannot examine.
  for (const auto& candidate : {base / "content", base / "../share/orbelle-server/content"}) {
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  }
#ifdef ORBELLE_SERVER_SOURCE_CONTENT
  return ORBELLE_SERVER_SOURCE_CONTENT;
#else
  // Returned without a check that it exists, as is the source copy above.
  return base / "content";
#endif
}

// The game that replays daily results: installed beside the server, or in the build tree.
std::filesystem::path defaultVerifier(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path base =
      ec ? std::filesystem::path(argv0).parent_path() : exe.parent_path();
  for (const auto& candidate : {base / "orbelle", base / "../../src/orbelle"}) {
    if (std::filesystem::is_regular_file(candidate, ec))
      return std::filesystem::weakly_canonical(candidate, ec);
  }
  return {};
}

// Tests the upper limit only and leaves the rest to parseCount: 65535 passes, 65536 does not.
std::optional<int> portArg(std::string_view text) {
  const auto v = orbserver::parseCount(text);
  if (!v || *v > 65535) return std::nullopt;
  return *v;
}

struct CommandLine {
  orbserver::ServerOptions options;
  std::optional<std::filesystem::path> configFile;
  bool dataGiven = false;
  bool contentGiven = false;
  bool verifierGiven = false;
};

// Each setter below takes an option and its value; false (said on stderr) for a bad value.
bool setPort(std::string_view arg, std::string_view value, orbserver::ServerOptions& o) {
  const auto port = portArg(value);
  if (!port) {
    std::fprintf(stderr, "orbelle-server: %s takes a port in 0..65535\n", std::string(arg).c_str());
    return false;
  }
  (arg == "--sync-port" ? o.syncPort : o.contentPort) = *port;
  return true;
}

bool setConnectionCount(std::string_view arg, std::string_view value, orbserver::ServerOptions& o) {
  const auto n = orbserver::parseCount(value);
  if (!n || *n < 1 || *n > 100000) {
    std::fprintf(stderr, "orbelle-server: %s takes a number in 1..100000\n",
                 std::string(arg).c_str());
    return false;
  }
  const int v = static_cast<int>(*n);
  if (arg == "--db-connections") o.storeConnections = v;
  if (arg == "--workers") o.workers = v;
  if (arg == "--per-address") o.connectionsPerAddress = v;
  if (arg == "--max-connections") o.maxConnections = v;
  return true;
}

bool setVerifyLimit(std::string_view arg, std::string_view value, orbserver::ServerOptions& o) {
  const auto n = orbserver::parseCount(value);
  const bool memory = arg == "--verify-memory";
  if (!n || (*n < 1 && !memory) || *n > 100000) {
    std::fprintf(stderr, "orbelle-server: %s takes a number in %s..100000\n",
                 std::string(arg).c_str(), memory ? "0" : "1");
    return false;
  }
  if (arg == "--verifiers") o.daily.verifiers = *n;
  if (arg == "--verify-cpu") o.daily.cpuSeconds = *n;
  if (memory) o.daily.memoryBytes = static_cast<std::uint64_t>(*n) << 20;
  if (arg == "--verify-wall") o.daily.wallSeconds = *n;
  return true;
}

bool setOption(std::string_view arg, std::string_view value, CommandLine& c) {
  orbserver::ServerOptions& o = c.options;
  if (arg == "--sync-port" || arg == "--content-port") return setPort(arg, value, o);
  if (arg == "--db-connections" || arg == "--workers" || arg == "--per-address" ||
      arg == "--max-connections")
    return setConnectionCount(arg, value, o);
  if (arg == "--verifiers" || arg == "--verify-cpu" || arg == "--verify-memory" ||
      arg == "--verify-wall")
    return setVerifyLimit(arg, value, o);
  if (arg == "--verifier") {
    o.daily.verifier = std::string(value);
    c.verifierGiven = true;
  } else if (arg == "--database") {
    o.database = std::string(value);
  } else if (arg == "--allow-origin") {
    o.allowOrigin = std::string(value);
  } else if (arg == "--bind") {
    o.bind = std::string(value);
  } else if (arg == "--data") {
    o.dataDir = std::string(value);
    c.dataGiven = true;
  } else if (arg == "--content") {
    o.contentDir = std::string(value);
    c.contentGiven = true;
  } else if (arg == "--config") {
    c.configFile = std::string(value);
  } else {
    std::fprintf(stderr, "orbelle-server: unknown option %s\n%s", std::string(arg).c_str(), kUsage);
    return false;
  }
  return true;
}

// The options, the defaults of those not given and the config file; an exit code when the
// process ends here.
std::optional<int> parseCommandLine(int argc, char** argv, CommandLine& c) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "orbelle-server: unknown option or missing value: %s\n%s", argv[i],
                   kUsage);
      return 2;
    }
    if (!setOption(arg, argv[++i], c)) return 2;
  }
  orbserver::ServerOptions& o = c.options;
  if (!c.dataGiven) o.dataDir = defaultDataDir();
  if (!c.contentGiven) o.contentDir = defaultContentDir(argv[0]);
  if (!c.verifierGiven) o.daily.verifier = defaultVerifier(argv[0]);
  if (c.configFile) {
    std::string error;
    auto config = orbserver::loadSyncConfig(*c.configFile, error);
    if (!config) {
      std::fprintf(stderr, "orbelle-server: %s\n", error.c_str());
      return 2;
    }
    o.config = std::move(*config);
  }
  return std::nullopt;
}

// The process's signals and descriptor limit, before any thread starts; returns the signals
// that stop the server.
sigset_t prepareProcess() {
  // Only this thread takes the stop signals; the listener threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-reply must not end the process, and neither may a file-size
  // limit: writes past it then fail (EFBIG) and the store answers that request with 500.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);

  // Every descriptor the system allows: the connection caps are fitted to what there is.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  return stopSignals;
}

// Runs both services until a stop signal comes.
int serve(const orbserver::ServerOptions& options, const sigset_t& stopSignals) {
  std::string error;
  auto server = orbserver::OrbelleServer::start(options, error);
  if (!server) {
    std::fprintf(stderr, "orbelle-server: %s\n", error.c_str());
    return 1;
  }
  const std::string host =
      options.bind.find(':') != std::string::npos ? "[" + options.bind + "]" : options.bind;
  orbserver::ServerLog::line("orbelle-server: sync service on http://", host, ":",
                             server->syncPort(), "/ , content server on http://", host, ":",
                             server->contentPort(), "/ (content ", options.contentDir.string(),
                             ", store ", server->storeDescription(), ")");
  orbserver::ServerLog::line("orbelle-server: daily results verified by ",
                             options.daily.verifier.empty() ? std::string("nothing (no game found)")
                                                            : options.daily.verifier.string(),
                             ", ", options.daily.verifiers, " at once");
  int received = 0;
  sigwait(&stopSignals, &received);
  orbserver::ServerLog::line("orbelle-server: signal ", received, ", stopping");
  server->stop();
  orbserver::ServerLog::line("orbelle-server: stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine c;
  if (const std::optional<int> exit = parseCommandLine(argc, argv, c)) return *exit;
  const sigset_t stopSignals = prepareProcess();
  return serve(c.options, stopSignals);
}
