#pragma once

#include <string>
#include <vector>

// Level counters and the level-map layout. A map page is 16 position strings ("x|y", optionally
// followed by more x|y pairs for the road dots), in design pixels.
class LevelConfig {
 public:
  using Page = std::vector<std::string>;

  static inline int curentPageMaxIndex = 1;
  // Saved star and score lists are never shorter than this.
  static inline int min_level = 20;
  // Catalogue size; 0 until the level page has read the catalogue.
  static inline int total_level = 0;
  // Highest playable level; -1 until the saved progress is read.
  static inline int unlock_level = -1;
  // Level whose completion last moved the unlock; -1 when none.
  static inline int before_level = -1;
  // Level the map marks with the player marker.
  static inline int current_level = -1;
  static inline int map_num = 1;
  static inline std::vector<Page> map;
  // Level positions in map once extended; 0 until computed.
  static inline int mapLength = 0;

  static constexpr int LEVELS_PER_PAGE = 16;

  // One page: a 4 × 4 grid, row by row.
  static void init();
  // Extends map with copies of its pages until it covers total_level; once per run.
  static void SetMapLength();
  // Appends a copy of page Index (logged and skipped when there is none).
  static void AddToMap(int Index);
  static int GetMapTotalCount();

  static void ResetForTests();
};
