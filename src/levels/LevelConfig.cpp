#include "levels/LevelConfig.h"

#include <cstddef>

#include "scene/system/Log.h"

void LevelConfig::init() {
  map = {{"75|180", "182|180", "288|180", "395|180",  //
          "75|315", "182|315", "288|315", "395|315",  //
          "75|450", "182|450", "288|450", "395|450",  //
          "75|585", "182|585", "288|585", "395|585"}};
}

int LevelConfig::GetMapTotalCount() {
  std::size_t total = 0;
  for (const Page& page : map) total += page.size();
  return static_cast<int>(total);
}

void LevelConfig::AddToMap(int Index) {
  if (Index < 0 || static_cast<std::size_t>(Index) >= map.size()) {
    scene::Log::warn("AddToMap===no page===", Index);
    return;
  }
  Page copy = map[static_cast<std::size_t>(Index)];
  map.push_back(std::move(copy));
}

void LevelConfig::SetMapLength() {
  if (mapLength != 0) return;
  // Copying from an empty map would never reach the total.
  if (GetMapTotalCount() == 0) {
    scene::Log::warn("SetMapLength===map has no positions");
    return;
  }
  int i = -1;
  int total = 0;
  for (;;) {
    const int pages = static_cast<int>(map.size());
    i = (i + 1 < pages) ? i + 1 : 0;
    total = GetMapTotalCount();
    // With one page of 16 and 40 levels, the total goes 16, 32, 48 and stops there, so mapLength
    // is 48, not 40.
    if (total >= total_level) break;
    AddToMap(i);
  }
  mapLength = total;
}

void LevelConfig::ResetForTests() {
  curentPageMaxIndex = 1;
  min_level = 20;
  total_level = 0;
  unlock_level = -1;
  before_level = -1;
  current_level = -1;
  map_num = 1;
  map.clear();
  // Back to 0 so that SetMapLength computes again; the map is empty, so init has to run first.
  mapLength = 0;
}
