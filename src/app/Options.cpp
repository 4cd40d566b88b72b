#include "app/Options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/LinkOpener.h"
#include "board/GameConfig.h"
#include "data/DailyChallenge.h"
#include "scene/core/Number.h"
#include "scene/storage/Files.h"

namespace {

bool parseUint(std::string_view s, uint64_t& out) {
  return scene::parseNumber(s, out);
}

enum class SizeCheck { Ok, NotASize, TooSmall, TooLarge, Landscape };

SizeCheck parseSize(std::string_view s, scene::ScreenSize& out) {
  const size_t x = s.find('x');
  uint64_t w = 0, h = 0;
  if (x == std::string_view::npos || !parseUint(s.substr(0, x), w) ||
      !parseUint(s.substr(x + 1), h))
    return SizeCheck::NotASize;
  if (w < static_cast<uint64_t>(kMinScreen.width) || h < static_cast<uint64_t>(kMinScreen.height))
    return SizeCheck::TooSmall;
  if (w > 8192 || h > 8192) return SizeCheck::TooLarge;
  if (w > h) return SizeCheck::Landscape;
  out = {static_cast<int>(w), static_cast<int>(h)};
  return SizeCheck::Ok;
}

// "3-17": levels 1 to the highest the board accepts, first not after last.
bool parseRange(std::string_view s, int& first, int& last) {
  const size_t dash = s.find('-');
  uint64_t a = 0, b = 0;
  if (dash == std::string_view::npos || !parseUint(s.substr(0, dash), a) ||
      !parseUint(s.substr(dash + 1), b))
    return false;
  // first needs no upper test of its own, since it is at most last. "5-5" is one level and "5-3"
  // is refused. The limits also make the casts to int below fit.
  if (a < 1 || b < a || b > static_cast<uint64_t>(GameConfig::LEVELS_NUMBER)) return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

// What one option does: reads its value, if any, through the cursor and sets the options.
// Returns what was wrong ("" when nothing was).
struct Cursor {
  const std::vector<std::string>& args;
  size_t i;  // the option's own place; a value moves it on
  ParseResult& r;
  const std::string& name;  // the option as given
  // The next word, whatever it looks like.
  bool value(std::string& out) {
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    return true;
  }
  // The next word unless it is another option.
  std::string optionalValue() {
    if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) return args[++i];
    return std::string();
  }
};
using Setter = std::string (*)(Cursor&);

struct Option {
  const char* name;
  const char* argument;  // shown beside the name in the help, nullptr: none
  const char* help;      // lines joined by '\n'; nullptr: told in the row before it
  Setter set;            // nullptr: a help row for a form of the option above
};

std::string printHelp(Cursor& c);

std::string printVersion(Cursor& c) {
  std::printf("orbelle %s\n", ORBELLE_VERSION);
  c.r.exitCode = 0;
  return {};
}

std::string setDataDir(Cursor& c) {
  AppOptions& o = c.r.options;
  if (!c.value(o.dataDir) || o.dataDir.empty()) return "--data-dir needs a folder";
  return {};
}

std::string setScreen(Cursor& c) {
  std::string v;
  if (!c.value(v)) return "--screen needs WxH, like 480x800";
  switch (parseSize(v, c.r.options.screen)) {
    case SizeCheck::Ok:
      break;
    case SizeCheck::NotASize:
      return "--screen needs WxH, like 480x800";
    case SizeCheck::TooSmall:
      return "--screen " + v + " is smaller than the game can be laid out on; the least is " +
             std::to_string(kMinScreen.width) + "x" + std::to_string(kMinScreen.height);
    case SizeCheck::TooLarge:
      return "--screen " + v + " is larger than 8192 pixels a side";
    case SizeCheck::Landscape:
      return "--screen " + v +
             " is wider than tall: the game is laid out for an upright phone screen, "
             "like 480x800 (the window fits any display, letterboxed)";
  }
  return {};
}

std::string setHeadless(Cursor& c) {
  c.r.options.headless = true;
  return {};
}

// A count from 1 to `most`.
bool countValue(Cursor& c, uint64_t most, uint64_t& n) {
  std::string v;
  return c.value(v) && parseUint(v, n) && n != 0 && n <= most;
}

std::string setFrames(Cursor& c) {
  uint64_t n = 0;
  if (!countValue(c, UINT64_MAX, n)) return "--frames needs a count above 0";
  c.r.options.frames = n;
  return {};
}

std::string setScreenshot(Cursor& c) {
  AppOptions& o = c.r.options;
  if (!c.value(o.screenshot) || o.screenshot.empty()) return "--screenshot needs a file";
  return {};
}

std::string setSeed(Cursor& c) {
  std::string v;
  uint64_t n = 0;
  if (!c.value(v) || !parseUint(v, n)) return "--seed needs a number";
  c.r.options.seed = n;
  return {};
}

std::string setDebug(Cursor& c) {
  c.r.options.debug = true;
  return {};
}

std::string setDeveloper(Cursor& c) {
  c.r.options.developer = true;
  return {};
}

std::string setRenderer(Cursor& c) {
  std::string v;
  if (!c.value(v)) return "--renderer needs a kind";
  scene::RendererKind& kind = c.r.options.renderer;
  if (v == "auto")
    kind = scene::RendererKind::Auto;
  else if (v == "software")
    kind = scene::RendererKind::Software;
  else if (v == "accelerated")
    kind = scene::RendererKind::Accelerated;
  else
    return "unknown renderer " + v;
  return {};
}

std::string setServerHost(Cursor& c) {
  if (!c.value(c.r.options.serverHost)) return "--server-host needs a URL";
  return {};
}

std::string setSyncPort(Cursor& c) {
  uint64_t n = 0;
  if (!countValue(c, 65535, n)) return "--sync-port needs a port from 1 to 65535";
  c.r.options.syncPort = std::to_string(n);
  return {};
}

std::string setContentHost(Cursor& c) {
  if (!c.value(c.r.options.contentHost)) return "--content-host needs a URL";
  return {};
}

std::string setLink(Cursor& c, std::string DesktopLinks::*link) {
  std::string v;
  if (!c.value(v) || !isWebLink(v)) return c.name + " needs an http or https address";
  c.r.options.links.*link = v;
  return {};
}

std::string setMoreGames(Cursor& c) {
  return setLink(c, &DesktopLinks::moreGames);
}
std::string setFaceBook(Cursor& c) {
  return setLink(c, &DesktopLinks::faceBook);
}
std::string setFeedBack(Cursor& c) {
  return setLink(c, &DesktopLinks::feedBack);
}
std::string setStore(Cursor& c) {
  return setLink(c, &DesktopLinks::store);
}

std::string setAutoplay(Cursor& c) {
  AppOptions& o = c.r.options;
  std::string v;
  int first = 0;
  int last = 0;
  const bool given = c.value(v);
  // A mode's name: one game of it (--repeat plays more).
  const std::optional<GameMode> m = given ? gamemode::fromName(v) : std::nullopt;
  if (given && v == "daily") {
    o.autoplayDaily = true;
  } else if (m && *m != GameMode::Level) {
    o.autoplayMode = *m;
    o.autoplay = std::pair{1, 1};
  } else if (!given || !parseRange(v, first, last)) {
    return "--autoplay needs levels FIRST-LAST, like 1-20, or a game: timed, endless, daily";
  } else {
    o.autoplay = std::pair{first, last};
  }
  return {};
}

std::string setReducedMotion(Cursor& c) {
  c.r.options.reducedMotion = true;
  return {};
}

std::string setDate(Cursor& c) {
  std::string v;
  if (!c.value(v) || !daily::parse(v)) return "--date needs a day YYYY-MM-DD";
  c.r.options.date = v;
  return {};
}

std::string setRepeat(Cursor& c) {
  uint64_t n = 0;
  if (!countValue(c, 100000, n)) return "--repeat needs a count from 1 to 100000";
  c.r.options.rounds = static_cast<int>(n);
  return {};
}

std::string setFile(Cursor& c, std::string AppOptions::*file) {
  std::string& f = c.r.options.*file;
  if (!c.value(f) || f.empty()) return c.name + " needs a file";
  return {};
}

std::string setEventLog(Cursor& c) {
  return setFile(c, &AppOptions::eventLog);
}
std::string setRecord(Cursor& c) {
  return setFile(c, &AppOptions::record);
}
std::string setReplay(Cursor& c) {
  return setFile(c, &AppOptions::replay);
}

std::string setCheckLevels(Cursor& c) {
  c.r.options.checkLevels = c.optionalValue();
  return {};
}

std::string setPlays(Cursor& c) {
  uint64_t n = 0;
  if (!countValue(c, 100000, n)) return "--plays needs a count from 1 to 100000";
  c.r.options.plays = static_cast<int>(n);
  return {};
}

std::string setEdit(Cursor& c) {
  c.r.options.edit = c.optionalValue();
  return {};
}

std::string setMakePack(Cursor& c) {
  AppOptions& o = c.r.options;
  if (!c.value(o.makePack) || o.makePack.empty()) return "--make-pack needs a folder";
  return {};
}

// In the order --help lists them.
const Option kOptions[] = {
    {"--help", nullptr, "this text", printHelp},
    {"--version", nullptr, "the version", printVersion},
    {"--data-dir", "DIR",
     "keep saved data in DIR (one game at a time on a folder: a second\n"
     "start on it says so and exits 1)",
     setDataDir},
    {"--screen", "WxH",
     "the screen size the game lays out for (default 480x800, least\n"
     "320x480)",
     setScreen},
    {"--headless", nullptr,
     "no window and no sound device; with --frames, --autoplay or --replay\n"
     "unpaced on a stepped clock (1/60 s a frame), as fast as frames run",
     setHeadless},
    {"--frames", "N", "stop after N frames", setFrames},
    {"--screenshot", "FILE", "draw the last frame offscreen into a PNG file", setScreenshot},
    {"--seed", "N", "seed the game's random source", setSeed},
    {"--debug", nullptr, "debug lines in the log", setDebug},
    {"--developer", nullptr,
     "the game's developer mode: debug lines, saved progress CLEARED at\n"
     "every start, a fixed device id, nothing sent to the desktop host",
     setDeveloper},
    {"--renderer", "KIND", "auto, software or accelerated (default auto: software without a GPU)",
     setRenderer},
    {"--server-host", "URL", "the sync service's host (it listens on the sync port there)",
     setServerHost},
    {"--sync-port", "N", "the sync service's port (default 7538)", setSyncPort},
    {"--content-host", "URL", "the content server", setContentHost},
    {"--link-more-games", "URL, --link-facebook URL, --link-feedback URL",
     "web pages to open when the game asks for the maker's other games,\n"
     "its social page or the feedback page (default: none, only logged)",
     setMoreGames},
    {"--link-facebook", "URL", nullptr, setFaceBook},
    {"--link-feedback", "URL", nullptr, setFeedBack},
    {"--link-store", "URL", "store page prefix; the app's store identifier is appended", setStore},
    {"--autoplay", "FIRST-LAST",
     "play those levels by itself (with --headless: unpaced, no drawing),\n"
     "one line per level and a summary; exit 3 on a broken board rule,\n"
     "else 5 when a level was not available (could not be loaded)",
     setAutoplay},
    {"--reduced-motion", nullptr,
     "no field shake and short page slides (also when the desktop's\n"
     "animations are off); the game plays the same",
     setReducedMotion},
    {"--autoplay", "timed, --autoplay endless",
     "play a game of that mode by itself (--seed N seeds it, --repeat N\n"
     "plays N games one after the other), one line per game",
     nullptr},
    {"--autoplay", "daily",
     "play today's daily game by itself (one a day per data folder), upload\n"
     "it and show its leaderboard; --date YYYY-MM-DD plays that day's",
     nullptr},
    {"--date", "YYYY-MM-DD", "the UTC day the game takes for today (the daily game's board)",
     setDate},
    {"--repeat", "N",
     "autoplay plays its levels N times over in one game, with a memory\n"
     "line every 100 levels",
     setRepeat},
    {"--event-log", "FILE",
     "write what the game does, one line per event with its frame: the same\n"
     "seed and input give the same bytes",
     setEventLog},
    {"--record", "FILE",
     "record the game's input (a window's or autoplay's) for --replay; the\n"
     "game runs offline, from no saved data, one frame = 1/60 s",
     setRecord},
    {"--replay", "FILE", "play a recording back headless; exit 4 when the game goes another way",
     setReplay},
    {"--check-levels", "[DIR]",
     "check the built-in levels (or every level file in DIR) and play each\n"
     "--plays N times (default 20) with autoplay; exit 1 on a bad file",
     setCheckLevels},
    {"--plays", "N", "plays per level for --check-levels", setPlays},
    {"--edit", "[FILE]", "open the level editor on FILE (a level file), or on a new level",
     setEdit},
    {"--make-pack", "DIR",
     "make a level pack of the level files in DIR: a level list of a newer\n"
     "version and the files under DIR/GameConfig/Vantacrest, for\n"
     "orbelle-server --content DIR; exit 1 on a bad file",
     setMakePack},
};

// The option's name and argument fill a column this wide; the help lines start after it.
constexpr size_t kColumn = 23;

std::string helpText() {
  const std::string indent(kColumn, ' ');
  std::string text = "Orbelle, a match-3 puzzle game.\n\n";
  for (const Option& opt : kOptions) {
    if (!opt.help) continue;
    std::string left = std::string("  ") + opt.name;
    if (opt.argument) left += std::string(" ") + opt.argument;
    // A label that fills the column keeps a gap of two; a longer one takes a line of its own.
    if (left.size() < kColumn)
      left.resize(kColumn, ' ');
    else if (left.size() == kColumn)
      left += "  ";
    else
      left += "\n" + indent;
    text += left;
    for (const char* h = opt.help; *h; ++h) {
      text += *h;
      if (*h == '\n') text += indent;
    }
    text += '\n';
  }
  return text;
}

std::string printHelp(Cursor& c) {
  std::string resources = scene::findResourceRoot();
  if (resources.empty()) resources = "not found; searched " + scene::describeResourceSearch();
  std::printf(
      "%s\n\n%s\nSaved progress and the download cache: %s (--data-dir moves them)\n"
      "Built-in levels, art and sound: %s\n",
      usageLine(), helpText().c_str(), scene::DataFolder::defaultPath().c_str(), resources.c_str());
  c.r.exitCode = 0;
  return {};
}

const Option* findOption(const std::string& name) {
  for (const Option& opt : kOptions)
    if (opt.set && name == opt.name) return &opt;
  return nullptr;
}

// Options that cannot go together; "" when these can.
std::string checkCombination(const AppOptions& o) {
  if (o.rounds > 1 && !o.autoplay) return "--repeat goes with --autoplay";
  if (o.autoplay && o.autoplayDaily)
    return "--autoplay takes levels, a mode or daily, not two of them";
  if (o.autoplayDaily && !o.replay.empty())
    return "--replay plays a recording alone, without --autoplay";
  if (!o.replay.empty() && (o.autoplay || !o.record.empty() || o.checkLevels))
    return "--replay plays a recording alone, without --autoplay, --record or --check-levels";
  // A server's answers come when the network brings them; no replay could repeat them.
  if ((!o.record.empty() || !o.replay.empty()) &&
      (!o.serverHost.empty() || !o.syncPort.empty() || !o.contentHost.empty()))
    return "--record and --replay play offline, without --server-host, --sync-port or "
           "--content-host";
  if (o.edit && (o.autoplay || !o.record.empty() || !o.replay.empty() || o.checkLevels))
    return "--edit opens the editor alone, without --autoplay, --record, --replay or "
           "--check-levels";
  return {};
}

}  // namespace

