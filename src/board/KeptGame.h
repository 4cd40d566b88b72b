#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/CellData.h"

// A game that was on screen when the application quit: its board at a rest (bricks with the
// hits they still need, gems), its score and the random source's state, so that a later run
// opens the same board and the same swaps bring the same new gems. It is kept in the preference
// store under one key until the game is continued to its end, discarded or left by the board's
// own buttons.
//
// Text form, one item a line:
//   orbelle kept game 1
//   mode 0                     0: a level, 1: the timed game, 2: the endless game
//   level 7                    0 in a timed or endless game
//   level-file 0123456789abcdef   digest of the level file's text (of the mode's name for the
//                              open board of a timed or endless game)
//   score 1250
//   hits 14                    brick hits made
//   record 0                   1: the new-record pop-up was shown in this play
//   time -1                    milliseconds left on the timed game's clock; -1: no clock
//   bricks <64 characters>     rows from the top: '#' hole, '0' '1' '2' hits still needed
//   gems <64 characters>       '.' none, '1'-'7', 'a'-'g' colour bombs, 'B', 'L', 'X'
//   random <the random source's state>
struct KeptGame {
  static constexpr int kVersion = 1;
  static constexpr const char* kKey = "KeptGame";
  static constexpr size_t kSquares = 64;
  // Far above any record the game writes (about 7 kB).
  static constexpr size_t kMaxText = 64 * 1024;

  int mode = 0;
  int level = 0;
  std::string levelDigest;
  int score = 0;
  int hits = 0;
  bool record = false;
  int timeLeftMs = -1;
  std::array<int, kSquares> bricks{};  // hits still needed; -1 a hole
  std::array<int, kSquares> gems{};    // cell-type code; -1 none
  std::string random;

  std::string text() const;
  // A record as text() writes it, checked in itself; nullopt with the reason otherwise.
  static std::optional<KeptGame> parse(std::string_view text, std::string* why = nullptr);
  // Whether it was kept from this level file: the same text (by digest), and bricks that the
  // layout has, none needing more hits than it gives, and the hits made adding up.
  bool fits(const std::vector<CellData>& layout, std::string_view digest,
            std::string* why = nullptr) const;

  // 64-bit FNV-1a of a level file's text, in 16 hex digits.
  static std::string digestOf(std::string_view levelFile);
  // What stands for the level file of a mode's open board.
  static std::string openBoardDigest(int mode);
  // "level 7", "timed game"; and as the offer asks: "Continue level 7?".
  std::string name() const;
  std::string question() const;

  // --- The preference store -------------------------------------------------------------------
  static bool present();
  // The kept game; a record that cannot be read or is of a newer format is removed, with one
  // log line. Nothing kept: nullopt.
  static std::optional<KeptGame> load();
  // Replaces the kept game, in one transaction.
  static void save(const KeptGame& game);
  // Removes the kept game, logged with `why`; nothing when none is kept.
  static void remove(std::string_view why);
};
