#include "windows/WindowsBase.h"

#include <algorithm>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "display/ScreenAdaptation.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "text/UFont.h"

namespace {
constexpr float kOffRight = 4.8f;  // one design width, in engine units
}

int WindowsBase::GetWinNum() {
  return static_cast<int>(WinsPool.size());
}

bool WindowsBase::Contain(int w_id) {
  return std::find(WinsPool.begin(), WinsPool.end(), w_id) != WinsPool.end();
}

void WindowsBase::ResetPool() {
  Ids.clear();
  for (int i = 0; i < POOL_SIZE; ++i) Ids.push_back(i);
  WinsPool.clear();
}

void WindowsBase::init() {
  // An Id set to POOL_SIZE or more beforehand skips the draw and is kept as it is. The default 0
  // is replaced by a random free id.
  if (Id < POOL_SIZE) {
    if (Ids.empty()) {
      // Every id is taken: this window stays outside the pool.
      scene::Log::warn("WindowsBase==no free id===", GetWinNum());
      Id = POOL_SIZE;
    } else {
      const int at = world().random().range(0, static_cast<int>(Ids.size()));
      const auto pos = Ids.begin() + at;
      Id = *pos;
      Ids.erase(pos);
    }
  }
  // Windows without a pooled id are listed too, so GetWinNum counts them, and several entries may
  // hold the value POOL_SIZE.
  WinsPool.push_back(Id);
  if (GameData::IsDebug)
    scene::Log::info("WindowsBase==init===", Id, "====", WinsPool.size(), "===", Ids.size());

  MoveBy(node(), ScreenAdaptation::clip_height);

  const bool back = easeEffect != 0;
  scene::TweenOptions o;
  o.ease = back ? "easeOutBack" : "linear";
  // The tween finds its callback by name, so this string must match the one in handlers().
  o.onComplete = {scene::ObjectRef(this), "WindowsInHandle", nullptr};
  if (IOType == 2) {
    o.time = back ? 0.5f : 0.25f;
    world().tweens().moveXFrom(node(), kOffRight, o);
  } else if (IOType == 1) {
    o.time = 0.4f;
    world().tweens().scaleFrom(node(), {0, 0, 0}, o);
  } else {
    // No animation: the window is open at once.
    InComplete();
  }
}

void WindowsBase::Hide(std::optional<std::string> Type) {
  if (leaving_) {
    scene::Log::debug("WindowsBase==already leaving===", Id);
    return;
  }
  // Set before the animation starts and not cleared again, so a second press during the exit
  // cannot report WindowsOut twice.
  leaving_ = true;
  const bool back = easeEffect != 0;
  scene::TweenOptions o;
  o.ease = back ? "easeInBack" : "linear";
  o.onComplete = {scene::ObjectRef(this), "WindowsOutHandle",
                  scene::makeParams({{"Type", Type.value_or("")}})};
  if (IOType == 2) {
    o.time = back ? 0.4f : 0.25f;
    o.delay = 0.1f;
    // HideType sets the side: 1 ends at -4.8, to the left, and -1 at 4.8, to the right.
    world().tweens().moveXTo(node(), -(kOffRight * static_cast<float>(HideType)), o);
  } else if (IOType == 1) {
    o.time = 0.4f;
    world().tweens().scaleTo(node(), {0, 0, 0}, o);
  } else {
    // Takes the same parameters the tween would have carried, so WindowsOut sees the same Type
    // with or without an animation.
    OutComplete(o.onComplete.params);
  }
}

void WindowsBase::Dispose() {
  // The search keeps an id from entering the free list twice, which would let two windows draw the
  // same one.
  if (Id < POOL_SIZE && std::find(Ids.begin(), Ids.end(), Id) == Ids.end()) Ids.push_back(Id);
  // Erases a single entry, so other windows that share the value POOL_SIZE stay counted.
  if (auto it = std::find(WinsPool.begin(), WinsPool.end(), Id); it != WinsPool.end())
    WinsPool.erase(it);
  if (GameData::IsDebug)
    scene::Log::info("WindowsBase==Dispose===", Id, "====", WinsPool.size(), "===", Ids.size());
  // From here on CallGame, the button sound and the icon calls find no owner, so a subclass must
  // do its own clean-up before calling this.
  Game.reset();
  world().tweens().stopAll(node());
  AdapteInterface::Dispose();
}

void WindowsBase::InComplete() {
  WindowsIn();
}

void WindowsBase::OutComplete(const scene::ParamsPtr& params) {
  WindowsOut(params ? params->getString("Type") : std::string());
}

const scene::HandlerTable* WindowsBase::handlers() const {
  static const scene::HandlerTable table(
      AdapteInterface::handlers(), {scene::handler<&WindowsBase::InComplete>("WindowsInHandle"),
                                    scene::handler<&WindowsBase::OutComplete>("WindowsOutHandle")});
  return &table;
}

void WindowsBase::AddLabel(const std::string& fontLink, scene::Node* on, const std::string& text,
                           const std::string& layer, int order) {
  if (!on) {
    scene::Log::warn("WindowsBase==no label holder===", text);
    return;
  }
  scene::Node* n = world().instantiate(fontLink, on);
  UFont* font = n ? n->getComponent<UFont>() : nullptr;
  if (!font) {
    scene::Log::error("WindowsBase==no font===", fontLink);
    // A template without a UFont would otherwise leave a stray node under the holder.
    if (n) n->destroy();
    return;
  }
  // Style 0 makes the font read Fonts and Sizes rather than Fonts1 and Sizes1.
  font->init(0, text, layer, order);
}

void WindowsBase::Connect(const scene::Ref<GameButton>& button, std::function<void()> fn) {
  GameButton* b = button.get();
  if (!b) {
    scene::Log::warn("WindowsBase==no button===", node().name());
    return;
  }
  b->addEventListener(UEvent::EVENT_MOUSE_UP, scene::ObjectRef(this), std::move(fn));
}

void WindowsBase::PlayButtonSound() {
  PageInterface* page = Game.get();
  GameControl* control = page ? page->Control.get() : nullptr;
  if (!control) {
    scene::Log::warn("WindowsBase==no controller for the button sound===", Id);
    return;
  }
  control->PlayButtonSound();
}

void WindowsBase::CallGame(std::string_view handler, const scene::ParamsPtr& params) {
  if (!Game.live()) {
    scene::Log::warn("WindowsBase==owner gone===", handler, "===", Id);
    return;
  }
  Game->node().call(handler, params);
}

void WindowsBase::ShowFlowAds(float x, float y) {
  PageInterface* page = Game.get();
  GameControl* control = page ? page->Control.get() : nullptr;
  scene::Node* ads = control ? control->FlowAdsObject.get() : nullptr;
  if (!ads) {
    scene::Log::debug("WindowsBase==no promotion icon===", Id);
    return;
  }
  ads->call(pagecall::ShowFlowAds, scene::makeParams({{"x", x}, {"y", y}}));
}

void WindowsBase::HideFlowAds() {
  PageInterface* page = Game.get();
  GameControl* control = page ? page->Control.get() : nullptr;
  if (scene::Node* ads = control ? control->FlowAdsObject.get() : nullptr)
    ads->call(pagecall::HideFlowAds);
}

int WindowsBase::DrawTenth() {
  return world().random().range(0, 10);
}

void WindowsBase::PickPrompt() {
  const auto no = scene::makeParams({{"value", false}});
  if (DrawTenth() > 3)
    CallGame(pagecall::showTuijianApp, no);
  else
    CallGame(pagecall::ShowPopUpRate, no);
}
