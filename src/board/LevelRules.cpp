#include "board/LevelRules.h"

#include <memory>

#include "board/BoardModel.h"
#include "board/GameConfig.h"
#include "scene/core/Random.h"

namespace {

constexpr int kSquares = GameConfig::FIELD_ROWS * GameConfig::FIELD_COLUMNS;

// The initial fill needs gems and bricks only as far as the rules see them.
struct FillGem {
  explicit FillGem(int t) : type(t) {}
  int type;
  int getType() const { return type; }
  bool isSelected() const { return false; }
  void hint() {}
  void dehint() {}
  void select() {}
  void deselect() {}
  void pauseSelection() {}
  void move(int, bool) {}
  void detonate(int) {}
  void survive(int) {}
  bool isSurvive() const { return false; }
  void resetSurvive() {}
  void fall(float, int) {}
  void setFallDelay(int) {}
  void pause() {}
  void Dispose() {}
};
struct FillBack {
  bool detonate() { return false; }
};
using FillBoard = BoardModel<std::shared_ptr<FillGem>, std::shared_ptr<FillBack>>;

bool fills(const std::vector<CellData>& squares, uint64_t seed) {
  scene::Random random(seed);
  FillBoard board;
  board.services.random = &random;
  board.services.frameClock = [] { return 0.0; };
  board.services.makeCell = [](int type, float, float, const std::string&) {
    return std::make_shared<FillGem>(type);
  };
  board.services.makeBack = [](int, float, float) { return std::make_shared<FillBack>(); };
  board.initFieldParameters();
  return board.initField(squares);
}

}  // namespace

namespace LevelRules {

bool validBrick(int b) {
  return b >= -1 && b <= 2;
}

bool validGem(int c) {
  return c == GameConfig::EMPTY || (c >= GameConfig::CELL1 && c <= GameConfig::CELL7) ||
         (c >= GameConfig::CELL1_BOMB && c <= GameConfig::CELL7_BOMB) ||
         (c >= GameConfig::BOMB && c <= GameConfig::BOMB_4X);
}

std::vector<Problem> check(const std::vector<CellData>& squares, uint64_t seed) {
  if (squares.size() < static_cast<size_t>(kSquares))
    return {{-1, "only " + std::to_string(squares.size()) + " squares, not 64"}};
  std::vector<Problem> out;
  for (int k = 0; k < kSquares; ++k) {
    const CellData& d = squares[static_cast<size_t>(k)];
    if (!validBrick(d.B))
      out.push_back({k, "has brick value " + std::to_string(d.B)});
    else if (!validGem(d.C))
      out.push_back({k, "has gem code " + std::to_string(d.C)});
    else if (d.B == -1 && d.C != GameConfig::EMPTY)
      out.push_back({k, "has a preset gem on a hole"});
  }
  if (out.empty() && !fills(squares, seed))
    out.push_back({-1, "no fill with three distinct swaps"});
  return out;
}

std::string describe(const Problem& p) {
  if (p.square < 0) return p.what;
  return "square " + std::to_string(p.square / GameConfig::FIELD_COLUMNS) + "," +
         std::to_string(p.square % GameConfig::FIELD_COLUMNS) + " " + p.what;
}

}  // namespace LevelRules
