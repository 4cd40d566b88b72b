#include "editor/EditorPage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "board/GameConfig.h"
#include "board/LevelFile.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "scene/core/Camera.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/Image.h"
#include "scene/render/TextImage.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"

namespace fs = std::filesystem;

namespace {

constexpr float kStatusPxPerUnit = 100;
constexpr float kOff = 0.45f;  // alpha of a switch that is off, or a button that cannot act

void fade(GameButton* b, float a) {
  if (!b) return;
  if (scene::Drawable* d = b->node().drawable()) d->setColor({1, 1, 1, a});
}

void show(const scene::Ref<scene::Node>& n, bool on) {
  if (scene::Node* p = n.get(); p && p->activeSelf() != on) p->setActive(on);
}

// A runtime picture of the text, named by what it shows: a text shown again reuses its
// picture, as runtime pictures are kept for the run.
void setText(scene::Node& n, const std::string& text, const scene::TextBlockStyle& style,
             float width) {
  const std::string name = std::string(scene::kRuntimeImagePrefix) + "editor/" +
                           std::to_string(std::hash<std::string>{}(text)) + "-" +
                           std::to_string(style.widthPx) + (style.g < 1 ? "r" : "w");
  std::shared_ptr<const scene::Image> img = scene::runtimeImage(name);
  if (!img) {
    std::optional<scene::Image> made = scene::renderTextBlock(text, style);
    if (!made) return;
    img = std::make_shared<const scene::Image>(std::move(*made));
    if (!scene::setRuntimeImage(name, img)) return;
  }
  scene::Drawable& d = n.drawable() ? *n.drawable() : n.addDrawable();
  d.setTexture(name);
  d.setSize({width, static_cast<float>(img->height) / kStatusPxPerUnit});
}

std::string baseName(const std::string& path) {
  return fs::path(path).filename().string();
}

}  // namespace

void EditorPage::start() {
  // The squares take the pointer themselves (EditorSquare); the buttons are wired here.
  connect(BackButton, [this] { back(); });
  connect(UndoButton, [this] { undo(); });
  connect(RedoButton, [this] { redo(); });
  connect(SaveButton, [this] { save(); });
  connect(TestButton, [this] { test(); });
  connect(CheckButton, [this] { check(); });
  connect(StopButton, [this] { stopCheck(); });
  connect(MirrorXButton, [this] { toggleMirrorX(); });
  connect(MirrorYButton, [this] { toggleMirrorY(); });
  connect(LeaveButton, [this] { leave(); });
  connect(StayButton, [this] { stay(); });
  connect(ResultPanel, [this] {
    show(ResultPanel ? scene::Ref<scene::Node>(&ResultPanel->node()) : scene::Ref<scene::Node>(),
         false);
  });
  for (size_t i = 0; i < ToolButtons.size(); ++i)
    connect(ToolButtons[i], [this, i] { chooseTool(static_cast<int>(i)); });
}

void EditorPage::connect(const scene::Ref<GameButton>& b, std::function<void()> fn) {
  if (GameButton* button = b.get())
    button->addEventListener(UEvent::EVENT_MOUSE_UP, this, std::move(fn));
}

void EditorPage::OnInit(GameControl& game, int index, const scene::ParamsPtr& table) {
  if (init) return;
  init = true;
  PageInterface::OnInit(game, index);
  PageName = "EditorPage";
  if (Keep) {
    // Back from a test play: the level as it was, its history too.
    design_ = std::move(Keep->design);
    file_ = std::move(Keep->file);
    tool_ = Keep->tool;
    Keep.reset();
    refresh();
    setStatus("Back from the test play of " + baseName(file_) + ".");
    return;
  }
  const std::string asked = table ? table->getString("File") : std::string();
  file_ = asked.empty() ? defaultFile() : asked;
  if (!asked.empty() && scene::fileExists(asked)) {
    std::string why;
    if (std::optional<std::vector<CellData>> squares = LevelFile::open(asked, &why)) {
      design_.reset(std::move(*squares));
      refresh();
      setStatus("Opened " + asked + ".");
      return;
    }
    // Nothing of it is overwritten: the new level is saved elsewhere.
    scene::Log::warn("EditorPage===", asked, " is not a level file: ", why);
    file_ = defaultFile();
    refresh();
    setStatus(asked + " is not a level file (" + why + "); a new level is saved as " +
                  baseName(file_) + ".",
              true);
    return;
  }
  refresh();
  setStatus("A new level, saved as " + file_ + ".");
}

