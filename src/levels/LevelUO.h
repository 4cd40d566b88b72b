#pragma once

#include <string>

// One entry of the level catalogue: where the level's layout file comes from.
struct LevelUO {
  // The file may be fetched from the content server when no cached copy exists.
  bool Check = true;
  // The file ships with the game.
  bool isResources = true;
  // Base name of the layout file; the board appends ".txt".
  std::string levelFile;
};
