#pragma once

// Boards drawn as text for the board tests.
//
// A picture is 8 lines of 8 symbols, one per square, rows from the top. Blank lines and the
// spaces around a line are ignored, so raw string literals can be indented:
//
//   '1' … '7'  ordinary gem of that colour      'a' … 'g'  colour bomb of colour 1 … 7 (11 … 17)
//   'B'        bomb (21)                         'L'        line bomb (22)
//   'X'        cross bomb (23)                   '.'        a brick square with no gem
//   '#'        a hole: no brick, no gem
//
// An optional second picture gives the bricks: '0' (or '.') plain, '1' and '2' hit counts, '#'
// hole. A bad picture throws std::invalid_argument, which fails the test that drew it.

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/BoardModel.h"
#include "board/CellData.h"
#include "board/CellRules.h"
#include "board/FieldIndex.h"
#include "board/GameConfig.h"
#include "board/Move.h"
#include "scene/core/Random.h"

inline void PrintTo(const FieldIndex& f, std::ostream* os) {
  *os << "(" << f.I << "," << f.J << ")";
}
inline void PrintTo(const Move& m, std::ostream* os) {
  *os << "(" << m.SRC.I << "," << m.SRC.J << ")->(" << m.DEST.I << "," << m.DEST.J << ")";
}

namespace boardtest {

// The gem as the model sees it; counts its hint calls and can call back like a real gem does.
struct FakeGem {
  explicit FakeGem(int type) : m_type(type) {}
  int m_type;
  bool m_selected = false;
  bool m_hinted = false;
  int hintCalls = 0;
  int dehintCalls = 0;
  std::function<void()> onDehint;  // a real gem tells the board resetHint()

  int getType() const { return m_type; }
  bool isSelected() const { return m_selected; }
  void hint() {
    if (m_hinted) return;
    m_hinted = true;
    ++hintCalls;
  }
  void dehint() {
    if (!m_hinted) return;
    m_hinted = false;
    ++dehintCalls;
    if (onDehint) onDehint();
  }

  // The commands, as the gem would take them; enterFrame is the test's to play out.
  bool selectorPaused = false;
  std::vector<std::pair<int, bool>> moves;  // direction, come back
  int detonateDelay = 0;                    // 0: not part of a wave
  bool m_survive = false;
  int m_new_type = 0;
  float fallVal = 0;
  int fallDelay = 0;
  int falls = 0;
  bool paused = false;
  bool disposed = false;

  void select() {
    m_selected = !m_selected;
    selectorPaused = false;
  }
  void deselect() { m_selected = false; }
  void pauseSelection() { selectorPaused = true; }
  void move(int dir, bool back) { moves.emplace_back(dir, back); }
  void detonate(int d) { detonateDelay = d; }
  void survive(int t) {
    m_survive = true;
    m_new_type = t;
  }
  bool isSurvive() const { return m_survive; }
  void resetSurvive() {
    m_survive = false;
    m_new_type = 0;
  }
  void fall(float val, int delay) {
    fallVal = val;
    fallDelay = delay;
    ++falls;
  }
  void setFallDelay(int d) { fallDelay = d; }
  void pause() { paused = true; }
  void Dispose() { disposed = true; }
};

struct FakeBack {
  explicit FakeBack(int dets) : m_dets_number(dets) {}
  int m_dets_number;
  bool detonate() {
    if (m_dets_number <= 0) return false;
    --m_dets_number;
    return true;
  }
};

using GemPtr = std::shared_ptr<FakeGem>;
using BackPtr = std::shared_ptr<FakeBack>;
using TestBoardModel = BoardModel<GemPtr, BackPtr>;

constexpr int kRows = GameConfig::FIELD_ROWS;
constexpr int kCols = GameConfig::FIELD_COLUMNS;

// Cell-type code of a gem symbol; false for '.' and '#'.
inline bool symbolToType(char ch, int& type) {
  if (ch >= '1' && ch <= '7') {
    type = ch - '0';
  } else if (ch >= 'a' && ch <= 'g') {
    type = GameConfig::CELL1_BOMB + (ch - 'a');
  } else if (ch == 'B') {
    type = GameConfig::BOMB;
  } else if (ch == 'L') {
    type = GameConfig::BOMB_2X;
  } else if (ch == 'X') {
    type = GameConfig::BOMB_4X;
  } else {
    return false;
  }
  return true;
}

// The picture's 8 rows of 8 symbols.
inline std::vector<std::string> pictureRows(std::string_view picture) {
  std::vector<std::string> rows;
  size_t pos = 0;
  while (pos <= picture.size()) {
    size_t end = picture.find('\n', pos);
    if (end == std::string_view::npos) end = picture.size();
    std::string_view line = picture.substr(pos, end - pos);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string_view::npos) {
      line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
      if (line.size() != static_cast<size_t>(kCols))
        throw std::invalid_argument("board picture row '" + std::string(line) + "' is not 8 wide");
      rows.emplace_back(line);
    }
    pos = end + 1;
  }
  if (rows.size() != static_cast<size_t>(kRows))
    throw std::invalid_argument("board picture has " + std::to_string(rows.size()) +
                                " rows, not 8");
  return rows;
}

