#pragma once

#include <string>
#include <string_view>

#include "windows/WindowsBase.h"

class GameButton;

// The offer of the game kept at the last quit: "Continue level N?" (or "Continue timed game?")
// with the score it had,
// "Continue" and "Discard". The answer reaches the owner page as KeptGameAnswer with
// {"Type": "continue" or "discard"}.
class ResumeWin : public WindowsBase {
 public:
  static constexpr std::string_view kContinue = "continue";
  static constexpr std::string_view kDiscard = "discard";

  std::string UFont_link;
  scene::Ref<scene::Node> Title;
  scene::Ref<scene::Node> ScoreTxt;
  scene::Ref<GameButton> ContinueButton;
  scene::Ref<GameButton> DiscardButton;

  void init(const std::string& question, int score);
  void WindowsIn() override;
  void WindowsOut(const std::string& Type) override;

  void ContinueHandle();
  void DiscardHandle();
};
