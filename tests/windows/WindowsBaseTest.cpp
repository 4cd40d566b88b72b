// The window base: pooled ids, the in and out animations with their times and easings, the
// lift by the clip height, and windows or owners that die half-way.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>

#include "support/LogCapture.h"
#include "windows/PausedWin.h"
#include "windows/WindowScene.h"

using scene::Node;
using windows_test::WindowScene;

namespace {

// A window that records when its hooks run.
class ProbeWin : public WindowsBase {
 public:
  // Scene time at which the hook ran; empty until then, which is what the waiting loops test.
  std::optional<double> inAt;
  std::optional<double> outAt;
  // A marker that differs from the empty string, because an empty type is a valid result of Hide.
  std::string outType = "<not called>";
  int outCalls = 0;
  void WindowsIn() override { inAt = world().time(); }
  void WindowsOut(const std::string& Type) override {
    outAt = world().time();
    outType = Type;
    ++outCalls;
  }
};

struct Probe {
  Node* node;
  ProbeWin* win;
};

// Adds a window under the page without starting it, so a test can still change position or Id
// before init. In these tests IOType 1 scales the window and 2 slides it.
Probe makeProbe(WindowScene& s, int ioType = 1, int ease = 1, int hideType = 1) {
  Node* n = s.w.createNode("probe", &s.page->node());
  auto* win = n->addComponent<ProbeWin>();
  win->Game = s.page;
  win->IOType = ioType;
  win->easeEffect = ease;
  win->HideType = hideType;
  return {n, win};
}

constexpr double kDt = 0.01;

// Steps until pred holds or `limit` seconds pass; returns the seconds stepped.
template <class Pred>
double stepUntil(WindowScene& s, Pred pred, double limit = 3) {
  // The condition is tested before each step, so one that already holds costs no time. A timeout
  // looks like any other return, so callers must check the condition again afterwards.
  const double t0 = s.w.time();
  while (!pred() && s.w.time() - t0 < limit) s.hw.step(1, kDt);
  return s.w.time() - t0;
}

struct TimingCase {
  int ioType;
  int ease;
  int hideType;
  double inTime;
  double outTime;  // from Hide to WindowsOut, delay included
};

void PrintTo(const TimingCase& c, std::ostream* os) {
  *os << "IOType " << c.ioType << " easeEffect " << c.ease << " HideType " << c.hideType;
}

class WindowTimings : public ::testing::TestWithParam<TimingCase> {};

TEST_P(WindowTimings, HooksRunWhenTheAnimationsEnd) {
  const TimingCase c = GetParam();
  WindowScene s;
  Probe p = makeProbe(s, c.ioType, c.ease, c.hideType);
  const double opened = s.w.time();
  p.win->init();
  s.hw.step(1, kDt);
  if (c.ioType == 2) {
    // Enters from one design width to the right.
    EXPECT_GT(p.node->position().x, 4.0f);
  } else {
    // After one step of 0.01 s out of 0.4 s, a linear grow is at 0.025 and easeOutBack at about
    // 0.11, so 0.2 holds for both.
    EXPECT_LT(p.node->localScale().x, 0.2f);
  }
  stepUntil(s, [&] { return p.win->inAt.has_value(); });
  ASSERT_TRUE(p.win->inAt);
  // Uses the time stored by the hook itself, not the moment the loop noticed it.
  const double in = *p.win->inAt - opened;
  EXPECT_GE(in, c.inTime - 1e-6);
  // Two steps of slack, since an animation can end just on a step and the hook may follow one step
  // later.
  EXPECT_LE(in, c.inTime + 2 * kDt);
  EXPECT_NEAR(p.node->position().x, 0, 1e-4);
  EXPECT_NEAR(p.node->localScale().x, 1, 1e-4);

  const double hidden = s.w.time();
  p.win->Hide("x");
  stepUntil(s, [&] { return p.win->outAt.has_value(); });
  ASSERT_TRUE(p.win->outAt);
  const double out = *p.win->outAt - hidden;
  EXPECT_EQ(p.win->outType, "x");
  EXPECT_GE(out, c.outTime - 1e-6);
  EXPECT_LE(out, c.outTime + 2 * kDt);
  if (c.ioType == 2) {
    // HideType multiplies the distance travelled: 1 ends one design width to the left at -4.8, 2
    // ends at -9.6.
    EXPECT_NEAR(p.node->position().x, -4.8f * static_cast<float>(c.hideType), 1e-4);
  } else {
    EXPECT_NEAR(p.node->localScale().x, 0, 1e-4);
  }
  // The window waits for its owner to dispose it.
  s.hw.step(5, kDt);
  // Five more steps must neither remove the node nor run the hook again.
  EXPECT_TRUE(scene::Ref<Node>(p.node).live());
  EXPECT_EQ(p.win->outCalls, 1);
}

// The last case shows the delay in the exit: the slide takes 0.25 s to come in but 0.35 s to
// leave.
INSTANTIATE_TEST_SUITE_P(IoTypesAndEasings, WindowTimings,
                         ::testing::Values(TimingCase{1, 1, 1, 0.4, 0.4},
                                           TimingCase{1, 0, 1, 0.4, 0.4},
                                           TimingCase{2, 1, 2, 0.5, 0.5},
                                           TimingCase{2, 0, 1, 0.25, 0.35}));

TEST(WindowsBase, SlideWaitsOutItsDelayBeforeMoving) {
  WindowScene s;
  Probe p = makeProbe(s, 2, 1, 2);
  p.win->init();
  stepUntil(s, [&] { return p.win->inAt.has_value(); });
  p.win->Hide("x");
  // 0.08 s after Hide the window must not have moved; the next run takes it to 0.18 s, when the
  // slide has begun.
  s.hw.run(0.08, kDt);
  EXPECT_NEAR(p.node->position().x, 0, 1e-4);
  s.hw.run(0.1, kDt);
  // easeInBack pulls back first (rightward) before leaving to the left.
  EXPECT_GT(p.node->position().x, 0);
}

TEST(WindowsBase, EasingsFollowTheSetting) {
  // Halfway through a linear grow the scale is a half; easeOutBack is well past it.
  for (int ease : {0, 1}) {
    WindowScene s;
    Probe p = makeProbe(s, 1, ease);
    p.win->init();
    // Half of the 0.4 s entry. There easeOutBack gives about 1.09, already beyond full size, while
    // a linear grow gives 0.5; one step is worth 0.025, which the 0.03 tolerance covers.
    s.hw.run(0.2, kDt);
    const float half = p.node->localScale().x;
    if (ease == 0)
      EXPECT_NEAR(half, 0.5f, 0.03f);
    else
      EXPECT_GT(half, 0.8f);
  }
}

TEST(WindowsBase, InitLiftsTheWindowByTheClipHeight) {
  WindowScene s;
  ScreenAdaptation::clip_height = 0.35f;
  Probe p = makeProbe(s);
  p.node->setPosition({0, -1, 0});
  p.win->init();
  // No step has run, so init moves the window itself: -1 + 0.35 = -0.65.
  EXPECT_NEAR(p.node->position().y, -0.65f, 1e-5);
}

TEST(WindowsBase, TypeNoneReachesWindowsOutAsEmpty) {
  WindowScene s;
  Probe p = makeProbe(s);
  p.win->init();
  stepUntil(s, [&] { return p.win->inAt.has_value(); });
  p.win->Hide(std::nullopt);
  stepUntil(s, [&] { return p.win->outAt.has_value(); });
  EXPECT_EQ(p.win->outType, "");
}

TEST(WindowsBase, ASecondHideWhileLeavingReportsOnce) {
  WindowScene s;
  Probe p = makeProbe(s);
  p.win->init();
  stepUntil(s, [&] { return p.win->inAt.has_value(); });
  p.win->Hide("first");
  // Halfway through the 0.4 s exit. The second run lasts long enough for a restarted exit to
  // finish too, so a second report could not hide.
  s.hw.run(0.2, kDt);
  p.win->Hide("second");
  s.hw.run(1, kDt);
  EXPECT_EQ(p.win->outCalls, 1);
  EXPECT_EQ(p.win->outType, "first");
}

TEST(WindowsBase, TwoWindowsTakeDistinctIdsAndGiveThemBack) {
  WindowScene s;
  Probe a = makeProbe(s), b = makeProbe(s);
  // Creating a window takes no id; that happens in init.
  EXPECT_EQ(WindowsBase::GetWinNum(), 0);
  a.win->init();
  b.win->init();
  EXPECT_NE(a.win->Id, b.win->Id);
  for (int id : {a.win->Id, b.win->Id}) {
    EXPECT_GE(id, 0);
    EXPECT_LT(id, 20);
    EXPECT_TRUE(WindowsBase::Contain(id));
    // An id in use must have left the free list, otherwise another window could be given the same
    // one.
    EXPECT_EQ(std::count(WindowsBase::Ids.begin(), WindowsBase::Ids.end(), id), 0);
  }
  EXPECT_EQ(WindowsBase::GetWinNum(), 2);
  // Twenty ids less the two taken.
  EXPECT_EQ(WindowsBase::Ids.size(), 18u);

  // Copied first, because the window may not be read once it has been disposed.
  const int aId = a.win->Id;
  a.win->Dispose();
  EXPECT_FALSE(WindowsBase::Contain(aId));
  EXPECT_TRUE(WindowsBase::Contain(b.win->Id));
  EXPECT_EQ(WindowsBase::Ids.back(), aId);  // returned ids go to the end
  a.win->Dispose();                         // twice: still one entry
  b.win->Dispose();
  s.hw.step();
  EXPECT_EQ(WindowsBase::GetWinNum(), 0);
  // The size alone would miss a duplicate that made up for a lost id, so the set checks that all
  // twenty differ.
  ASSERT_EQ(WindowsBase::Ids.size(), 20u);
  EXPECT_EQ(std::set<int>(WindowsBase::Ids.begin(), WindowsBase::Ids.end()).size(), 20u);
  // The nodes are looked for after a step, by which time both windows have left the page.
  EXPECT_EQ(s.page->node().childCount(), 0u);
}

TEST(WindowsBase, WindowsOutsideThePoolNeverTakeOrReturnAnId) {
  WindowScene s;
  std::vector<Probe> wins;
  for (int i = 0; i < 20; ++i) {
    wins.push_back(makeProbe(s));
    wins.back().win->init();
  }
  EXPECT_TRUE(WindowsBase::Ids.empty());
  // A 21st window finds no free id and stays outside the pool.
  Probe extra = makeProbe(s);
  {
    LogCapture logs;
    extra.win->init();
    EXPECT_TRUE(logs.contains("WindowsBase==no free id==="));
  }
  // Pool ids lie below 20, so this value marks the window as one without a pool id.
  EXPECT_EQ(extra.win->Id, WindowsBase::POOL_SIZE);
  // Open windows are counted whether or not they hold a pool id: twenty from the pool and one
  // outside it.
  EXPECT_EQ(WindowsBase::GetWinNum(), 21);
  // A preset id of 20 or more is kept.
  wins[0].win->Dispose();
  Probe fixed = makeProbe(s);
  fixed.win->Id = 33;
  fixed.win->init();
  EXPECT_EQ(fixed.win->Id, 33);
  EXPECT_TRUE(WindowsBase::Contain(33));
  // The one free id is the one wins[0] gave back; the window preset to 33 did not use it up.
  EXPECT_EQ(WindowsBase::Ids.size(), 1u);
  fixed.win->Dispose();
  extra.win->Dispose();
  // Still one: had the two outside windows returned their ids, the list would hold three, and a
  // later window could be given 33.
  EXPECT_EQ(WindowsBase::Ids.size(), 1u);
  EXPECT_FALSE(WindowsBase::Contain(33));
}

TEST(WindowsBase, DebugModeLogsInitAndDispose) {
  WindowScene s;
  GameData::IsDebug = true;
  LogCapture logs;
  Probe p = makeProbe(s);
  p.win->init();
  const std::string id = std::to_string(p.win->Id);
  // The two numbers are the open windows and the free ids: 1 and 19 after init, 0 and 20 after
  // Dispose.
  EXPECT_TRUE(logs.contains("WindowsBase==init===" + id + "====1===19")) << logs.lines.size();
  p.win->Dispose();
  EXPECT_TRUE(logs.contains("WindowsBase==Dispose===" + id + "====0===20"));
}

TEST(WindowsBase, NoLogLinesWithoutDebug) {
  WindowScene s;
  LogCapture logs;
  Probe p = makeProbe(s);
  p.win->init();
  p.win->Dispose();
  // Searches for the bare prefix, so an init line and a dispose line would each fail the test.
  EXPECT_FALSE(logs.contains("WindowsBase=="));
}

TEST(WindowsBase, DisposedWhileAnimatingCallsNoHook) {
  for (int io : {1, 2}) {
    WindowScene s;
    Probe entering = makeProbe(s, io);
    Probe leaving = makeProbe(s, io);
    entering.win->init();
    leaving.win->init();
    // Both windows started together, so the one named entering has also arrived by now and serves
    // as the survivor.
    stepUntil(s, [&] { return leaving.win->inAt.has_value(); });
    Probe late = makeProbe(s, io);
    late.win->init();
    leaving.win->Hide("x");
    // Shorter than either animation, so late is still coming in and leaving is still going out
    // when they are disposed.
    s.hw.run(0.15, kDt);
    // Weak references, so the test can ask after the run whether the windows are gone without
    // touching them.
    scene::Ref<ProbeWin> lateRef(late.win), leavingRef(leaving.win);
    late.win->Dispose();
    leaving.win->Dispose();
    s.hw.run(1, kDt);
    EXPECT_FALSE(lateRef);
    EXPECT_FALSE(leavingRef);
    // The survivor keeps its place and its id: disposing the other two must not disturb the shared
    // counts.
    EXPECT_EQ(WindowsBase::GetWinNum(), 1);
    EXPECT_TRUE(WindowsBase::Contain(entering.win->Id));
  }
}

TEST(WindowsBase, OwnerGoneBeforeTheReportIsLoggedAndSkipped) {
  WindowScene s;
  auto* win = s.open<PausedWin>(prefabs::kPausedWinLink);
  ASSERT_NE(win, nullptr);
  win->init();
  s.hw.run(0.5, kDt);
  // Starts the exit; the report to the page is due when it ends, which leaves time to remove the
  // page first.
  win->Hide("resume");
  // The page dies with the window on it; a window elsewhere outlives its owner.
  win->node().setParent(nullptr);
  s.page->node().destroy();
  LogCapture logs;
  // Longer than the exit, so the report falls due and finds its owner missing.
  s.hw.run(0.6, kDt);
  EXPECT_TRUE(logs.contains("WindowsBase==owner gone===HandleResume"));
  EXPECT_EQ(s.log.count("HandleResume resume"), 0u);
  // The window was moved off the page and is still alive, so it has to be disposed here to give
  // its id back.
  win->Dispose();
}

}  // namespace
