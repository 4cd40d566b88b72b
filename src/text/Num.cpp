#include "text/Num.h"

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void Num::init(std::string type, bool showZero, float size, const std::string& sortName,
               int sortid) {
  NumName = std::move(type);
  show = showZero;
  const scene::Vec3 at = node().position();
  for (int digit = 0; digit < 10; ++digit) {
    const std::string name = getQuoteObj(digit);
    scene::Node* pic = name.empty() ? nullptr : world().instantiate(name, &node());
    if (!pic) {
      scene::Log::warn("Num====no picture====", NumName, "====", digit);
      // The empty entry keeps list index and digit equal; without it, later digits would show the
      // wrong picture.
      NumberArray.emplace_back(nullptr);
      continue;
    }
    pic->setPosition({at.x, at.y, 0});
    pic->setRotation(0);
    pic->setLocalScale({size, size, 0});
    if (!sortName.empty()) {
      if (scene::Drawable* d = pic->drawable()) {
        d->setSortingLayer(sortName);
        d->setOrderInLayer(sortid);
      }
    }
    NumberArray.emplace_back(pic);
    // Only a zero-padded display starts with its current digit showing; otherwise the position
    // stays hidden until setNum.
    if (digit == currentNum && show) {
      visible = true;
    } else {
      setNumGone(pic);
    }
  }
}

std::string Num::getQuoteObj(int index) const {
  if (index < 0 || index > 9) return {};
  const std::vector<std::string>* list = nullptr;
  if (NumName == "ScoreNum") list = &ScoreNum;
  if (NumName == "HighNum") list = &HighNum;
  if (!list || static_cast<size_t>(index) >= list->size()) return {};
  return (*list)[static_cast<size_t>(index)];
}

scene::Node* Num::picture(int digit) const {
  if (digit < 0 || static_cast<size_t>(digit) >= NumberArray.size()) return nullptr;
  return NumberArray[static_cast<size_t>(digit)].get();
}

void Num::setNum(int d) {
  // Here -1 means blank: the position is hidden and falls back to digit 0. Other values outside 0
  // to 9 are logged and leave the display as it was.
  if (d == -1) {
    visible = false;
    setNumGone(picture(currentNum));
    currentNum = 0;
    return;
  }
  if (d < 0 || d > 9) {
    scene::Log::warn("Num====bad digit====", d);
    return;
  }
  if (currentNum != d) setNumGone(picture(currentNum));
  currentNum = d;
  setNumShow(picture(d));
  visible = true;
}

void Num::Reset() {
  currentNum = 0;
  visible = false;
  for (int digit = 0; digit < 10; ++digit) {
    if (digit == 0 && show) {
      visible = true;
      setNumShow(picture(digit));
    } else {
      setNumGone(picture(digit));
    }
  }
}

void Num::setNumShow(scene::Node* obj) {
  if (obj) obj->setPosition(node().position());
}

void Num::setNumGone(scene::Node* obj) {
  if (!obj) return;
  const scene::Vec3 p = obj->position();
  // Only y changes; setNumShow later sets the whole position again.
  obj->setPosition({p.x, kHiddenY, p.z});
}
