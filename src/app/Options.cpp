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
  if (a < 1 || b < a || b > static_cast<uint64_t>(GameConfig::LEVELS_NUMBER)) return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

const char* kHelp =
    "Orbelle, a match-3 puzzle game.\n"
    "\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "  --data-dir DIR       keep saved data in DIR (one game at a time on a folder: a second\n"
    "                       start on it says so and exits 1)\n"
    "  --screen WxH         the screen size the game lays out for (default 480x800, least\n"
    "                       320x480)\n"
    "  --headless           no window and no sound device; with --frames, --autoplay or --replay\n"
    "                       unpaced on a stepped clock (1/60 s a frame), as fast as frames run\n"
    "  --frames N           stop after N frames\n"
    "  --screenshot FILE    draw the last frame offscreen into a PNG file\n"
    "  --seed N             seed the game's random source\n"
    "  --debug              debug lines in the log\n"
    "  --developer          the game's developer mode: debug lines, saved progress CLEARED at\n"
    "                       every start, a fixed device id, nothing sent to the desktop host\n"
    "  --renderer KIND      auto, software or accelerated (default auto: software without a "
    "GPU)\n"
    "  --server-host URL    the sync service's host (it listens on the sync port there)\n"
    "  --sync-port N        the sync service's port (default 7538)\n"
    "  --content-host URL   the content server\n"
    "  --link-more-games URL, --link-facebook URL, --link-feedback URL\n"
    "                       web pages to open when the game asks for the maker's other games,\n"
    "                       its social page or the feedback page (default: none, only logged)\n"
    "  --link-store URL     store page prefix; the app's store identifier is appended\n"
    "  --autoplay FIRST-LAST  play those levels by itself (with --headless: unpaced, no drawing),\n"
    "                       one line per level and a summary; exit 3 on a broken board rule,\n"
    "                       else 5 when a level was not available (could not be loaded)\n"
    "  --reduced-motion     no field shake and short page slides (also when the desktop's\n"
    "                       animations are off); the game plays the same\n"
    "  --autoplay timed, --autoplay endless\n"
    "                       play a game of that mode by itself (--seed N seeds it, --repeat N\n"
    "                       plays N games one after the other), one line per game\n"
    "  --autoplay daily     play today's daily game by itself (one a day per data folder), upload\n"
    "                       it and show its leaderboard; --date YYYY-MM-DD plays that day's\n"
    "  --date YYYY-MM-DD    the UTC day the game takes for today (the daily game's board)\n"
    "  --repeat N           autoplay plays its levels N times over in one game, with a memory\n"
    "                       line every 100 levels\n"
    "  --event-log FILE     write what the game does, one line per event with its frame: the same\n"
    "                       seed and input give the same bytes\n"
    "  --record FILE        record the game's input (a window's or autoplay's) for --replay; the\n"
    "                       game runs offline, from no saved data, one frame = 1/60 s\n"
    "  --replay FILE        play a recording back headless; exit 4 when the game goes another way\n"
    "  --check-levels [DIR] check the built-in levels (or every level file in DIR) and play each\n"
    "                       --plays N times (default 20) with autoplay; exit 1 on a bad file\n"
    "  --plays N            plays per level for --check-levels\n"
    "  --edit [FILE]        open the level editor on FILE (a level file), or on a new level\n"
    "  --make-pack DIR      make a level pack of the level files in DIR: a level list of a newer\n"
    "                       version and the files under DIR/GameConfig/Vantacrest, for\n"
    "                       orbelle-server --content DIR; exit 1 on a bad file\n";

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
  AppOptions& o = r.options;
  auto bad = [&](const std::string& why) {
    std::fprintf(stderr, "orbelle: %s\n%s\n", why.c_str(), usageLine());
    r.exitCode = 2;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help") {
      std::string resources = scene::findResourceRoot();
      if (resources.empty()) resources = "not found; searched " + scene::describeResourceSearch();
      std::printf(
          "%s\n\n%s\nSaved progress and the download cache: %s (--data-dir moves them)\n"
          "Built-in levels, art and sound: %s\n",
          usageLine(), kHelp, scene::DataFolder::defaultPath().c_str(), resources.c_str());
      r.exitCode = 0;
      return r;
    } else if (a == "--version") {
      std::printf("orbelle %s\n", ORBELLE_VERSION);
      r.exitCode = 0;
      return r;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--debug") {
      o.debug = true;
    } else if (a == "--developer") {
      o.developer = true;
    } else if (a == "--reduced-motion") {
      o.reducedMotion = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir) || o.dataDir.empty()) return bad("--data-dir needs a folder");
    } else if (a == "--screen") {
      if (!value(v)) return bad("--screen needs WxH, like 480x800");
      switch (parseSize(v, o.screen)) {
        case SizeCheck::Ok:
          break;
        case SizeCheck::NotASize:
          return bad("--screen needs WxH, like 480x800");
        case SizeCheck::TooSmall:
          return bad("--screen " + v +
                     " is smaller than the game can be laid out on; the least is " +
                     std::to_string(kMinScreen.width) + "x" + std::to_string(kMinScreen.height));
        case SizeCheck::TooLarge:
          return bad("--screen " + v + " is larger than 8192 pixels a side");
        case SizeCheck::Landscape:
          return bad("--screen " + v +
                     " is wider than tall: the game is laid out for an upright phone screen, "
                     "like 480x800 (the window fits any display, letterboxed)");
      }
    } else if (a == "--frames") {
      uint64_t n = 0;
      if (!value(v) || !parseUint(v, n) || n == 0) return bad("--frames needs a count above 0");
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return bad("--screenshot needs a file");
    } else if (a == "--seed") {
      uint64_t n = 0;
      if (!value(v) || !parseUint(v, n)) return bad("--seed needs a number");
      o.seed = n;
    } else if (a == "--renderer") {
      if (!value(v)) return bad("--renderer needs a kind");
      if (v == "auto")
        o.renderer = scene::RendererKind::Auto;
      else if (v == "software")
        o.renderer = scene::RendererKind::Software;
      else if (v == "accelerated")
        o.renderer = scene::RendererKind::Accelerated;
      else
        return bad("unknown renderer " + v);
    } else if (a == "--server-host") {
      if (!value(o.serverHost)) return bad("--server-host needs a URL");
    } else if (a == "--sync-port") {
      uint64_t n = 0;
      if (!value(v) || !parseUint(v, n) || n == 0 || n > 65535)
        return bad("--sync-port needs a port from 1 to 65535");
      o.syncPort = std::to_string(n);
    } else if (a == "--content-host") {
      if (!value(o.contentHost)) return bad("--content-host needs a URL");
    } else if (a == "--link-more-games" || a == "--link-facebook" || a == "--link-feedback" ||
               a == "--link-store") {
      if (!value(v) || !isWebLink(v)) return bad(a + " needs an http or https address");
      std::string& link = a == "--link-more-games" ? o.links.moreGames
                          : a == "--link-facebook" ? o.links.faceBook
                          : a == "--link-feedback" ? o.links.feedBack
                                                   : o.links.store;
      link = v;
    } else if (a == "--autoplay") {
      int first = 0;
      int last = 0;
      const bool given = value(v);
      // A mode's name: one game of it (--repeat plays more).
      const std::optional<GameMode> m = given ? gamemode::fromName(v) : std::nullopt;
      if (given && v == "daily") {
        o.autoplayDaily = true;
      } else if (m && *m != GameMode::Level) {
        o.autoplayMode = *m;
        o.autoplay = std::pair{1, 1};
      } else if (!given || !parseRange(v, first, last)) {
        return bad(
            "--autoplay needs levels FIRST-LAST, like 1-20, or a game: timed, endless, daily");
      } else {
        o.autoplay = std::pair{first, last};
      }
    } else if (a == "--date") {
      if (!value(v) || !daily::parse(v)) return bad("--date needs a day YYYY-MM-DD");
      o.date = v;
    } else if (a == "--repeat") {
      uint64_t n = 0;
      if (!value(v) || !parseUint(v, n) || n == 0 || n > 100000)
        return bad("--repeat needs a count from 1 to 100000");
      o.rounds = static_cast<int>(n);
    } else if (a == "--event-log" || a == "--record" || a == "--replay") {
      std::string& file = a == "--event-log" ? o.eventLog : a == "--record" ? o.record : o.replay;
      if (!value(file) || file.empty()) return bad(a + " needs a file");
    } else if (a == "--check-levels") {
      o.checkLevels = std::string();
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkLevels = args[++i];
    } else if (a == "--edit") {
      o.edit = std::string();
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.edit = args[++i];
    } else if (a == "--make-pack") {
      if (!value(o.makePack) || o.makePack.empty()) return bad("--make-pack needs a folder");
    } else if (a == "--plays") {
      uint64_t n = 0;
      if (!value(v) || !parseUint(v, n) || n == 0 || n > 100000)
        return bad("--plays needs a count from 1 to 100000");
      o.plays = static_cast<int>(n);
    } else {
      return bad("unknown option " + a);
    }
  }
  if (o.rounds > 1 && !o.autoplay) return bad("--repeat goes with --autoplay");
  if (o.autoplay && o.autoplayDaily)
    return bad("--autoplay takes levels, a mode or daily, not two of them");
  if (o.autoplayDaily && !o.replay.empty())
    return bad("--replay plays a recording alone, without --autoplay");
  if (!o.replay.empty() && (o.autoplay || !o.record.empty() || o.checkLevels))
    return bad("--replay plays a recording alone, without --autoplay, --record or --check-levels");
  // A server's answers come when the network brings them; no replay could repeat them.
  if ((!o.record.empty() || !o.replay.empty()) &&
      (!o.serverHost.empty() || !o.syncPort.empty() || !o.contentHost.empty()))
    return bad(
        "--record and --replay play offline, without --server-host, --sync-port or "
        "--content-host");
  if (o.edit && (o.autoplay || !o.record.empty() || !o.replay.empty() || o.checkLevels))
    return bad(
        "--edit opens the editor alone, without --autoplay, --record, --replay or "
        "--check-levels");
  if (!o.replay.empty()) o.headless = true;
  return r;
}
