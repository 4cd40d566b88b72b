#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "Art.h"

namespace artgen {

namespace {

// An absolute path; when the file cannot be loaded, useCaptionFont picks a face by family name
// instead.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Surface makeSurface(int designW, int designH) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, designW * kScale, designH * kScale));
  return s;
}

}  // namespace

// The draw function is called before add returns and is not stored, so it may capture locals by
// reference.
void ImageList::add(const std::string& path, int designW, int designH, const DrawFn& draw) {
  Image img;
  img.path = path;
  img.designW = designW;
  img.designH = designH;
  img.surface = makeSurface(designW, designH);
  cairo_t* cr = cairo_create(img.surface.get());
  // Lets draw work in design units while the surface holds kScale times as many pixels along each
  // axis.
  cairo_scale(cr, kScale, kScale);
  draw(cr);
  cairo_destroy(cr);
  // Cairo may hold back drawing, so the surface has to be flushed before its pixels are read
  // directly.
  cairo_surface_flush(img.surface.get());
  images_.push_back(std::move(img));
}

// Draws rows * cols frames into one surface. With 58 x 58 frames in 2 rows and 5 columns the sheet
// is 290 x 116 units; frame 0 lands at (0, 58), the bottom left, and frame 5 at (0, 0).
void ImageList::addSheet(const std::string& path, int frameW, int frameH, int rows, int cols,
                         const std::function<void(cairo_t*, int, int)>& draw) {
  Image img;
  img.path = path;
  img.designW = frameW * cols;
  img.designH = frameH * rows;
  img.rows = rows;
  img.cols = cols;
  img.surface = makeSurface(img.designW, img.designH);
  cairo_t* cr = cairo_create(img.surface.get());
  cairo_scale(cr, kScale, kScale);
  const int total = rows * cols;
  for (int f = 0; f < total; ++f) {
    // The translation and clip must be undone for each frame, or they would pile up and the second
    // frame would be clipped away.
    cairo_save(cr);
    // Frames run left to right from the bottom row up: the game addresses frame row r by a
    // texture offset of r / rows, and offsets count from the bottom of the texture.
    cairo_translate(cr, (f % cols) * frameW, (rows - 1 - f / cols) * frameH);
    // A frame never bleeds into its neighbour: the engine shows it by texture offset.
    cairo_rectangle(cr, 0, 0, frameW, frameH);
    // Clipping also consumes the rectangle, so draw starts with an empty path. It should leave
    // none behind either: restore does not drop it, and it would become part of the next frame's
    // clip.
    cairo_clip(cr);
    draw(cr, f, total);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(img.surface.get());
  images_.push_back(std::move(img));
}

// Relies on unsigned 64-bit wrap-around. The step is odd, so the state passes through all 2^64
// values before it repeats, and a seed of 0 is as usable as another.
std::uint64_t Rng::next() {
  // splitmix64
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result lies
// in [0, 1): the largest value is 1 - 2^-53, never 1.
double Rng::uniform() {
  return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

int Rng::below(int n) {
  // Guards the modulo against zero and negative sizes; this path does not advance the generator.
  if (n <= 0) return 0;
  return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

void setRgb(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Blends each channel linearly: t = 0 gives a and t = 1 gives b. Nothing is clamped, so t should
// stay within 0..1. Lightening a channel of 0.14 by 0.25 gives 0.14 + 0.86 * 0.25 = 0.355.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighten(Rgb c, double t) {
  return mix(c, {1, 1, 1}, t);
}
Rgb darken(Rgb c, double t) {
  return mix(c, {0, 0, 0}, t);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius above half the shorter side would make the corner arcs overlap. For a 20 x 10 box a
  // radius of 8 becomes 5, which gives a pill shape.
  r = std::min(r, std::min(w, h) / 2);
  const double pi = std::numbers::pi;
  // Without a fresh sub-path the first arc would be joined by a line to the current point. The
  // straight sides below rely on that same joining, as each arc connects to the one before it.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// Places points * 2 vertices at equal angles, alternating between the outer and inner radius. The
// -pi / 2 term puts the first tip straight up when the rotation is 0; four points give eight
// vertices 45 degrees apart.
void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points,
              double rotationDeg) {
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double a = rotationDeg * pi / 180 - pi / 2 + i * pi / points;
    const double r = (i % 2 == 0) ? rOut : rIn;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// Fills a thin four-pointed star whose gradient reaches zero alpha at the tips. The fill takes in
// a path already pending on the context and clears it, so finish other shapes first.
void sparkle(cairo_t* cr, double cx, double cy, double r, double alpha) {
  cairo_save(cr);
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.9 * alpha);
  cairo_pattern_add_color_stop_rgba(glow, 0.3, 1, 0.97, 0.85, 0.35 * alpha);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.9, 0.7, 0);
  cairo_set_source(cr, glow);
  starPath(cr, cx, cy, r, r * 0.18, 4, 0);
  cairo_fill(cr);
  // The context holds its own reference to its source, so dropping this one straight after use is
  // fine.
  cairo_pattern_destroy(glow);
  cairo_restore(cr);
}

// Paints the whole clip area; w and h only place the gradient and the details. Glows, specks and
// sparkles draw from one generator in turn, so an extra draw in an early step moves everything
// after it.
void nightSky(cairo_t* cr, double w, double h, std::uint64_t seed) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.055, 0.04, 0.19);
  cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.13, 0.06, 0.30);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.24, 0.08, 0.36);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  Rng rng(seed);
  // Two soft nebula glows keep the big flat areas from looking dead.
  for (int i = 0; i < 2; ++i) {
    const double x = rng.range(0.15, 0.85) * w;
    const double y = rng.range(0.15, 0.85) * h;
    const double r = rng.range(0.35, 0.6) * w;
    cairo_pattern_t* neb = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(neb, 0, 0.45, 0.22, 0.70, 0.22);
    cairo_pattern_add_color_stop_rgba(neb, 1, 0.45, 0.22, 0.70, 0);
    cairo_set_source(cr, neb);
    cairo_paint(cr);
    cairo_pattern_destroy(neb);
  }
  // One speck per 900 square units: a 900 x 600 sky gets 600 specks and 600 / 40 + 1 = 16
  // sparkles. The + 1 leaves one sparkle even on a tiny sky.
  const int specks = static_cast<int>(w * h / 900);
  for (int i = 0; i < specks; ++i) {
    const double x = rng.range(0, w);
    const double y = rng.range(0, h);
    const double r = rng.range(0.25, 0.9);
    const double a = rng.range(0.15, 0.55);
    cairo_set_source_rgba(cr, 0.95, 0.92, 1.0, a);
    cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  for (int i = 0; i < specks / 40 + 1; ++i) {
    sparkle(cr, rng.range(0, w), rng.range(0, h), rng.range(3, 6), rng.range(0.4, 0.8));
  }
}

