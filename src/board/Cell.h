#pragma once

#include <array>
#include <string>
#include <string_view>

#include "board/CellRules.h"
#include "display/BaseSprite.h"
#include "scene/core/Object.h"

class BaseBg;
class PageInterface;
class SoundManage;
class destrScript;
class digit;
class twirlAnim;
namespace scene {
class Node;
}

// One gem on the board: its look by type, the selector ring shared by selection and hint, and
// the per-tick state machine for swaps, falls and explosions. The board calls enterFrame() once
// per tick, so gems advance in step with the board and stop while it is paused.
//
// The board page is reached through the weak handle `Game` only, by the named handlers of
// display/HandlerNames.h;
// a gem without a board (or whose board is gone) animates the same and reports to nobody.
class Cell : public BaseSprite, public CellPredicates<Cell> {
 public:
  // Look indexes in Cell_link: 0 … 6 colours 1 … 7, then the three bombs.
  static constexpr int VIEW_BOMB = 7;
  static constexpr int VIEW_BOMB_2X = 8;
  static constexpr int VIEW_BOMB_4X = 9;

  scene::Ref<PageInterface> Game;
  std::array<std::string, 10> Cell_link;
  scene::Ref<scene::Node> m_view;
  std::string Select_link;
  scene::Ref<BaseBg> m_selector;
  int m_cell_size = 0;
  int m_move_step = 0;
  float m_fall_step = 0;
  float m_start_fall_step = 0;
  float m_fall_accel = 0;
  int m_type = 0;
  bool m_selected = false;
  bool m_detonated = false;
  int m_detonation_delay = 0;
  bool m_survive = false;
  int m_new_type = 0;
  scene::Ref<scene::Node> AnimFront;
  bool m_paused = false;
  bool m_moved = false;
  int m_move_val = 0;
  int m_move_dir = 0;
  bool m_return_move = false;
  bool m_falled = false;
  int m_fall_delay = 0;
  float m_fall_val = 0;
  bool m_fall_sounded = false;
  bool m_hinted = false;
  std::string m_twirl_link;
  scene::Ref<twirlAnim> m_twirl;
  std::string destr_link;
  scene::Ref<destrScript> m_destr;
  std::string digit_link;
  scene::Ref<digit> m_digit;

  void init(int Type, float xx, float yy);
  void SetView(int Index);
  // Index is not read: every line or cross bomb look drops the front animation alike.
  void SetViewAnim(int Index = 0);
  void SetSigitAnim();

  int getType() const { return m_type; }
  bool isSelected() const { return m_selected; }

  void select();
  void deselect();
  void pauseSelection();
  void hint();
  void dehint();

  void detonate(int Dly);
  void fall(float val, int Dy);
  void survive(int T);
  void setFallDelay(int d) { m_fall_delay = d; }
  bool isSurvive() const { return m_survive; }
  void resetSurvive();
  void move(int dir, bool B);
  void pause() { m_paused = true; }
  void unpause() { m_paused = false; }

  void enterFrame();
  // Whether enterFrame would do nothing: not exploding, moving, falling or showing a digit.
  bool still() const;
  void playDestr();
  void Dispose();

 private:
  // The look init gives a type: its index in Cell_link, or -1 for a code that is no gem.
  static int viewIndexFor(int type);
  void showLookFor(int type);
  void addSelector();
  void removeSelector();
  void stepExplosion();
  void startExplosion();
  void stepMove();
  void stepFall();
  void moveBy(int dir, float units);
  void tellBoard(std::string_view handler) const;
  SoundManage* soundPlayer() const;
  // A child from a template, at the gem's own position; null (logged) when it cannot be made.
  scene::Node* makeChild(const std::string& link, const char* what);
};
