#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/LevelRules.h"
#include "editor/LevelCheckRun.h"
#include "editor/LevelDesign.h"
#include "scene/core/Component.h"
#include "scene/core/Math.h"
#include "scene/core/Object.h"
#include "shell/PageInterface.h"

class GameButton;
namespace scene {
class Node;
}

// The level editor's page: the 8 x 8 field drawn with the game's bricks and gems, a palette of
// tools, mirrored painting, undo and redo, the level rules shown on the squares that break
// them, saving, a test play on the board page and a check by autoplay.
class EditorPage : public PageInterface {
 public:
  static constexpr int kPlays = 20;  // plays of a check
  // The host's way to run a check; without one, CHECK says it cannot.
  static inline LevelCheckStarter StartCheck;
  // Where a level with no file of its own is saved: "<folder>/MyLevel<N>.txt".
  static inline std::string DefaultFolder;
  // What the editor held when it left for a test play, taken back when it returns.
  struct Kept {
    LevelDesign design;
    std::string file;
    int tool = 0;
  };
  static inline std::shared_ptr<Kept> Keep;
  static void ResetForTests() {
    Keep.reset();
    StartCheck = nullptr;
    DefaultFolder.clear();
  }

  // Links from the scene.
  struct Square {
    scene::Ref<scene::Node> node;  // the square's hit area
    scene::Ref<scene::Node> brick;
    scene::Ref<scene::Node> gem;
    scene::Ref<scene::Node> twirl;    // over a colour bomb
    scene::Ref<scene::Node> problem;  // shown while the square breaks a rule
  };
  std::array<Square, LevelDesign::kSquares> Squares;
  std::array<std::string, 3> BrickArt;   // plain, one hit, two hits
  std::array<std::string, 24> GemArt;    // by cell-type code; empty for none
  scene::Ref<scene::Node> FieldProblem;  // over the whole field: the level cannot be filled
  std::vector<LevelDesign::Tool> Tools;
  std::vector<scene::Ref<GameButton>> ToolButtons;
  scene::Ref<scene::Node> ToolFrame;
  scene::Ref<GameButton> BackButton, UndoButton, RedoButton, SaveButton, TestButton, CheckButton;
  scene::Ref<GameButton> MirrorXButton, MirrorYButton, StopButton;
  scene::Ref<scene::Node> Status;  // a line of text laid out at run time
  float StatusWidth = 4.6f;
  scene::Ref<scene::Node> Progress;  // the check's bar; its fill is scaled in x
  scene::Ref<scene::Node> ProgressFill;
  // The check's result: a panel with the ramp's bars and the level's among them.
  scene::Ref<GameButton> ResultPanel;
  std::vector<scene::Ref<scene::Node>> RampBars;  // 20 built-in levels, then the level's
  scene::Ref<scene::Node> ResultText;
  float RampBarHeight = 1.5f;  // engine units for the highest mean swaps
  // Asked before leaving with unsaved changes.
  scene::Ref<scene::Node> Confirm;
  scene::Ref<GameButton> LeaveButton, StayButton;

  void start() override;
  void update() override;
  double nextWake() const override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;
  void Dispose() override;

  // What the player does, by pointer, keys or buttons.
  void pressSquare(int square);
  void dragTo(scene::Vec3 world);
  void release();
  void clearSquare(int square);  // a right-click or the clear key: a plain square, no gem
  void chooseTool(int index);
  void undo();
  void redo();
  void toggleMirrorX();
  void toggleMirrorY();
  bool save();
  void test();
  void check();
  void stopCheck();
  void back();   // asks first when there are unsaved changes
  void leave();  // to the level map, unsaved changes dropped
  void stay();

  const LevelDesign& design() const { return design_; }
  const std::string& file() const { return file_; }
  int tool() const { return tool_; }
  // The rules broken now, as the level checker names them.
  const std::vector<LevelRules::Problem>& problems() const { return problems_; }
  bool checking() const { return run_ != nullptr; }
  const std::string& statusText() const { return status_; }
  bool confirming() const;
  // The square under a world point, or -1.
  int squareAt(scene::Vec3 world) const;

 private:
  void refresh();
  void showSquare(int k);
  void setStatus(const std::string& text, bool alarm = false);
  void finishCheck();
  void showResult(const LevelStats& level, const std::vector<LevelStats>& ramp);
  void connect(const scene::Ref<GameButton>& b, std::function<void()> fn);
  std::string defaultFile() const;

  LevelDesign design_;
  std::string file_;
  int tool_ = 0;
  bool stroking_ = false;
  int lastSquare_ = -1;
  std::vector<LevelRules::Problem> problems_;
  std::unique_ptr<LevelCheckRun> run_;
  int shownDone_ = -1;
  std::string status_;
};
