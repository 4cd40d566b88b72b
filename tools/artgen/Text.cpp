// Caption font glyphs, their width table, and the two digit styles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Art.h"

namespace artgen {

namespace {

// Glyph order of the caption font; the glyph number is the index in this string.
constexpr const char* kFontString = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.!? ";
constexpr int kGlyphCount = 41;
constexpr double kGlyphSize = 26;        // font size, design units
constexpr double kGlyphHeight = 40;      // every glyph image is this tall
constexpr double kGlyphBaseline = 29.5;  // capitals end up centred vertically
constexpr double kTracking = 2;          // keeps neighbouring outlines apart

struct GlyphMetrics {
  double advance;  // design units, tracking included
  int imageW;      // design units, even, pen origin at the centre
};

GlyphMetrics measure(char c) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  useCaptionFont(cr, kGlyphSize);
  const char str[2] = {c, 0};
  cairo_text_extents_t ext;
  cairo_text_extents(cr, str, &ext);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  const double outline = kGlyphSize * 0.08 + 1;
  const double advance = ext.x_advance + kTracking;
  const double right = std::max(advance, ext.x_bearing + ext.width + outline);
  const double left = std::max(0.0, -(ext.x_bearing - outline));
  const int half = static_cast<int>(std::ceil(std::max(right, left)));
  return {advance, 2 * half};
}

void drawDigit(cairo_t* cr, int d, bool gold) {
  const std::string s(1, static_cast<char>('0' + d));
  captionText(cr, s, 22, 42.6, 40, gold ? TextStyle::Gold : TextStyle::White);
}

}  // namespace

void addText(ImageList& list, std::string& widthsText) {
  widthsText =
      "# Caption font advance widths in engine units (1 engine unit = 100 design units).\n"
      "# One line per style: \"style<N>\" followed by 41 numbers, glyph 0 to 40, in the order\n"
      "# ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.!? (the last glyph is the space).\n";
  for (int style = 0; style < 2; ++style) {
    widthsText += "style" + std::to_string(style);
    for (int g = 0; g < kGlyphCount; ++g) {
      const char c = kFontString[g];
      const GlyphMetrics m = measure(c);
      char num[32];
      std::snprintf(num, sizeof num, " %.4f", m.advance / 100);
      widthsText += num;
      char name[64];
      std::snprintf(name, sizeof name, "art/font/style%d/glyph_%02d.png", style, g);
      const TextStyle ts = style == 0 ? TextStyle::White : TextStyle::Gold;
      list.add(name, m.imageW, static_cast<int>(kGlyphHeight), [c, m, ts](cairo_t* cr) {
        if (c == ' ') return;  // the space exists so the set is complete; it draws nothing
        const std::string str(1, c);
        // captionText centres on the advance without tracking; shift so the pen starts at
        // the image centre.
        const double pen = m.imageW / 2.0;
        captionText(cr, str, pen + (m.advance - kTracking) / 2 + kTracking / 2, kGlyphBaseline,
                    kGlyphSize, ts);
      });
    }
    widthsText += "\n";
  }
  for (int d = 0; d < 10; ++d) {
    list.add("art/digits/ScoreNum_" + std::to_string(d) + ".png", 44, 56,
             [d](cairo_t* cr) { drawDigit(cr, d, false); });
  }
  for (int d = 0; d < 10; ++d) {
    list.add("art/digits/HighNum_" + std::to_string(d) + ".png", 44, 56,
             [d](cairo_t* cr) { drawDigit(cr, d, true); });
  }
}

}  // namespace artgen
