#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "board/CellData.h"

// The ways to play a board. The value is also the game's high-score mode index: the level game
// is mode 0 (its best is the sum of the level scores), and each other mode keeps a best of its
// own under "HIGHSCORES_" + its value.
//
// The board page reads its mode from its parameter table:
//   "Mode" (int, a GameMode value; absent or 0: the level game, "LevelNum" names the level)
//   "Seed" (int, optional): the board's own random source is seeded with it, so the fill, the
//          new gems and the hints of a mode game follow from the seed alone
enum class GameMode { Level = 0, Timed = 1, Endless = 2 };

namespace gamemode {

inline constexpr std::string_view kModeKey = "Mode";
inline constexpr std::string_view kSeedKey = "Seed";
// Modes beside the level game, in the order the modes page lists them.
inline constexpr GameMode kOtherModes[] = {GameMode::Timed, GameMode::Endless};
// Number of high-score modes, the level game included.
inline constexpr int kModeCount = 3;

constexpr int index(GameMode m) {
  return static_cast<int>(m);
}

// The mode of a table value; nothing for a value that names no mode.
inline std::optional<GameMode> fromIndex(int value) {
  if (value < 0 || value >= kModeCount) return std::nullopt;
  return static_cast<GameMode>(value);
}

// Lower-case names, as the command line and the logs spell them.
constexpr std::string_view name(GameMode m) {
  switch (m) {
    case GameMode::Level:
      return "level";
    case GameMode::Timed:
      return "timed";
    case GameMode::Endless:
      return "endless";
  }
  return "level";
}

inline std::optional<GameMode> fromName(std::string_view text) {
  for (GameMode m : {GameMode::Level, GameMode::Timed, GameMode::Endless})
    if (text == name(m)) return m;
  return std::nullopt;
}

// As a player reads it on the board and the modes page.
constexpr std::string_view title(GameMode m) {
  switch (m) {
    case GameMode::Level:
      return "Levels";
    case GameMode::Timed:
      return "Timed";
    case GameMode::Endless:
      return "Endless";
  }
  return "Levels";
}

// The open board of the modes: 64 plain squares, no brick, no hole, no preset gem.
inline std::vector<CellData> openLayout(int squares) {
  return std::vector<CellData>(static_cast<size_t>(squares > 0 ? squares : 0), CellData(0, -1));
}

}  // namespace gamemode