std::string EditorPage::defaultFile() const {
  const std::string folder = DefaultFolder.empty() ? "." : DefaultFolder;
  for (int n = 1;; ++n) {
    const std::string path = (fs::path(folder) / ("MyLevel" + std::to_string(n) + ".txt")).string();
    if (!scene::fileExists(path) || n >= 9999) return path;
  }
}

void EditorPage::update() {
  if (!run_) return;
  const int done = run_->playsDone();
  if (done != shownDone_) {
    shownDone_ = done;
    const float f = run_->playsTotal() > 0
                        ? static_cast<float>(done) / static_cast<float>(run_->playsTotal())
                        : 0;
    if (scene::Node* fill = ProgressFill.get()) {
      const scene::Vec3 s = fill->localScale();
      fill->setLocalScale({std::max(0.001f, f), s.y, s.z});
    }
  }
  if (run_->finished()) finishCheck();
}

double EditorPage::nextWake() const {
  // A check reports from its own thread: look at it every frame while it runs.
  return run_ ? 0 : PageInterface::nextWake();
}

int EditorPage::squareAt(scene::Vec3 world) const {
  for (int k = 0; k < LevelDesign::kSquares; ++k) {
    const scene::Node* n = Squares[static_cast<size_t>(k)].node.get();
    const scene::HitArea* h = n ? n->hitArea() : nullptr;
    if (!h) continue;
    const scene::Vec3 local = n->inverseTransformPoint(world);
    if (std::abs(local.x) <= h->size.x / 2 && std::abs(local.y) <= h->size.y / 2) return k;
  }
  return -1;
}

void EditorPage::pressSquare(int square) {
  if (confirming() || square < 0 || square >= LevelDesign::kSquares) return;
  if (tool_ < 0 || tool_ >= static_cast<int>(Tools.size())) return;
  design_.beginStroke();
  stroking_ = true;
  lastSquare_ = square;
  design_.paint(square / LevelDesign::kCols, square % LevelDesign::kCols,
                Tools[static_cast<size_t>(tool_)]);
  refresh();
}

void EditorPage::dragTo(scene::Vec3 world) {
  if (!stroking_) return;
  const int k = squareAt(world);
  if (k < 0 || k == lastSquare_) return;
  lastSquare_ = k;
  design_.paint(k / LevelDesign::kCols, k % LevelDesign::kCols, Tools[static_cast<size_t>(tool_)]);
  refresh();
}

void EditorPage::release() {
  if (!stroking_) return;
  stroking_ = false;
  lastSquare_ = -1;
  design_.endStroke();
  refresh();
}

void EditorPage::clearSquare(int square) {
  if (confirming() || square < 0 || square >= LevelDesign::kSquares) return;
  design_.paint(square / LevelDesign::kCols, square % LevelDesign::kCols,
                {LevelDesign::Kind::Clear});
  refresh();
}

void EditorPage::chooseTool(int index) {
  if (index < 0 || index >= static_cast<int>(Tools.size())) return;
  tool_ = index;
  refresh();
}

void EditorPage::undo() {
  if (design_.undo()) refresh();
}

void EditorPage::redo() {
  if (design_.redo()) refresh();
}

void EditorPage::toggleMirrorX() {
  design_.mirrorLeftRight = !design_.mirrorLeftRight;
  refresh();
}

void EditorPage::toggleMirrorY() {
  design_.mirrorTopBottom = !design_.mirrorTopBottom;
  refresh();
}

bool EditorPage::save() {
  if (!problems_.empty()) {
    setStatus("Not saved: " + LevelRules::describe(problems_.front()) + ".", true);
    return false;
  }
  std::string why;
  const fs::path folder = fs::path(file_).parent_path();
  if (!folder.empty()) scene::createFolder(folder.string());
  if (!LevelFile::save(file_, design_.squares(), &why)) {
    setStatus("Not saved: " + why + ".", true);
    return false;
  }
  design_.markSaved();
  refresh();
  setStatus("Saved " + file_ + " (level list name " + fs::path(file_).stem().string() + ").");
  return true;
}

