#include "text/GameScoreScript.h"

#include <cmath>

#include "effects/ChangeTweenNum.h"
#include "effects/NumEffect.h"
#include "effects/SaleTweenNum.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "text/Num.h"

void GameScoreScript::init() {
  for (int i = 0; i < wei; ++i) {
    scene::Node* n = world().instantiate(num, &node());
    Num* position = n ? n->getComponent<Num>() : nullptr;
    if (!position) {
      scene::Log::error("GameScoreScript====no digit position====", num);
      if (n) n->destroy();
      // A failed template leaves NumList shorter than wei, which is why setNumber limits its loop
      // to the smaller of the two.
      continue;
    }
    position->init(Name, showAll, Sale, SortName, SortId);
    NumList.emplace_back(position);
  }
  setNumber(crrrentScore);
}

void GameScoreScript::setNumber(int score) {
  // A position list with a gap (a template that failed) is skipped rather than half drawn.
  std::vector<Num*> list;
  list.reserve(NumList.size());
  for (const scene::Ref<Num>& r : NumList) {
    if (!r) {
      scene::Log::warn("GameScoreScript====digit position gone====", node().name());
      return;
    }
    list.push_back(r.get());
  }
  // With no positions, as before init, the score is only stored; init draws it at its end.
  if (list.empty()) {
    crrrentScore = score;
    return;
  }
  const int count = std::min(wei, static_cast<int>(list.size()));

  // A smaller score may have fewer digits: going from 1200 to 35, the two upper positions would
  // keep their old pictures without this. It must compare before crrrentScore is overwritten.
  if (score < crrrentScore)
    for (Num* n : list) n->Reset();
  crrrentScore = score;
  int shown = 0;
  list[0]->setNum(score % 10);
  shown = 1;
  for (int i = 1; i < count; ++i) {
    Num& pos = *list[static_cast<size_t>(i)];
    // Single precision on purpose: this is how the digits have always been taken apart.
    const float q = std::floor(static_cast<float>(score) / std::pow(10.0f, static_cast<float>(i)));
    const int d = static_cast<int>(std::fmod(q, 10.0f));
    const bool inside = std::pow(10.0, i + 1) - 1 < static_cast<double>(score);
    // The last test keeps zeros inside a number. For 305, i = 1 gives q = 30 and d = 0, but 99 <
    // 305, so the zero is drawn; i = 2 gives 3; at i = 3 d is 0 and 9999 < 305 fails, so a hidden
    // position ends the loop with shown = 3.
    if (d > 0 || (d == 0 && score != 0 && pos.visible) || inside) {
      pos.setNum(d);
      shown += 1;
      continue;
    }
    // With padding, the positions above the number already show their zeros from Num's init or
    // Reset, so they only need placing.
    if (showAll) {
      shown = wei;
      break;
    }
    if (!pos.visible) break;
    pos.setNum(-1);
  }
  if (showAll) shown = wei;

  const scene::Vec3 self = node().position();
  for (int i = 0; i < shown && i < count; ++i)
    list[static_cast<size_t>(i)]->node().setPosition({self.x + getpositionX(i, shown), self.y, 0});
}

// Position p counts from the units, the rightmost digit. With a width of 0.5 and three digits,
// "left" gives 1.25, 0.75, 0.25, "right" gives -0.25, -0.75, -1.25, and any other value centres
// them at 0.5, 0, -0.5. An even count shifts by half a width: four digits start at 0.75 and end at
// -0.75.
float GameScoreScript::getpositionX(int p, int weiNum) const {
  const float w = numWidth;
  if (align == "left") return w * static_cast<float>(weiNum - 1 - p) + w / 2;
  if (align == "right") return -w / 2 - w * static_cast<float>(p);
  const int c = weiNum / 2 - p;
  if (weiNum % 2 == 1) return static_cast<float>(c) * w;
  return static_cast<float>(c) * w - w / 2;
}

namespace {

void copyIf(const scene::ParamsPtr& from, std::string_view fromKey, scene::Params& to,
            std::string_view toKey) {
  if (!from) return;
  if (const scene::Value* v = from->find(fromKey)) to.set(toKey, *v);
}

}  // namespace

void GameScoreScript::TweenToNumber(int score, const scene::ParamsPtr& Value) {
  if (!NumTween) {
    scene::Node* n = world().instantiate(Effect_Link, &node());
    NumEffect* tween = n ? n->getComponent<NumEffect>() : nullptr;
    if (!tween) {
      scene::Log::error("GameScoreScript====no number tween====", Effect_Link);
      if (n) n->destroy();
      return;
    }
    NumTween = tween;
    auto table = scene::makeParams();
    auto* change = dynamic_cast<ChangeTweenNum*>(tween);
    auto* sale = dynamic_cast<SaleTweenNum*>(tween);
    // The template's Name and its class must both match. Callbacks are read from Value only here,
    // when the tween is made; those passed while it lives are not taken over.
    if (tween->Name == "ChangeTweenNum" && change) {
      copyIf(Value, "callback", *table, "Callback");
      copyIf(Value, "updateCallback", *table, "updateCallback");
      copyIf(Value, "callbackTarget", *table, "CallbackTarget");
      change->init(this, crrrentScore, table);
    } else if (tween->Name == "SaleTweenNum" && sale) {
      if (Value && Value->has("SaleDelay")) table->set("SaleDelay", Value->getFloat("SaleDelay"));
      sale->init(this, crrrentScore, table);
    } else {
      scene::Log::warn("eroor=====init=========================");
    }
  }

  NumEffect* tween = NumTween.get();
  auto table = scene::makeParams({{"Score", score}});
  if (auto* change = dynamic_cast<ChangeTweenNum*>(tween);
      change && tween->Name == "ChangeTweenNum") {
    table->set("add", Value ? Value->getInt("addNum") : 0);
    if (Value && Value->has("delay")) table->set("delay", Value->getFloat("delay"));
    change->Change(table);
  } else if (auto* sale = dynamic_cast<SaleTweenNum*>(tween);
             sale && tween->Name == "SaleTweenNum") {
    sale->Change(table);
  } else {
    scene::Log::warn("eroor=====cahnge=========================");
  }
}

void GameScoreScript::Dispose() {
  if (NumEffect* tween = NumTween.get()) {
    if (auto* change = dynamic_cast<ChangeTweenNum*>(tween))
      change->Dispose();
    else
      tween->Dispose();
  }
  NumTween.reset();
  BaseSprite::Dispose();
}
