// Shared pieces of the art generator: the image list, drawing helpers and the palette.
// Everything is drawn in design units on a context already scaled by kScale, so the
// PNGs come out at twice the design size and stay sharp when the game scales them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace artgen {

inline constexpr int kScale = 2;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// One generated picture. Sprite sheets keep their frame grid so the manifest can tell
// the loader how to address frames.
struct Image {
  std::string path;  // relative to the output folder, e.g. "art/gems/gem_1.png"
  int designW = 0;
  int designH = 0;
  int rows = 1;
  int cols = 1;
  Surface surface;
};

struct Rgb {
  double r, g, b;
};

// Draws one picture of designW x designH design units.
using DrawFn = std::function<void(cairo_t*)>;

class ImageList {
 public:
  // Draw a picture of the given design size (or a sheet of rows x cols frames of
  // frameW x frameH each; the frame function is called once per frame, already moved
  // to the frame's corner).
  void add(const std::string& path, int designW, int designH, const DrawFn& draw);
  void addSheet(const std::string& path, int frameW, int frameH, int rows, int cols,
                const std::function<void(cairo_t*, int frame, int total)>& draw);
  std::vector<Image>& images() { return images_; }

 private:
  std::vector<Image> images_;
};

// Deterministic little generator so every build draws the same stars and sounds.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int below(int n);

 private:
  std::uint64_t state_;
};

// ---- drawing helpers (Canvas.cpp)
void setRgb(cairo_t* cr, Rgb c, double alpha = 1.0);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);
Rgb darken(Rgb c, double t);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points,
              double rotationDeg);
void sparkle(cairo_t* cr, double cx, double cy, double r, double alpha);
// Deep indigo-to-violet night sky with faint stars.
void nightSky(cairo_t* cr, double w, double h, std::uint64_t seed);
// Gold rim around the current path (path is preserved).
void goldStroke(cairo_t* cr, double y0, double y1, double width);
// A rounded band shaded from light to dark down its height, with a gold rim: the windows' title
// ribbons and the record banner.
void goldRibbon(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base,
                double lightenBy, double darkenBy, double rim);
cairo_pattern_t* goldGradient(double y0, double y1);
// Translucent dark-glass panel with a gold rim.
void glassPanel(cairo_t* cr, double x, double y, double w, double h, double r);
// Glossy rounded button body; `base` is its main colour.
void glossyButton(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base);
// Round glossy button body filling a circle.
void roundButton(cairo_t* cr, double cx, double cy, double r, Rgb base);

enum class TextStyle { White, Gold };
// Caption text: white (or gold) fill with a dark outline, centred on (cx, baselineY).
void captionText(cairo_t* cr, const std::string& text, double cx, double baselineY, double size,
                 TextStyle style);
// Same, shrinking the size until the text fits maxWidth; centred vertically on cy.
void fittedCaption(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                   double maxWidth, TextStyle style);
void useCaptionFont(cairo_t* cr, double size);

// ---- the sets (Gems.cpp, Pages.cpp, Text.cpp)
extern const Rgb kGemColours[7];
void drawGem(cairo_t* cr, int colour, double cx, double cy, double size);
void addGems(ImageList& list);
void addBoardItems(ImageList& list);
void addPages(ImageList& list);
void addText(ImageList& list, std::string& widthsText);
// The application's icon filling a square of `side` units from the context's origin.
void drawAppIcon(cairo_t* cr, double side);

// ---- sound (Sound.cpp): writes sound/*.wav or sound/*.ogg and returns their manifest lines
enum class SoundFormat { Wav, Ogg };
std::vector<std::string> writeSounds(const std::string& outDir, SoundFormat format);

}  // namespace artgen
