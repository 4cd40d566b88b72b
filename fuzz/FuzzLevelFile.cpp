// Level files come from the content server: the board's reader and the level checker's full
// check, which also runs the board's initial fill.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "app/LevelChecker.h"
#include "board/CellData.h"
#include "board/GameConfig.h"

// Reads the input as a level file twice, through the board's reader and through the checker, and
// aborts when the two disagree. A file the reader refuses must be rejected with the reader's own
// reason. A readable one is checked again with the same seed and with the next one, and an
// accepted one has its squares counted and compared with the checker's facts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string why;
  const std::optional<std::vector<CellData>> cells = GameConfig::getLevelData(text, &why);
  fuzz::require(cells.has_value() == why.empty(), "a reading has a reason exactly when it fails");
  if (cells) fuzz::require(cells->size() == 64, "a read level has 64 squares");

  LevelChecker::LevelFacts facts;
  // The count at the end starts at 0 and only grows, so a leftover -1 cannot match it: the last
  // check also proves that the checker filled the facts in.
  facts.bricks = -1;
  const std::optional<std::string> reject = LevelChecker::rejectReason(text, size, &facts);
  if (!cells) {
    fuzz::require(reject == why, "an unreadable file is rejected for the reader's reason");
    return 0;
  }
  fuzz::require(LevelChecker::rejectReason(text, size) == reject,
                "the same file and seed get the same verdict");
  // Only the random fill depends on the seed; every other reason is the file's own.
  const std::string fill = "no fill with three distinct swaps";
  const std::optional<std::string> reseeded = LevelChecker::rejectReason(text, size + 1);
  if (reject && *reject != fill) {
    fuzz::require(reseeded == reject, "a file's own fault does not depend on the seed");
  } else {
    // Reached when the first seed filled the board or failed only at filling, so the next seed may
    // go either way but may give no new kind of reason.
    fuzz::require(!reseeded || *reseeded == fill, "a file that can be filled has no other fault");
  }
  if (reject) {
    fuzz::require(!reject->empty(), "a rejection says why");
    return 0;
  }
  int bricks = 0;
  int holes = 0;
  int presets = 0;
  for (const CellData& d : *cells) {
    fuzz::require(d.B >= -1 && d.B <= 2, "an accepted level has only known brick values");
    fuzz::require(d.B != -1 || d.C == GameConfig::EMPTY, "an accepted level has no gem on a hole");
    if (d.B == -1) ++holes;
    if (d.B > 0) bricks += d.B;
    if (d.C != GameConfig::EMPTY) ++presets;
  }
  fuzz::require(facts.bricks == bricks && facts.holes == holes && facts.presets == presets,
                "the checker's facts match the squares");
  return 0;
}
