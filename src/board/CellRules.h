#pragma once

#include "board/GameConfig.h"

// What a cell-type code says about a gem, and when one gem lines up with another. Shared by the
// gems on the board and by detached descriptions (CellTmp), so both always agree.
namespace CellRules {

constexpr bool isOrdinary(int t) {
  return t < GameConfig::CELL1_BOMB;
}
constexpr bool isBonus(int t) {
  return t >= GameConfig::CELL1_BOMB;
}
constexpr bool isColorBomb(int t) {
  return t >= GameConfig::CELL1_BOMB && t < GameConfig::BOMB;
}
constexpr bool isOrdinaryBonus(int t) {
  return t >= GameConfig::BOMB;
}
constexpr bool isBomb(int t) {
  return t == GameConfig::BOMB;
}
constexpr bool isBomb2X(int t) {
  return t == GameConfig::BOMB_2X;
}
constexpr bool isBomb4X(int t) {
  return t == GameConfig::BOMB_4X;
}

// The origin is not a bonus and has the other's type.
constexpr bool equals(int origin, int other) {
  return !isBonus(origin) && origin == other;
}

// A colour bomb joins gems and colour bombs of its colour; a bomb joins an ordinary gem only while
// the bomb is selected. Not symmetric: the origin's kind picks the rule.
constexpr bool same(int origin, bool originSelected, int other, bool otherSelected) {
  if (isOrdinary(origin)) {
    if (isOrdinary(other)) return origin == other;
    if (isColorBomb(other)) return other == origin + GameConfig::COLOR_OFFSET;
    return otherSelected;
  }
  if (isColorBomb(origin)) {
    if (isOrdinary(other)) return origin == other + GameConfig::COLOR_OFFSET;
    if (isColorBomb(other)) return origin == other;
    return false;
  }
  return isOrdinary(other) && originSelected;
}

// One letter per type, as boards are written out in logs and test pictures: 1-7 the gems, a-g
// their colour bombs, B, L and X the bombs; '?' for a code that is none of them.
constexpr char symbol(int t) {
  if (t >= GameConfig::CELL1 && t <= GameConfig::CELL7) return static_cast<char>('0' + t);
  if (t >= GameConfig::CELL1_BOMB && t <= GameConfig::CELL7_BOMB)
    return static_cast<char>('a' + (t - GameConfig::CELL1_BOMB));
  if (t == GameConfig::BOMB) return 'B';
  if (t == GameConfig::BOMB_2X) return 'L';
  if (t == GameConfig::BOMB_4X) return 'X';
  return '?';
}

}  // namespace CellRules

// The predicates and matching relations as members, for any class with getType() and
// isSelected() (the board's gems and CellTmp).
template <class Self>
class CellPredicates {
 public:
  bool isOrdinary() const { return CellRules::isOrdinary(self().getType()); }
  bool isBonus() const { return CellRules::isBonus(self().getType()); }
  bool isColorBomb() const { return CellRules::isColorBomb(self().getType()); }
  bool isOrdinaryBonus() const { return CellRules::isOrdinaryBonus(self().getType()); }
  bool isBomb() const { return CellRules::isBomb(self().getType()); }
  bool isBomb2X() const { return CellRules::isBomb2X(self().getType()); }
  bool isBomb4X() const { return CellRules::isBomb4X(self().getType()); }

  // This object is the origin; s is the neighbour.
  template <class S>
  bool equals(const S& s) const {
    return CellRules::equals(self().getType(), s.getType());
  }
  template <class S>
  bool same(const S& other) const {
    return CellRules::same(self().getType(), self().isSelected(), other.getType(),
                           other.isSelected());
  }

 private:
  const Self& self() const { return static_cast<const Self&>(*this); }
};
