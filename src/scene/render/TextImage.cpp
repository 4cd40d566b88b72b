#include "scene/render/TextImage.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scene/system/LoadedLibrary.h"
#include "scene/system/Log.h"

namespace scene {

namespace {

// cairo and FreeType (and fontconfig under cairo) are loaded the first time a text is set:
// only the message window needs them, so a game that shows none never has them in memory.
struct Cairo {
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_font_extents) font_extents = nullptr;
  decltype(&cairo_ft_font_face_create_for_ft_face) ft_font_face_create_for_ft_face = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_image_surface_get_data) image_surface_get_data = nullptr;
  decltype(&cairo_image_surface_get_stride) image_surface_get_stride = nullptr;
  decltype(&cairo_move_to) move_to = nullptr;
  decltype(&cairo_select_font_face) select_font_face = nullptr;
  decltype(&cairo_set_font_face) set_font_face = nullptr;
  decltype(&cairo_set_font_size) set_font_size = nullptr;
  decltype(&cairo_set_source_rgb) set_source_rgb = nullptr;
  decltype(&cairo_show_text) show_text = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_status_to_string) status_to_string = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_text_extents) text_extents = nullptr;
  decltype(&FT_Init_FreeType) initFreeType = nullptr;
  decltype(&FT_New_Face) newFace = nullptr;
  std::string error;
};

const Cairo& cairoApi() {
  static const Cairo lib = [] {
    static LoadedLibrary cairo("libcairo.so.2");
    static LoadedLibrary freetype("libfreetype.so.6");
    Cairo c;
    cairo.bind(c.create, "cairo_create");
    cairo.bind(c.destroy, "cairo_destroy");
    cairo.bind(c.font_extents, "cairo_font_extents");
    cairo.bind(c.ft_font_face_create_for_ft_face, "cairo_ft_font_face_create_for_ft_face");
    cairo.bind(c.image_surface_create, "cairo_image_surface_create");
    cairo.bind(c.image_surface_get_data, "cairo_image_surface_get_data");
    cairo.bind(c.image_surface_get_stride, "cairo_image_surface_get_stride");
    cairo.bind(c.move_to, "cairo_move_to");
    cairo.bind(c.select_font_face, "cairo_select_font_face");
    cairo.bind(c.set_font_face, "cairo_set_font_face");
    cairo.bind(c.set_font_size, "cairo_set_font_size");
    cairo.bind(c.set_source_rgb, "cairo_set_source_rgb");
    cairo.bind(c.show_text, "cairo_show_text");
    cairo.bind(c.status, "cairo_status");
    cairo.bind(c.status_to_string, "cairo_status_to_string");
    cairo.bind(c.surface_destroy, "cairo_surface_destroy");
    cairo.bind(c.surface_flush, "cairo_surface_flush");
    cairo.bind(c.text_extents, "cairo_text_extents");
    freetype.bind(c.initFreeType, "FT_Init_FreeType");
    freetype.bind(c.newFace, "FT_New_Face");
    if (!cairo.complete() || !freetype.complete()) {
      c = Cairo{};
      c.error = !cairo.complete() ? cairo.error() : freetype.error();
    }
    return c;
  }();
  return lib;
}

struct CairoDeleter {
  void operator()(cairo_surface_t* s) const { cairoApi().surface_destroy(s); }
  void operator()(cairo_t* c) const { cairoApi().destroy(c); }
};

// Installed with the game's dependencies. Read straight from the file: going through fontconfig
// would cost its whole configuration for one face.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One face for the run, made the first time a text is set.
cairo_font_face_t* textFace() {
  static cairo_font_face_t* face = [] {
    FT_Library lib = nullptr;
    FT_Face ft = nullptr;
    if (cairoApi().initFreeType(&lib) != 0 || cairoApi().newFace(lib, kFontFile, 0, &ft) != 0) {
      Log::warn("text picture: cannot read ", kFontFile, "; using the default face");
      return static_cast<cairo_font_face_t*>(nullptr);
    }
    return cairoApi().ft_font_face_create_for_ft_face(ft, 0);
  }();
  return face;
}

