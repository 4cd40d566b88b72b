#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/AdapteInterface.h"
#include "display/KeyFocus.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

class PageInterface;
class GameButton;

// Base of every pop-up window: a pooled id, the grow / slide in and out animations, and the
// two hooks WindowsIn (entered) and WindowsOut (left). The owner disposes the window from the
// WindowsOut report; a window never destroys itself.
class WindowsBase : public AdapteInterface, public KeyScope::Waits {
 public:
  static constexpr int POOL_SIZE = 20;

  scene::Ref<PageInterface> Game;
  int IOType = 1;  // 1 scale, 2 slide, anything else: no animation
  int Id = 0;
  int HideType = 1;
  int easeEffect = 1;

  static inline std::vector<int> Ids = [] {
    std::vector<int> v;
    for (int i = 0; i < POOL_SIZE; ++i) v.push_back(i);
    return v;
  }();
  static inline std::vector<int> WinsPool;

  static int GetWinNum();
  static bool Contain(int w_id);

  void init();
  virtual void WindowsIn() {}
  // No type (the caller had none) reaches WindowsOut as "".
  void Hide(std::optional<std::string> Type);
  virtual void WindowsOut(const std::string& Type) { (void)Type; }
  virtual void Dispose();

  bool leaving() const { return leaving_; }
  // On its way out a window takes no key, and the page under it none either.
  bool keysWait() const override { return leaving_; }

  // Both lists back to their start state.
  static void ResetPool();

  const scene::HandlerTable* handlers() const override;

 protected:
  // A bitmap-font caption centred on `on`, from the window's font template.
  void AddLabel(const std::string& fontLink, scene::Node* on, const std::string& text,
                const std::string& layer, int order);
  // "mouse_up" of a button calls fn on this window while the window lives.
  void Connect(const scene::Ref<GameButton>& button, std::function<void()> fn);
  void PlayButtonSound();
  // A named handler on the owner page; logged and skipped once the owner is gone.
  void CallGame(std::string_view handler, const scene::ParamsPtr& params = nullptr);
  void ShowFlowAds(float x, float y);
  void HideFlowAds();
  // The owner's prompts: a draw above 3 picks the recommended app, otherwise the rating.
  void PickPrompt();
  int DrawTenth();

 private:
  void InComplete();
  void OutComplete(const scene::ParamsPtr& params);
  bool leaving_ = false;
};
