// artgen: draws every picture and synthesises every sound the game loads.
//
//   artgen --out DIR            write DIR/art/..., DIR/sound/... and DIR/art/manifest.txt
//          [--sound wav|ogg]    the sounds' format (default wav, the desktop's; the browser's
//                               build asks for ogg)
//   artgen --sounds DIR         only the sounds, with DIR/art/manifest.txt of their lines
//   artgen --sheet FILE.png     one labelled contact sheet of every picture
//          [--filter TEXT]      only pictures whose path contains TEXT
//          [--width PIXELS]     sheet width (default 2080)
//   artgen --board-grey FILE    a random 8 x 8 board in greyscale, to check the gems apart
//   artgen --board FILE         the same board in colour
//   artgen --caption TEXT --caption-out FILE   TEXT laid out with the caption font
//   artgen --icons DIR --app-id ID   the desktop's icons of the game:
//                               DIR/hicolor/<N>x<N>/apps/ID.png and
//                               DIR/hicolor/scalable/apps/ID.svg
//
// The manifest is the contract with the game: prefabs name files by the paths listed there.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cairo-svg.h>

#include "Art.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

constexpr const char* kManifestHeader =
    "# Orbelle art and sound manifest, written by artgen. One generated file per line,\n"
    "# fields separated by single spaces, paths relative to the resource folder:\n"
    "#   png <path> <pixel w> <pixel h> <design w> <design h> <scale> <rows> <cols>\n"
    "#   ogg <path> <sample rate> <channels> <frames> <peak> <rms>  (Ogg Vorbis; the peak and\n"
    "#       RMS level, 0 to 1, are the synthesised source's, before encoding)\n"
    "#   txt <path>\n"
    "# Pictures are drawn at <scale> times their design size (1 engine unit = 100 design\n"
    "# units). A sprite sheet holds rows x cols equal frames, left to right from the bottom\n"
    "# row up; texture offsets step by 1/cols and 1/rows from the bottom. Caption glyphs\n"
    "# (art/font/style<S>/glyph_<NN>.png, NN = index in\n"
    "# \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.!? \") all share one height and baseline and\n"
    "# put the pen origin (left end of the advance) at the image's horizontal centre, so a\n"
    "# glyph centred on its laid-out position sits exactly one advance after the previous\n"
    "# one; advances are in art/font/widths.txt.\n";

// The order of the add calls sets the order of the pictures in the manifest and on the contact
// sheet. widths is an output: addText replaces whatever it held with the text of the width table.
// The pictures are moved out because list ends with this function.
std::vector<Image> drawAll(std::string& widths) {
  ImageList list;
  addGems(list);
  addBoardItems(list);
  addPages(list);
  addText(list, widths);
  return std::move(list.images());
}

bool writeSoundManifest(const std::string& out, const std::string& manifest) {
  std::error_code ec;
  fs::create_directories(fs::path(out) / "art", ec);
  std::ofstream f(fs::path(out) / "art/manifest.txt");
  f << manifest;
  if (!f) {
    std::fprintf(stderr, "artgen: cannot write art/manifest.txt\n");
    return false;
  }
  return true;
}

bool writeSoundsOnly(const std::string& out, SoundFormat format) {
  std::string manifest = kManifestHeader;
  const std::vector<std::string> sounds = writeSounds(out, format);
  for (const std::string& line : sounds) manifest += line + "\n";
  return writeSoundManifest(out, manifest) && sounds.size() == 10;
}

