#pragma once

#include <string>
#include <vector>

#include "scene/core/Component.h"
#include "scene/core/Object.h"

namespace scene {
class Node;
}

// One digit position of a number display: ten digit pictures, one shown at a time. A hidden
// picture waits far above the screen.
class Num : public scene::Component {
 public:
  static constexpr float kHiddenY = 1000;

  std::vector<std::string> ScoreNum;  // picture templates of the digits 0-9, per look
  std::vector<std::string> HighNum;
  std::string NumName;
  int currentNum = 0;
  std::vector<scene::Ref<scene::Node>> NumberArray;
  bool show = false;
  bool visible = false;

  void init(std::string type, bool showZero, float size, const std::string& sortName, int sortid);
  // The template name of a digit's picture in the selected look; empty when there is none.
  std::string getQuoteObj(int index) const;
  // 0-9 shows that digit; -1 hides the position.
  void setNum(int d);
  void Reset();
  void setNumShow(scene::Node* obj);
  void setNumGone(scene::Node* obj);

 private:
  scene::Node* picture(int digit) const;
};