cairo_pattern_t* goldGradient(double y0, double y1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.93, 0.62);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 0.90, 0.68, 0.22);
  cairo_pattern_add_color_stop_rgb(p, 0.55, 0.72, 0.48, 0.12);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0.80, 0.38);
  return p;
}

void goldRibbon(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base,
                double lightenBy, double darkenBy, double rim) {
  roundedRect(cr, x, y, w, h, r);
  cairo_pattern_t* rib = cairo_pattern_create_linear(0, y, 0, y + h);
  const Rgb top = lighten(base, lightenBy), bot = darken(base, darkenBy);
  cairo_pattern_add_color_stop_rgb(rib, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(rib, 1, bot.r, bot.g, bot.b);
  cairo_set_source(cr, rib);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(rib);
  goldStroke(cr, y, y + h, rim);
  cairo_new_path(cr);
}

// Strokes the current path twice and leaves it in place. The dark line is 1.2 wider, so 0.6 of it
// shows on each side of the gold.
void goldStroke(cairo_t* cr, double y0, double y1, double width) {
  cairo_save(cr);
  cairo_set_line_width(cr, width + 1.2);
  cairo_set_source_rgba(cr, 0.18, 0.08, 0.02, 0.85);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* p = goldGradient(y0, y1);
  cairo_set_source(cr, p);
  cairo_set_line_width(cr, width);
  cairo_stroke_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Makes room for the frame: its dark stroke is 4.2 wide and reaches 2.1 outside the path, which
  // would otherwise pass the given box.
  const double rim = 4;
  x += rim;
  y += rim;
  w -= 2 * rim;
  h -= 2 * rim;
  roundedRect(cr, x, y, w, h, r);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(glass, 0, 0.16, 0.10, 0.34, 0.86);
  cairo_pattern_add_color_stop_rgba(glass, 1, 0.06, 0.03, 0.16, 0.90);
  cairo_set_source(cr, glass);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(glass);
  goldStroke(cr, y, y + h, 3.0);
  // goldStroke kept the outline; left here, it would be filled again with the sheen.
  cairo_new_path(cr);
  // A soft sheen across the upper part, as on real glass.
  cairo_save(cr);
  roundedRect(cr, x + 6, y + 6, w - 12, std::min(h * 0.35, 90.0), r * 0.7);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, y, 0, y + std::min(h * 0.35, 90.0));
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.12);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);
  cairo_restore(cr);
  // Thin inner line.
  roundedRect(cr, x + 5, y + 5, w - 10, h - 10, std::max(r - 4, 2.0));
  cairo_set_source_rgba(cr, 1, 0.9, 0.6, 0.18);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void glossyButton(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base) {
  // Drop shadow.
  roundedRect(cr, x + 1, y + 3, w - 2, h - 3, r);
  cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
  cairo_fill(cr);
  // The body ends 4 units above the bottom of the box while the shadow runs down to it, so a strip
  // of shadow shows below the button.
  const double bx = x + 2, by = y + 2, bw = w - 4, bh = h - 6;
  roundedRect(cr, bx, by, bw, bh, r);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, by, 0, by + bh);
  const Rgb top = lighten(base, 0.25), bottom = darken(base, 0.35);
  cairo_pattern_add_color_stop_rgb(body, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(body, 0.5, base.r, base.g, base.b);
  cairo_pattern_add_color_stop_rgb(body, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  goldStroke(cr, by, by + bh, 2.2);
  cairo_new_path(cr);
  // Gloss: a bright band over the top half.
  const double gi = 4;
  roundedRect(cr, bx + gi, by + gi * 0.7, bw - 2 * gi, bh * 0.45, std::max(r - gi, 2.0));
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, by, 0, by + bh * 0.5);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.05);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
}