// The 64 squares of a picture in row-major order, as a level layout.
inline std::vector<CellData> parsePicture(std::string_view gems, std::string_view bricks = {}) {
  const std::vector<std::string> g = pictureRows(gems);
  std::vector<std::string> b;
  if (!bricks.empty()) b = pictureRows(bricks);
  std::vector<CellData> out;
  for (size_t r = 0; r < g.size(); ++r) {
    for (size_t c = 0; c < g[r].size(); ++c) {
      const char ch = g[r][c];
      int type = GameConfig::EMPTY;
      if (!symbolToType(ch, type) && ch != '.' && ch != '#')
        throw std::invalid_argument(std::string("unknown gem symbol '") + ch + "'");
      int back = ch == '#' ? -1 : 0;
      if (!b.empty()) {
        const char bc = b[r][c];
        if (bc == '#') {
          back = -1;
        } else if (bc == '.' || (bc >= '0' && bc <= '2')) {
          back = bc == '.' ? 0 : bc - '0';
        } else {
          throw std::invalid_argument(std::string("unknown brick symbol '") + bc + "'");
        }
        if ((ch == '#') != (back == -1))
          throw std::invalid_argument("gem and brick pictures disagree on a hole");
      }
      out.emplace_back(back, type);
    }
  }
  return out;
}

// A model loaded from a picture, with a clock, a seeded random source and recorders for what
// it asks of the page.
class TestBoard {
 public:
  explicit TestBoard(std::string_view gems, std::string_view bricks = {}, uint64_t seed = 1)
      : random(seed) {
    model.services.frameClock = [this] { return seconds; };
    model.services.random = &random;
    model.services.playSound = [this](int id, float wait) {
      sounds.push_back(id);
      soundWaits.push_back(wait);
    };
    model.services.makeCell = [this](int type, float x, float y, const std::string& name) {
      auto g = std::make_shared<FakeGem>(type);
      made.push_back({g, x, y, name});
      return g;
    };
    model.services.makeBack = [](int dets, float, float) {
      return std::make_shared<FakeBack>(dets);
    };
    model.services.flyScore = [this](int points, int x, int y) {
      popups.push_back({points, x, y});
    };
    model.services.tweenScore = [this](int gained, int addNum) {
      tweens.emplace_back(gained, addNum);
    };
    // As the page does: the play is marked, so the window opens at most once.
    model.services.showNewRecord = [this] {
      ++newRecords;
      model.newRecord = true;
    };
    model.services.setProgress = [this](float f) { progress.push_back(f); };
    model.services.showLaser = [this](int type, float x, float y, int n) {
      lasers.push_back({type, x, y, n});
    };
    model.copyConfig();
    model.initFieldParameters();
    load(parsePicture(gems, bricks));
  }
  TestBoard(const TestBoard&) = delete;
  TestBoard& operator=(const TestBoard&) = delete;

  void load(const std::vector<CellData>& layout) {
    model.m_cells.clear();
    model.m_backs.clear();
    TestBoardModel::initArys(model.m_cells, model.m_rows_number, model.m_cols_number);
    TestBoardModel::initArys(model.m_backs, model.m_rows_number, model.m_cols_number);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const CellData& d = layout[static_cast<size_t>(r * kCols + c)];
        if (d.B != -1)
          TestBoardModel::Set2AryBack(model.m_backs, r, c, std::make_shared<FakeBack>(d.B));
        if (d.C != GameConfig::EMPTY)
          TestBoardModel::Set2AryCell(model.m_cells, r, c, std::make_shared<FakeGem>(d.C));
      }
    }
  }

  GemPtr gem(int i, int j) const { return TestBoardModel::Get2AryCell(model.m_cells, i, j); }
  GemPtr gem(const FieldIndex& F) const { return gem(F.I, F.J); }
  BackPtr back(int i, int j) const { return TestBoardModel::Get2AryBack(model.m_backs, i, j); }

  // The pointer on the centre of square (i, j), in design coordinates.
  void press(int i, int j) {
    const auto p = model.getPointFromIndex(FieldIndex(i, j));
    model.mouseDownHandler(p.x, p.y);
  }
  void drag(int i, int j) {
    const auto p = model.getPointFromIndex(FieldIndex(i, j));
    model.mouseDragHandle(p.x, p.y);
  }
  void tap(int i, int j) {
    press(i, j);
    model.mouseUpHandler();
  }

  // The board drawn back in picture symbols, rows joined by '\n'.
  std::string picture() const {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
      if (r) out += '\n';
      for (int c = 0; c < kCols; ++c) {
        const FieldIndex F(r, c);
        if (const GemPtr g = gem(r, c)) {
          out += CellRules::symbol(g->m_type);
        } else {
          out += model.isEmptyBack(F) ? '#' : '.';
        }
      }
    }
    return out;
  }

  // A picture normalised the way picture() draws it.
  static std::string normalise(std::string_view p) {
    std::string out;
    for (const std::string& row : pictureRows(p)) {
      if (!out.empty()) out += '\n';
      out += row;
    }
    return out;
  }

  TestBoardModel model;
  double seconds = 0;
  scene::Random random;
  std::vector<int> sounds;
  std::vector<float> soundWaits;  // repeat window of each sound
  struct Made {
    GemPtr gem;
    float x, y;
    std::string name;
  };
  std::vector<Made> made;
  struct Popup {
    int points, x, y;
  };
  std::vector<Popup> popups;
  std::vector<std::pair<int, int>> tweens;
  int newRecords = 0;
  std::vector<float> progress;
  struct LaserShown {
    int type;
    float x, y;
    int squares;
  };
  std::vector<LaserShown> lasers;
};

}  // namespace boardtest