const char* usageLine() {
  return "usage: orbelle [--help] [--version] [--data-dir DIR] [--screen WxH] [--headless] "
         "[--frames N] [--screenshot FILE] [--seed N] [--debug] [--developer] [--reduced-motion] "
         "[--renderer auto|software|accelerated] [--server-host URL] [--sync-port N] "
         "[--content-host URL] "
         "[--link-more-games URL] [--link-facebook URL] [--link-feedback URL] [--link-store URL] "
         "[--autoplay FIRST-LAST|timed|endless|daily] [--date YYYY-MM-DD] [--repeat N] "
         "[--event-log FILE] [--record FILE] "
         "[--replay FILE] [--check-levels [DIR]] [--plays N] [--edit [FILE]] [--make-pack DIR]";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  auto bad = [&](const std::string& why) {
    std::fprintf(stderr, "orbelle: %s\n%s\n", why.c_str(), usageLine());
    r.exitCode = 2;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const Option* opt = findOption(args[i]);
    if (!opt) return bad("unknown option " + args[i]);
    Cursor c{args, i, r, args[i]};
    const std::string why = opt->set(c);
    if (!why.empty()) return bad(why);
    if (r.exitCode) return r;
    i = c.i;
  }
  const std::string why = checkCombination(r.options);
  if (!why.empty()) return bad(why);
  if (!r.options.replay.empty()) r.options.headless = true;
  return r;
}