bool writeOutputs(const std::string& out, SoundFormat format) {
  std::string widths;
  std::vector<Image> images = drawAll(widths);
  bool ok = true;
  std::string manifest = kManifestHeader;
  for (const Image& img : images) {
    const fs::path file = fs::path(out) / img.path;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (cairo_surface_status(img.surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_write_to_png(img.surface.get(), file.string().c_str()) !=
            CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "artgen: cannot write %s\n", img.path.c_str());
      ok = false;
      continue;
    }
    manifest += "png " + img.path + " " +
                std::to_string(cairo_image_surface_get_width(img.surface.get())) + " " +
                std::to_string(cairo_image_surface_get_height(img.surface.get())) + " " +
                std::to_string(img.designW) + " " + std::to_string(img.designH) + " " +
                std::to_string(kScale) + " " + std::to_string(img.rows) + " " +
                std::to_string(img.cols) + "\n";
  }
  {
    std::ofstream f(fs::path(out) / "art/font/widths.txt");
    f << widths;
    if (!f) {
      std::fprintf(stderr, "artgen: cannot write art/font/widths.txt\n");
      ok = false;
    }
    manifest += "txt art/font/widths.txt\n";
  }
  const std::vector<std::string> sounds = writeSounds(out, format);
  if (sounds.size() != 10) ok = false;
  for (const std::string& line : sounds) manifest += line + "\n";
  return writeSoundManifest(out, manifest) && ok;
}

// Paints a dark chequered ground that shows where a picture is transparent. It fills the whole
// clip area and its 12-unit squares may overshoot w and h (a width of 44 is covered up to 48), so
// callers drawing into a part of a surface must clip first.
void checker(cairo_t* cr, double w, double h) {
  cairo_set_source_rgb(cr, 0.23, 0.23, 0.26);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.30, 0.30, 0.33);
  for (int y = 0; y * 12 < h; ++y)
    for (int x = 0; x * 12 < w; ++x)
      if ((x + y) % 2 == 0) cairo_rectangle(cr, x * 12, y * 12, 12, 12);
  cairo_fill(cr);
}