void EditorPage::test() {
  if (!problems_.empty()) {
    setStatus("Cannot test: " + LevelRules::describe(problems_.front()) + ".", true);
    return;
  }
  GameControl* control = Control.get();
  if (!control) return;
  Keep = std::make_shared<Kept>(Kept{design_, file_, tool_});
  control->GoToPage(GameControl::MAIN_INDEX,
                    scene::makeParams({{"LevelNum", 0},
                                       {"LevelText", LevelFile::text(design_.squares())},
                                       {"ReturnPage", GameControl::EDIT_INDEX}}));
}

void EditorPage::check() {
  if (run_) return;
  if (!problems_.empty()) {
    setStatus("Cannot check: " + LevelRules::describe(problems_.front()) + ".", true);
    return;
  }
  if (!StartCheck) {
    setStatus("Checking needs the desktop game.", true);
    return;
  }
  run_ = StartCheck(LevelFile::text(design_.squares()), kPlays);
  if (!run_) {
    setStatus("The check could not start.", true);
    return;
  }
  shownDone_ = -1;
  show(Progress, true);
  if (StopButton) show(scene::Ref<scene::Node>(&StopButton->node()), true);
  if (ResultPanel) show(scene::Ref<scene::Node>(&ResultPanel->node()), false);
  setStatus("Checking: autoplay plays the level " + std::to_string(kPlays) +
            " times, then the built-in levels.");
}

void EditorPage::stopCheck() {
  if (!run_) return;
  run_->cancel();
  setStatus("Stopping the check...");
}

void EditorPage::finishCheck() {
  std::unique_ptr<LevelCheckRun> run = std::move(run_);
  show(Progress, false);
  if (StopButton) show(scene::Ref<scene::Node>(&StopButton->node()), false);
  const LevelStats level = run->level();
  const std::vector<LevelStats> ramp = run->ramp();
  if (level.plays == 0 || ramp.empty()) {
    setStatus("Check stopped.");
    return;
  }
  showResult(level, ramp);
}

void EditorPage::showResult(const LevelStats& level, const std::vector<LevelStats>& ramp) {
  double highest = level.meanSwaps;
  for (const LevelStats& s : ramp) highest = std::max(highest, s.meanSwaps);
  if (highest <= 0) highest = 1;
  // Where the level sits: the first built-in level that takes more swaps.
  size_t after = 0;
  while (after < ramp.size() && ramp[after].meanSwaps <= level.meanSwaps) ++after;
  for (size_t i = 0; i < RampBars.size(); ++i) {
    scene::Node* bar = RampBars[i].get();
    if (!bar) continue;
    const bool own = i + 1 == RampBars.size();
    const LevelStats* s = own ? &level : (i < ramp.size() ? &ramp[i] : nullptr);
    bar->setActive(s != nullptr);
    if (!s) continue;
    const float h = std::max(0.02f, static_cast<float>(s->meanSwaps / highest) * RampBarHeight);
    if (scene::Drawable* d = bar->drawable()) {
      d->setSize({d->size().x, h});
      // Red where a built-in level is not always completed.
      d->setColor(own                   ? scene::Color{1, 0.85f, 0.2f, 1}
                  : s->completion() < 1 ? scene::Color{0.9f, 0.35f, 0.35f, 1}
                                        : scene::Color{0.45f, 0.75f, 1, 1});
    }
    scene::Vec3 p = bar->localPosition();
    bar->setLocalPosition({p.x, -RampBarHeight / 2 + h / 2, p.z});
  }
  char line[256];
  std::snprintf(line, sizeof line,
                "%d plays: completed %.0f%%, swaps mean %.1f, 90th percentile %d, mean score "
                "%.0f. As hard as built-in level %zu (yellow bar: this level).",
                level.plays, 100 * level.completion(), level.meanSwaps, level.p90Swaps,
                level.meanScore, std::max<size_t>(after, 1));
  if (scene::Node* text = ResultText.get()) {
    scene::TextBlockStyle style;
    style.widthPx = 380;
    style.fontPx = 20;
    style.maxLines = 4;
    setText(*text, line, style, 3.8f);
  }
  if (ResultPanel) show(scene::Ref<scene::Node>(&ResultPanel->node()), true);
  setStatus(line);
}

