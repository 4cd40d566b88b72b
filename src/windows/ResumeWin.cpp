#include "windows/ResumeWin.h"

#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "scene/core/Node.h"

void ResumeWin::init(const std::string& question, int score) {
  AddLabel(UFont_link, Title.get(), question, "win", 3);
  AddLabel(UFont_link, ScoreTxt.get(), "Score " + std::to_string(score), "win", 3);
  AddLabel(UFont_link, ContinueButton ? &ContinueButton->node() : nullptr, "Continue", "win", 3);
  AddLabel(UFont_link, DiscardButton ? &DiscardButton->node() : nullptr, "Discard", "win", 3);
  WindowsBase::init();
}

void ResumeWin::WindowsIn() {
  Connect(ContinueButton, [this] { ContinueHandle(); });
  Connect(DiscardButton, [this] { DiscardHandle(); });
}

void ResumeWin::ContinueHandle() {
  PlayButtonSound();
  Hide(std::string(kContinue));
}

void ResumeWin::DiscardHandle() {
  PlayButtonSound();
  Hide(std::string(kDiscard));
}

void ResumeWin::WindowsOut(const std::string& Type) {
  CallGame(pagecall::KeptGameAnswer, scene::makeParams({{"Type", Type}}));
}
