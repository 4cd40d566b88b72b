#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/DesktopLinks.h"
#include "board/GameMode.h"
#include "scene/core/World.h"
#include "scene/render/Renderer.h"

// The least screen the game is laid out on: the smallest phone screen of its design's day.
// There a board square is about 38 pixels and a caption letter about 14; any smaller and they
// get too small to hit or read. The window's size is another matter: it fits the display.
inline constexpr scene::ScreenSize kMinScreen{320, 480};

// What the command line asked of the desktop host. The game reads the server hosts later.
struct AppOptions {
  std::string dataDir;                 // empty: the default data folder
  scene::ScreenSize screen{480, 800};  // handed to the game's screen adaptation
  bool headless = false;               // no window, no sound device
  std::optional<uint64_t> frames;      // stop after this many frames
  std::string screenshot;              // PNG of the last frame, drawn offscreen
  std::optional<uint64_t> seed;
  bool debug = false;          // debug lines in the log
  bool developer = false;      // the game's developer switch: it wipes saved progress at start
  bool reducedMotion = false;  // no field shake, short page slides
  scene::RendererKind renderer = scene::RendererKind::Auto;
  std::string serverHost;
  std::string syncPort;  // empty: the game's own
  std::string contentHost;
  DesktopLinks links;  // pages opened for the game's requests; none by default
  std::optional<std::pair<int, int>> autoplay;  // levels to play by itself
  std::optional<GameMode> autoplayMode;         // a timed or endless game instead of levels
  bool autoplayDaily = false;                   // autoplay plays today's daily game
  std::string date;                             // YYYY-MM-DD: the UTC day taken for today
  int rounds = 1;                               // times autoplay plays its levels
  std::string eventLog;                         // the game's events, one line each
  std::string record;                           // a recording of the game's input
  std::string replay;                           // a recording to play back
  std::optional<std::string> checkLevels;       // empty: the built-in levels
  int plays = 20;
  std::optional<std::string> edit;  // the level editor, on this file (empty: a new level)
  std::string makePack;             // a folder of level files to make a pack of
};

struct ParseResult {
  AppOptions options;
  // Set when the process should end at once: 0 after --help or --version, 2 for a bad option.
  std::optional<int> exitCode;
};

ParseResult parseOptions(const std::vector<std::string>& args);
const char* usageLine();