bool EditorPage::confirming() const {
  const scene::Node* c = Confirm.get();
  return c && c->activeSelf();
}

void EditorPage::back() {
  if (confirming()) {
    stay();
    return;
  }
  if (design_.unsaved()) {
    show(Confirm, true);
    return;
  }
  leave();
}

void EditorPage::leave() {
  show(Confirm, false);
  if (run_) run_->cancel();
  if (GameControl* control = Control.get()) control->BackToPage(GameControl::LEVEL_INDEX, nullptr);
}

void EditorPage::stay() {
  show(Confirm, false);
}

void EditorPage::Dispose() {
  // A check still running ends with the page; its thread is joined by the run.
  run_.reset();
  PageInterface::Dispose();
  node().destroy();
}

void EditorPage::refresh() {
  problems_ = LevelRules::check(design_.squares(), LevelRules::kDefaultSeed);
  for (int k = 0; k < LevelDesign::kSquares; ++k) showSquare(k);
  bool whole = false;
  for (const LevelRules::Problem& p : problems_) whole = whole || p.square < 0;
  show(FieldProblem, whole);
  if (scene::Node* frame = ToolFrame.get()) {
    if (tool_ >= 0 && tool_ < static_cast<int>(ToolButtons.size()))
      if (GameButton* b = ToolButtons[static_cast<size_t>(tool_)].get()) {
        const scene::Vec3 at = b->node().position();
        frame->setPosition({at.x, at.y, frame->position().z});
      }
  }
  fade(UndoButton.get(), design_.canUndo() ? 1 : kOff);
  fade(RedoButton.get(), design_.canRedo() ? 1 : kOff);
  fade(MirrorXButton.get(), design_.mirrorLeftRight ? 1 : kOff);
  fade(MirrorYButton.get(), design_.mirrorTopBottom ? 1 : kOff);
  const bool ok = problems_.empty();
  fade(SaveButton.get(), ok && design_.unsaved() ? 1 : kOff);
  fade(TestButton.get(), ok ? 1 : kOff);
  fade(CheckButton.get(), ok ? 1 : kOff);
  if (!problems_.empty()) {
    std::string text = LevelRules::describe(problems_.front());
    if (problems_.size() > 1) text += " (and " + std::to_string(problems_.size() - 1) + " more)";
    setStatus(text + ": the level cannot be saved until it is mended.", true);
  } else if (status_.rfind("square ", 0) == 0 || status_.rfind("no fill", 0) == 0) {
    setStatus(design_.unsaved() ? "The level keeps every rule." : "Nothing unsaved.");
  }
}

void EditorPage::showSquare(int k) {
  const Square& s = Squares[static_cast<size_t>(k)];
  const CellData& d = design_.squares()[static_cast<size_t>(k)];
  if (scene::Node* brick = s.brick.get()) {
    const bool valid = d.B >= 0 && d.B <= 2;
    brick->setActive(valid);
    if (valid && brick->drawable())
      brick->drawable()->setTexture(BrickArt[static_cast<size_t>(d.B)]);
  }
  const bool gemShown = d.C >= 0 && d.C < static_cast<int>(GemArt.size()) &&
                        !GemArt[static_cast<size_t>(d.C)].empty();
  if (scene::Node* gem = s.gem.get()) {
    gem->setActive(gemShown);
    if (gemShown && gem->drawable()) gem->drawable()->setTexture(GemArt[static_cast<size_t>(d.C)]);
  }
  show(s.twirl, d.C >= GameConfig::CELL1_BOMB && d.C <= GameConfig::CELL7_BOMB);
  bool broken = false;
  for (const LevelRules::Problem& p : problems_) broken = broken || p.square == k;
  show(s.problem, broken);
}

void EditorPage::setStatus(const std::string& text, bool alarm) {
  if (text == status_) return;
  status_ = text;
  scene::Log::info("editor: ", text);
  scene::Node* n = Status.get();
  if (!n) return;
  scene::TextBlockStyle style;
  style.widthPx = static_cast<int>(StatusWidth * kStatusPxPerUnit);
  // Two lines fit between the palette and the screen's edge.
  style.fontPx = 15;
  style.maxLines = 2;
  if (alarm) {
    style.g = 0.55f;
    style.b = 0.5f;
  }
  setText(*n, text, style, StatusWidth);
}
