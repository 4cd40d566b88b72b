#pragma once

#include <string>
#include <vector>

#include "scene/core/Component.h"

// A caption drawn with the bitmap font: one glyph object per character, side by side, the row
// centred horizontally on the parent.
class UFont : public scene::Component {
 public:
  // Glyph templates and their widths (engine units; 0 stands for Defaut_width), in
  // Font_String order, for style 0 and for any other style.
  std::vector<std::string> Fonts;
  std::vector<float> Sizes;
  std::vector<std::string> Fonts1;
  std::vector<float> Sizes1;
  float Defaut_width = 0.14f;
  float Blank_width = 0.1f;
  std::string SortName;
  int SortId = 0;
  static inline int blank_Num = 40;
  static void ResetForTests() { blank_Num = 40; }
  static inline const std::string Font_String = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.!? ";
  int Sytle = 0;
  float Width = 0;
  float Scale = 1;

  // Lays the text out once; a second call adds a second row on top of the first.
  void init(int sytle, std::string Txt, std::string sortName, int sortId);
  void SetFont(int Num, int Index, int Len);
  float getpositionX(int Num, int Index, int weiNum);

 private:
  const std::vector<std::string>& fonts() const { return Sytle == 0 ? Fonts : Fonts1; }
  const std::vector<float>& sizes() const { return Sytle == 0 ? Sizes : Sizes1; }
};