void useTextFace(cairo_t* cr, double px) {
  if (cairo_font_face_t* face = textFace()) {
    cairoApi().set_font_face(cr, face);
  } else {
    cairoApi().select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairoApi().set_font_size(cr, px);
}

double advance(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t e;
  cairoApi().text_extents(cr, text.c_str(), &e);
  return e.x_advance;
}

// Index of the last byte that starts a UTF-8 character at or before `at`, so a cut word never
// splits a character.
std::size_t characterStart(const std::string& s, std::size_t at) {
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::vector<std::string> wrapLines(cairo_t* cr, std::string_view text, double width, int maxLines) {
  std::vector<std::string> lines;
  std::string line;
  std::string word;
  auto place = [&](std::string w) {
    const std::string joined = line.empty() ? w : line + " " + w;
    if (advance(cr, joined) <= width || line.empty()) {
      line = joined;
    } else {
      lines.push_back(std::move(line));
      line = std::move(w);
    }
    // A word wider than the line (a long path) is broken where it must be.
    while (advance(cr, line) > width && line.size() > 1) {
      std::size_t cut = line.size() - 1;
      while (cut > 1 && advance(cr, line.substr(0, characterStart(line, cut))) > width) --cut;
      cut = std::max<std::size_t>(1, characterStart(line, cut));
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  };
  for (const char c : text) {
    if (c == '\n') {
      if (!word.empty()) place(std::move(word));
      word.clear();
      lines.push_back(std::move(line));
      line.clear();
    } else if (c == ' ' || c == '\t') {
      if (!word.empty()) place(std::move(word));
      word.clear();
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      word += c;
    }
  }
  if (!word.empty()) place(std::move(word));
  if (!line.empty()) lines.push_back(std::move(line));
  if (static_cast<int>(lines.size()) > maxLines) {
    lines.resize(static_cast<std::size_t>(std::max(1, maxLines)));
    std::string& last = lines.back();
    while (!last.empty() && advance(cr, last + "...") > width)
      last.erase(characterStart(last, last.size() - 1));
    last += "...";
  }
  return lines;
}

}  // namespace

std::optional<Image> renderTextBlock(std::string_view utf8, const TextBlockStyle& style) {
  if (utf8.empty() || style.widthPx <= 0 || style.widthPx > kMaxImageSide || style.fontPx <= 0) {
    Log::warn("text picture: nothing to set");
    return std::nullopt;
  }
  if (!cairoApi().error.empty()) {
    Log::warn("text picture: the text library cannot be loaded: ", cairoApi().error);
    return std::nullopt;
  }
  // Measure on a scratch surface, then draw on one of the height the lines need.
  std::unique_ptr<cairo_surface_t, CairoDeleter> scratch(
      cairoApi().image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  std::unique_ptr<cairo_t, CairoDeleter> measure(cairoApi().create(scratch.get()));
  useTextFace(measure.get(), style.fontPx);
  if (cairoApi().status(measure.get()) != CAIRO_STATUS_SUCCESS) {
    Log::warn("text picture: ", cairoApi().status_to_string(cairoApi().status(measure.get())));
    return std::nullopt;
  }
  const std::vector<std::string> lines =
      wrapLines(measure.get(), utf8, style.widthPx, style.maxLines);
  cairo_font_extents_t fe;
  cairoApi().font_extents(measure.get(), &fe);
  const double step = style.fontPx * style.lineStep;
  const int height =
      std::clamp(static_cast<int>(std::ceil(step * static_cast<double>(lines.size() - 1) +
                                            fe.ascent + fe.descent)),
                 1, kMaxImageSide);

  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairoApi().image_surface_create(CAIRO_FORMAT_ARGB32, style.widthPx, height));
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairoApi().create(surface.get()));
  useTextFace(cr.get(), style.fontPx);
  cairoApi().set_source_rgb(cr.get(), static_cast<double>(style.r), static_cast<double>(style.g),
                            static_cast<double>(style.b));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double x = (style.widthPx - advance(cr.get(), lines[i])) / 2;
    cairoApi().move_to(cr.get(), std::max(0.0, x), fe.ascent + step * static_cast<double>(i));
    cairoApi().show_text(cr.get(), lines[i].c_str());
  }
  cairoApi().surface_flush(surface.get());
  if (cairoApi().status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    Log::warn("text picture: ", cairoApi().status_to_string(cairoApi().status(cr.get())));
    return std::nullopt;
  }

  // Cairo keeps premultiplied native-endian ARGB; the engine takes straight RGBA.
  Image out;
  out.width = style.widthPx;
  out.height = height;
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(height) * 4);
  const unsigned char* data = cairoApi().image_surface_get_data(surface.get());
  const int stride = cairoApi().image_surface_get_stride(surface.get());
  const auto w = static_cast<std::size_t>(out.width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        data + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(stride));
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      std::uint8_t* o = &out.rgba[(y * w + x) * 4];
      auto straight = [a](unsigned c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
      };
      o[0] = straight((p >> 16) & 0xFF);
      o[1] = straight((p >> 8) & 0xFF);
      o[2] = straight(p & 0xFF);
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

}  // namespace scene