bool writeSheet(const std::string& file, const std::string& filter, double kWidth) {
  std::string widths;
  std::vector<Image> all = drawAll(widths);
  // Points into all, which must therefore stay alive and unchanged until the sheet is drawn.
  std::vector<const Image*> images;
  for (const Image& img : all)
    if (filter.empty() || img.path.find(filter) != std::string::npos) images.push_back(&img);

  constexpr double kPad = 14, kLabel = 20, kMaxH = 400;
  struct Placed {
    const Image* img;
    double x, y, scale;
  };
  // Positions are worked out before anything is drawn, because the sheet's height has to be known
  // when its surface is created.
  std::vector<Placed> placed;
  double x = kPad, y = kPad, rowH = 0;
  for (const Image* img : images) {
    const double w = cairo_image_surface_get_width(img->surface.get());
    const double h = cairo_image_surface_get_height(img->surface.get());
    // Pictures are shrunk to fit but never enlarged. At the default width a 500 x 800 picture gets
    // min(1, 400 / 800, 2052 / 500) = 0.5, and its label then says 50%.
    const double s = std::min({1.0, kMaxH / h, (kWidth - 2 * kPad) / w});
    // Narrow pictures still take up 150 pixels, which leaves room for the label underneath.
    const double cellW = std::max(w * s, 150.0);
    // Starts a new row when the cell would cross the right margin. The second test keeps the first
    // cell of a row in place, so a rounding excess cannot produce an empty row.
    if (x + cellW > kWidth - kPad && x > kPad) {
      x = kPad;
      y += rowH + kLabel + kPad;
      rowH = 0;
    }
    placed.push_back({img, x, y, s});
    x += cellW + kPad;
    rowH = std::max(rowH, h * s);
  }
  // Adds the last row, which the loop never closes. If the filter matches nothing this comes to 14
  // + 0 + 20 + 14 = 48, an empty strip.
  const double height = y + rowH + kLabel + kPad;
  Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kWidth),
                                           static_cast<int>(height)));
  cairo_t* cr = cairo_create(sheet.get());
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
  cairo_paint(cr);
  for (const Placed& p : placed) {
    const double w = cairo_image_surface_get_width(p.img->surface.get()) * p.scale;
    const double h = cairo_image_surface_get_height(p.img->surface.get()) * p.scale;
    // The clip, the offset and the scale apply to this cell alone; after the restore, frame lines
    // and label are placed in sheet coordinates again.
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    // Drawn before the scale is set, so the squares keep the same size behind every picture,
    // however much it is shrunk.
    checker(cr, w, h);
    cairo_scale(cr, p.scale, p.scale);
    cairo_set_source_surface(cr, p.img->surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Frame lines of sprite sheets.
    if (p.img->cols > 1 || p.img->rows > 1) {
      cairo_set_source_rgba(cr, 1, 0.3, 0.3, 0.6);
      cairo_set_line_width(cr, 1);
      for (int c = 1; c < p.img->cols; ++c) {
        // Half a pixel of offset puts a one-pixel line on a pixel's centre when the position is
        // whole, instead of smearing it over two.
        cairo_move_to(cr, p.x + w * c / p.img->cols + 0.5, p.y);
        cairo_line_to(cr, p.x + w * c / p.img->cols + 0.5, p.y + h);
      }
      for (int r = 1; r < p.img->rows; ++r) {
        cairo_move_to(cr, p.x, p.y + h * r / p.img->rows + 0.5);
        cairo_line_to(cr, p.x + w, p.y + h * r / p.img->rows + 0.5);
      }
      cairo_stroke(cr);
    }
    // For a path without a slash, rfind returns npos, and npos + 1 is 0, so the whole path becomes
    // the label.
    std::string label = p.img->path.substr(p.img->path.rfind('/') + 1);
    if (p.scale < 1) label += " (" + std::to_string(static_cast<int>(p.scale * 100)) + "%)";
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_move_to(cr, p.x, p.y + h + 15);
    cairo_show_text(cr, label.c_str());
  }
  cairo_destroy(cr);
  return cairo_surface_write_to_png(sheet.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

// A random board on the generated bricks; grey turns it into luminance only, as a check
// that the seven gems stay apart without colour.
bool writeBoard(const std::string& file, bool grey) {
  constexpr int kCell = 58, kN = 8;
  std::string widths;
  const std::vector<Image> all = drawAll(widths);
  // Lends a surface still owned by all, or returns nullptr if no picture has that path; the loop
  // below then leaves the tile out.
  auto find = [&all](const std::string& path) -> cairo_surface_t* {
    for (const Image& img : all)
      if (img.path == path) return img.surface.get();
    return nullptr;
  };
  Surface board(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCell * kN * kScale, kCell * kN * kScale));
  cairo_t* cr = cairo_create(board.get());
  // From here on coordinates are design units: the board is 58 * 8 = 464 on a side, on a surface
  // kScale times as large.
  cairo_scale(cr, kScale, kScale);
  nightSky(cr, kCell * kN, kCell * kN, 5);
  // The constant seed, with one draw per cell in the same order, is what makes the grey and the
  // colour board show the same gems.
  Rng rng(2024);
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      cairo_save(cr);
      cairo_translate(cr, c * kCell, r * kCell);
      // The middle 4 x 4 cells alternate between bricks 1 and 2, and the border uses brick 0. Row
      // 2, column 3 gives 1 + 5 % 2 = 2.
      const int brick = (r >= 2 && r <= 5 && c >= 2 && c <= 5) ? 1 + (r + c) % 2 : 0;
      cairo_surface_t* tile = find("art/bricks/brick_" + std::to_string(brick) + ".png");
      if (tile != nullptr) {
        cairo_save(cr);
        // The tile's surface already has kScale pixels per design unit, so the outer scale is
        // cancelled to copy it pixel for pixel. The inner save and restore keep this from
        // affecting the gem.
        cairo_scale(cr, 1.0 / kScale, 1.0 / kScale);
        cairo_set_source_surface(cr, tile, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      drawGem(cr, rng.below(7), 29, 28.5, 50);
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are accessed directly and a mark_dirty after they are
  // changed; otherwise it may work with stale contents.
  cairo_surface_flush(board.get());
  if (!grey) return cairo_surface_write_to_png(board.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
  unsigned char* data = cairo_image_surface_get_data(board.get());
  const int stride = cairo_image_surface_get_stride(board.get());
  const int w = cairo_image_surface_get_width(board.get());
  const int h = cairo_image_surface_get_height(board.get());
  for (int y = 0; y < h; ++y) {
    // Rows are stride bytes apart, which cairo may make larger than 4 * w, so each row's address
    // is computed from the stride.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      // In RGB24 a pixel is a 32-bit word in native byte order with red in bits 16 to 23. The
      // weights add up to 1, so white stays 255, while pure red becomes 76 and is stored as
      // 0xFF4C4C4C.
      const double lum =
          0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
      const auto v = static_cast<std::uint32_t>(std::lround(std::clamp(lum, 0.0, 255.0)));
      row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
  cairo_surface_mark_dirty(board.get());
  return cairo_surface_write_to_png(board.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Lays a caption out the way the game's bitmap-font text does (first glyph centred half its
// width in, every next glyph one previous width further, a space adds 0.1 engine units), so
// the glyph pictures and the width table can be checked together.
bool writeCaption(const std::string& text, const std::string& file) {
  // Has to keep the same order as the glyph numbers in the file names and the columns of the width
  // table. The space is last, at index 40, which the test below relies on.
  static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.!? ";
  std::string widthsText;
  const std::vector<Image> all = drawAll(widthsText);
  std::vector<std::vector<double>> widths;
  std::istringstream in(widthsText);
  std::string line;
  // Reads the table back from the text that goes into widths.txt. Comment lines are skipped, and
  // the tag is read but not checked, so the order of the lines decides which style a row belongs
  // to.
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    std::vector<double> w;
    double v = 0;
    while (ls >> v) w.push_back(v);
    widths.push_back(w);
  }
  constexpr double kMargin = 20;
  const double rowH = 40 * kScale;
  Surface out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000,
                                         static_cast<int>(rowH * 2 + 3 * kMargin)));
  cairo_t* cr = cairo_create(out.get());
  checker(cr, 2000, rowH * 2 + 3 * kMargin);
  for (int style = 0; style < 2 && style < static_cast<int>(widths.size()); ++style) {
    const double top = kMargin + style * (rowH + kMargin);
    double width = 0;
    int index = 0;
    for (char ch : text) {
      // The font has capitals only, so letters are raised first. The cast to unsigned char is
      // needed because toupper is undefined for negative values other than EOF.
      const std::size_t g =
          kChars.find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
      // A character without a glyph is skipped and takes up no space.
      if (g == std::string::npos || g >= widths[static_cast<std::size_t>(style)].size()) continue;
      if (g == 40) {
        width += 0.1;
        ++index;
        continue;
      }
      const double w = widths[static_cast<std::size_t>(style)][g];
      // After each glyph, width holds the centre of the next one. Glyph widths of 0.2, 0.3 and 0.1
      // give centres at 0.1, 0.3 and 0.6: the first is half its own width in, and each later one
      // is a full previous width further.
      const double pos = index == 0 ? w / 2 : width;
      width = pos + w;
      ++index;
      char name[64];
      std::snprintf(name, sizeof name, "art/font/style%d/glyph_%02zu.png", style, g);
      for (const Image& img : all) {
        if (img.path != name) continue;
        // Converts engine units to pixels (100 design units each, times kScale) and steps back
        // half the image, since pos is where the image's centre belongs.
        const double px =
            kMargin + pos * 100 * kScale - cairo_image_surface_get_width(img.surface.get()) / 2.0;
        cairo_set_source_surface(cr, img.surface.get(), px, top);
        cairo_paint(cr);
      }
    }
    // Baseline guide.
    cairo_set_source_rgba(cr, 1, 0.2, 0.2, 0.5);
    // 29.5 is the baseline the glyphs are drawn on, in design units, so capitals should stand on
    // this line.
    cairo_rectangle(cr, 0, top + 29.5 * kScale, 2000, 1);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return cairo_surface_write_to_png(out.get(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The sizes desktops look for in the hicolor theme, each drawn at its own size rather than
// scaled down from one picture, so the small ones stay crisp.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Creates one PNG per size and a single SVG, all through drawAppIcon. A size that fails is
// reported and the others are still written.
bool writeIcons(const std::string& dir, const std::string& appId) {
  bool ok = true;
  for (const int side : kIconSizes) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const fs::path file = fs::path(dir) / "hicolor" / size / "apps" / (appId + ".png");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    cairo_t* cr = cairo_create(s.get());
    drawAppIcon(cr, side);
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(s.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
      ok = false;
    }
  }
  const fs::path svg = fs::path(dir) / "hicolor" / "scalable" / "apps" / (appId + ".svg");
  std::error_code ec;
  fs::create_directories(svg.parent_path(), ec);
  // 128 is just the nominal size; the drawing is stored as vectors and can be shown at any scale.
  Surface s(cairo_svg_surface_create(svg.c_str(), 128, 128));
  cairo_t* cr = cairo_create(s.get());
  drawAppIcon(cr, 128);
  cairo_destroy(cr);
  // An SVG surface completes its file when it is finished, so its status is checked only after
  // that; checked earlier, it could miss a write error.
  cairo_surface_finish(s.get());
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "artgen: cannot write %s\n", svg.c_str());
    ok = false;
  }
  return ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: artgen [--out DIR] [--sounds DIR] [--sound wav|ogg] [--sheet FILE.png "
               "[--filter TEXT] [--width PIXELS]] "
               "[--board FILE.png] [--board-grey FILE.png] [--caption TEXT --caption-out FILE.png] "
               "[--icons DIR --app-id ID]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, soundsOnly, sheet, filter, grey, colour, caption, captionOut, icons, appId;
  double sheetWidth = 2080;
  SoundFormat soundFormat = SoundFormat::Wav;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--out")
      out = value;
    else if (arg == "--sounds")
      soundsOnly = value;
    else if (arg == "--sound" && (value == "wav" || value == "ogg"))
      soundFormat = value == "ogg" ? SoundFormat::Ogg : SoundFormat::Wav;
    else if (arg == "--sheet")
      sheet = value;
    else if (arg == "--filter")
      filter = value;
    else if (arg == "--width")
      sheetWidth = std::clamp(std::atof(value.c_str()), 300.0, 8000.0);
    else if (arg == "--caption")
      caption = value;
    else if (arg == "--caption-out")
      captionOut = value;
    else if (arg == "--board")
      colour = value;
    else if (arg == "--board-grey")
      grey = value;
    else if (arg == "--icons")
      icons = value;
    else if (arg == "--app-id")
      appId = value;
    else
      return usage();
  }
  if (caption.empty() != captionOut.empty() || icons.empty() != appId.empty()) return usage();
  if (out.empty() && soundsOnly.empty() && sheet.empty() && grey.empty() && colour.empty() &&
      caption.empty() && icons.empty())
    return usage();
  bool ok = true;
  if (!out.empty()) ok = writeOutputs(out, soundFormat) && ok;
  if (!soundsOnly.empty()) ok = writeSoundsOnly(soundsOnly, soundFormat) && ok;
  if (!sheet.empty()) ok = writeSheet(sheet, filter, sheetWidth) && ok;
  if (!grey.empty()) ok = writeBoard(grey, true) && ok;
  if (!colour.empty()) ok = writeBoard(colour, false) && ok;
  if (!caption.empty()) ok = writeCaption(caption, captionOut) && ok;
  if (!icons.empty()) ok = writeIcons(icons, appId) && ok;
  return ok ? 0 : 1;
}
