#pragma once

#include <optional>
#include <string_view>

#include "scene/render/Image.h"

namespace scene {

// Any text, as the bitmap fonts cannot show it (paths, punctuation, other scripts): set in the
// system's sans face, wrapped at spaces to the width, centred line by line.
struct TextBlockStyle {
  int widthPx = 600;      // the wrap width and the picture's width
  double fontPx = 28;     // em size
  double lineStep = 1.3;  // line height, in ems
  int maxLines = 10;      // the rest is cut, the last line ending in "..."
  float r = 1, g = 1, b = 1;
};

// nullopt (logged) when the text cannot be set: empty, or the drawing library failed.
std::optional<Image> renderTextBlock(std::string_view utf8, const TextBlockStyle& style);

}  // namespace scene