// Expects no pending path, since the first arc would be joined to it by a line.
void roundButton(cairo_t* cr, double cx, double cy, double r, Rgb base) {
  const double pi = std::numbers::pi;
  cairo_arc(cr, cx, cy + 1.5, r, 0, 2 * pi);
  cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
  cairo_fill(cr);
  // The smaller, slightly raised body leaves the shadow showing mostly at the bottom: the body
  // ends at cy + r - 3, the shadow at cy + r + 1.5.
  const double br = r - 2.5;
  const double by = cy - 0.5;
  cairo_arc(cr, cx, by, br, 0, 2 * pi);
  cairo_pattern_t* body =
      cairo_pattern_create_radial(cx - br * 0.3, by - br * 0.4, br * 0.1, cx, by, br * 1.1);
  const Rgb top = lighten(base, 0.3), bottom = darken(base, 0.4);
  cairo_pattern_add_color_stop_rgb(body, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(body, 0.6, base.r, base.g, base.b);
  cairo_pattern_add_color_stop_rgb(body, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  goldStroke(cr, by - br, by + br, 2.2);
  cairo_new_path(cr);
  // A unit circle under a scale becomes the gloss ellipse. The path keeps its shape after the
  // restore, and the gradient below can then use unscaled coordinates.
  cairo_save(cr);
  cairo_translate(cr, cx, by - br * 0.45);
  cairo_scale(cr, br * 0.72, br * 0.42);
  cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
  cairo_restore(cr);
  cairo_pattern_t* gloss = cairo_pattern_create_linear(0, by - br, 0, by);
  cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.03);
  cairo_set_source(cr, gloss);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
}

// Changes the font face, size and options of the context without restoring them, so callers wrap
// it in save and restore.
void useCaptionFont(cairo_t* cr, double size) {
  // One face for the whole run, loaded straight from the file so the result does not
  // depend on the fontconfig setup of the build machine.
  static cairo_font_face_t* face = [] {
    // On success the library and face are deliberately left open, because the cairo face goes on
    // using them until the program ends.
    FT_Library lib = nullptr;
    FT_Face ft = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFontFile, 0, &ft) != 0) {
      std::fprintf(stderr, "artgen: cannot load %s, falling back to the toy font\n", kFontFile);
      return static_cast<cairo_font_face_t*>(nullptr);
    }
    return cairo_ft_font_face_create_for_ft_face(ft, 0);
  }();
  if (face != nullptr) {
    cairo_set_font_face(cr, face);
  } else {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  }
  cairo_set_font_size(cr, size);
  // Hinting would round shapes and advances to pixels. Without it text widths grow in proportion
  // to the size, which fittedCaption needs.
  cairo_font_options_t* opt = cairo_font_options_create();
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, opt);
  cairo_font_options_destroy(opt);
}

// Centres on the advance width, not on the inked width, and takes the baseline as its vertical
// position.
void captionText(cairo_t* cr, const std::string& text, double cx, double baselineY, double size,
                 TextStyle style) {
  cairo_save(cr);
  useCaptionFont(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - ext.x_advance / 2, baselineY);
  cairo_text_path(cr, text.c_str());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Outline first, then the fill on top, so the outline only grows outwards.
  cairo_set_line_width(cr, size * 0.16);
  cairo_set_source_rgba(cr, 0.10, 0.03, 0.16, 0.95);
  // Half of the stroke falls inside the letters and is covered by the fill: at size 50 the line is
  // 8 wide and 4 remain visible outside.
  cairo_stroke_preserve(cr);
  cairo_pattern_t* fill = nullptr;
  const double top = baselineY - size * 0.75;
  if (style == TextStyle::Gold) {
    fill = goldGradient(top, baselineY);
  } else {
    fill = cairo_pattern_create_linear(0, top, 0, baselineY);
    cairo_pattern_add_color_stop_rgb(fill, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.86, 0.84, 0.96);
  }
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
  cairo_restore(cr);
}

// Only ever shrinks the text. At size 40 a width of 313.6 plus an outline of 6.4 makes 320; with
// maxWidth 240 the size becomes 40 * 240 / 320 = 30. One step is enough because width and outline
// both scale with the size.
void fittedCaption(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                   double maxWidth, TextStyle style) {
  cairo_save(cr);
  useCaptionFont(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_restore(cr);
  const double outline = size * 0.16;
  if (ext.width + outline > maxWidth) size *= maxWidth / (ext.width + outline);
  // Centre the capitals' height (0.73 em for this face) on cy.
  captionText(cr, text, cx, cy + size * 0.73 / 2, size, style);
}

}  // namespace artgen
