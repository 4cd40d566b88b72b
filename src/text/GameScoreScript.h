#pragma once

#include <string>
#include <vector>

#include "display/BaseSprite.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"

class Num;
class NumEffect;

// A number display: a fixed number of digit positions (index 0 is the units), aligned left,
// right or centred on the display, optionally zero-padded, optionally animated by a tween.
class GameScoreScript : public BaseSprite {
 public:
  std::string num;          // template of one digit position
  std::string Effect_Link;  // template of the number tween, made on the first TweenToNumber
  std::string Name;         // "ScoreNum" or "HighNum"
  int wei = 1;
  std::string SortName;
  int SortId = 0;
  bool showAll = false;
  std::string align = "center";
  float numWidth = 0.5f;
  float Sale = 1;
  std::vector<scene::Ref<Num>> NumList;
  int crrrentScore = 0;
  scene::Ref<NumEffect> NumTween;

  void init();
  void setNumber(int score);
  float getpositionX(int p, int weiNum) const;
  void TweenToNumber(int score, const scene::ParamsPtr& Value);
  void Dispose();
};
