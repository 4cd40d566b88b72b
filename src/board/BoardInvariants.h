#pragma once

#include <string>
#include <vector>

class MainPage;

// What must hold whenever the board is at rest: no gem in a hole, every gem where its square
// says, no gem in two squares and none on the field outside the grid, and no more brick hits
// made than the level needs. Each broken rule is one line; an empty list means all hold.
struct BoardInvariants {
  static std::vector<std::string> check(const MainPage& page);
};
