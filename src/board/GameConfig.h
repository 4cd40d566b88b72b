#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/CellData.h"
#include "levels/LevelUO.h"

// Board constants and the few globals that live beside them (platform codes, sound ids, gem
// counters, the level catalogue). Only FIELD_OFFSET_Y, GemsNum, SignInGemNum, GemChange, GEMNUM
// and levelList change at run time.
class GameConfig {
 public:
  // Platform codes, compared with GameData::Platform.
  static constexpr int IPHONE = 1;
  static constexpr int ANDROID = 2;

  // Design screen in engine units.
  static constexpr float Game_Width = 4.8f;
  static constexpr float Game_Height = 8.0f;

  // Sound ids.
  static constexpr int ButtonClip = 1;
  static constexpr int DropClip = 2;
  static constexpr int BombClip = 3;
  static constexpr int Bomb2XClip = 4;
  static constexpr int Bomb4XClip = 5;
  static constexpr int DestrClip = 6;
  static constexpr int newhighscore = 7;
  static constexpr int FailClip = 8;
  static constexpr int CompletedClip = 9;

  // Gem counters.
  static inline int GemsNum = 0;         // balance, kept under "GemNum"
  static inline int SignInGemNum = 2;    // today's sign-in gems, drawn at start-up
  static inline bool GemChange = false;  // upload on quit or focus loss
  static inline int GEMNUM = 0;          // reported to the sync service as "gems"

  // Cell-type codes.
  static constexpr int EMPTY = -1;
  static constexpr int CELL1 = 1;
  static constexpr int CELL2 = 2;
  static constexpr int CELL3 = 3;
  static constexpr int CELL4 = 4;
  static constexpr int CELL5 = 5;
  static constexpr int CELL6 = 6;
  static constexpr int CELL7 = 7;
  static constexpr int COLOR_OFFSET = 10;
  static constexpr int CELL1_BOMB = 11;
  static constexpr int CELL2_BOMB = 12;
  static constexpr int CELL3_BOMB = 13;
  static constexpr int CELL4_BOMB = 14;
  static constexpr int CELL5_BOMB = 15;
  static constexpr int CELL6_BOMB = 16;
  static constexpr int CELL7_BOMB = 17;
  static constexpr int BOMB_OFFSET = 20;
  static constexpr int BOMB = 21;
  static constexpr int BOMB_2X = 22;
  static constexpr int BOMB_4X = 23;

  // Move directions.
  static constexpr int LEFT = 1;
  static constexpr int RIGHT = 2;
  static constexpr int UP = 3;
  static constexpr int DOWN = 4;

  // Field geometry and timing.
  static constexpr int FIELD_OFFSET_X = 37;
  static inline int FIELD_OFFSET_Y = 140;  // rewritten by the board page's adaptation
  static constexpr int LEVELS_NUMBER = 40;
  static constexpr int FIELD_ROWS = 8;
  static constexpr int FIELD_COLUMNS = 8;
  static constexpr int CELL_SIZE = 58;
  static constexpr int MIN_DETON_CELLS = 3;
  static constexpr int FALL_DELAY = 2;
  static constexpr int DRAG_FRAMES = 6;
  static constexpr int DETONATION_DELAY = 2;
  static constexpr int HINT_INTERVAL = 12000;
  static constexpr int NEW_CELL_Y = -100;
  static constexpr int MOVE_STEP = 9;
  static constexpr int FALL_STEP = 15;
  static constexpr float FALL_ACCEL = 2.0f;

  // The level catalogue: level n is entry n - 1.
  static inline std::vector<LevelUO> levelList;

  // The built-in level list: Level1 … Level20, all shipped with the game.
  static inline const std::string LocalConfig =
      R"({"Levels":[)"
      R"({"W":0,"F":"Level1"},{"W":0,"F":"Level2"},{"W":0,"F":"Level3"},{"W":0,"F":"Level4"},)"
      R"({"W":0,"F":"Level5"},{"W":0,"F":"Level6"},{"W":0,"F":"Level7"},{"W":0,"F":"Level8"},)"
      R"({"W":0,"F":"Level9"},{"W":0,"F":"Level10"},{"W":0,"F":"Level11"},)"
      R"({"W":0,"F":"Level12"},{"W":0,"F":"Level13"},{"W":0,"F":"Level14"},)"
      R"({"W":0,"F":"Level15"},{"W":0,"F":"Level16"},{"W":0,"F":"Level17"},)"
      R"({"W":0,"F":"Level18"},{"W":0,"F":"Level19"},{"W":0,"F":"Level20"}]})";

  // A level file's 64 squares in row-major order, from the first 64 "cells/cl" elements.
  // Nothing (with the reason in `why`) when the text is not XML, has fewer than 64 of them, or
  // one lacks an integer "b" or "c".
  static std::optional<std::vector<CellData>> getLevelData(std::string_view xml,
                                                           std::string* why = nullptr);

  // A new, empty catalogue (start-up).
  static void init() { levelList = {}; }

  // Puts every run-time value back to its start value.
  static void ResetForTests() {
    GemsNum = 0;
    SignInGemNum = 2;
    GemChange = false;
    GEMNUM = 0;
    FIELD_OFFSET_Y = 140;
    levelList = {};
  }
};
