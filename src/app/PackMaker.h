#pragma once

#include <string>

// Makes a level pack of a folder of level files: the files and a level list of a newer
// version under GameConfig/Vantacrest/, the place a content server serves them from, so
// `orbelle-server --content DIR` hands them to every game.
class PackMaker {
 public:
  // The version of the pack the reference server ships; a pack made here is newer.
  static constexpr int kShippedVersion = 3;
  // Where the content server keeps the level list and the files, inside its content folder.
  static constexpr const char* kPackFolder = "GameConfig/Vantacrest";

  // Prints what it wrote; 0 when the pack is made, 1 when nothing was (a file the game cannot
  // use, no level files, a name a level list cannot carry, or a write that failed).
  static int run(const std::string& dir);
};
