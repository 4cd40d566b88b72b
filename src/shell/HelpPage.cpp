#include "shell/HelpPage.h"

#include <array>

#include "display/GameButton.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"

namespace {

const std::array<const char*, 8> kHelpLines = {
    "Swap adjacent gems to make", "matches of 3 or more in",
    "vertical or horizontal",     "lines . Clear all background",
    "bricks to proceed to the",   "next level. Create bonuses by",
    "matching more then 3 gems.", "Good luck!"};

}  // namespace

void HelpPage::start() {
  ShowBar();
  Adaptation();
  AddLabel(Back, "Back");
  // With a clip height of 0 this leaves 2.35 - 0.48 = 1.87 for the first text line.
  nextY += AddY;
}

void HelpPage::Adaptation() {
  ShellPage::Adaptation();
  const float clip = ScreenAdaptation::clip_height;
  MoveUp(Back, 1.5f * clip);
  MoveUp(BgKuang, clip);
  nextY += clip;
}

void HelpPage::OnInit(GameControl& game, int index, const scene::ParamsPtr&) {
  // A second call would add the text again and connect each button twice.
  if (init) return;
  init = true;
  PageName = "HelpPage";
  PageInterface::OnInit(game, index);
  for (const char* line : kHelpLines) {
    scene::Node* holder = world().instantiate(Empty_link, &node());
    if (!holder) {
      scene::Log::error(PageName, "==no line holder==", Empty_link);
      // Skipping here leaves nextY unchanged, so a failed line leaves no gap.
      continue;
    }
    holder->setPosition({0, nextY, 0});
    AddLabel(holder, line);
    nextY += AddY;
  }
  Connect(Back, [this] { Backhandle(); });
  ConnectBar();
  PickPrompt();
  ShowFlowAds(70, 60);
}

void HelpPage::Backhandle() {
  PlayButtonSound();
  if (Control) Control->BackToPage(GameControl::MENU_INDEX, nullptr);
}
