#include "prefabs/TextPrefabs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "prefabs/Layout.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "text/GameScoreScript.h"
#include "text/Num.h"
#include "text/UFont.h"

namespace prefabs {

namespace {

// Bounds every glyph loop and the index into UFont::Font_String, so that string must hold at least
// this many characters.
constexpr int kGlyphs = 41;
constexpr float kDesignPerUnit = 100;

// Keyed by path. The transparent comparator lets artSize search with a string_view without
// building a string first.
std::map<std::string, ArtSize, std::less<>> readManifest() {
  std::map<std::string, ArtSize, std::less<>> out;
  const auto text = scene::readResourceText("art/manifest.txt");
  if (!text) {
    scene::Log::error("prefabs: art/manifest.txt not found; pictures get a default size");
    return out;
  }
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string kind, path;
    int pw = 0, ph = 0, rows = 1, cols = 1;
    float dw = 0, dh = 0, scale = 0;
    // Blank lines and entries of another kind are passed over without a warning.
    if (!(f >> kind >> path) || kind != "png") continue;
    // All seven numbers must parse, and stored entries have at least one row and one column.
    if (!(f >> pw >> ph >> dw >> dh >> scale >> rows >> cols) || rows < 1 || cols < 1) {
      scene::Log::warn("prefabs: bad manifest line: ", line);
      continue;
    }
    // Design sizes become engine units here, so a width of 64 is stored as 0.64. The pixel size
    // and scale are read only to reach the fields after them, and a repeated path replaces the
    // earlier entry.
    out[path] = {dw / kDesignPerUnit, dh / kDesignPerUnit, rows, cols, true};
  }
  return out;
}

// The caption widths per style, from art/font/widths.txt; zeros (the default width) when the
// file is missing or short.
std::vector<float> readWidths(int style) {
  std::vector<float> widths(kGlyphs, 0.0f);
  const auto text = scene::readResourceText("art/font/widths.txt");
  if (!text) {
    scene::Log::error("prefabs: art/font/widths.txt not found; captions use the default width");
    return widths;
  }
  std::istringstream in(*text);
  std::string line;
  const std::string tag = "style" + std::to_string(style);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string first;
    // The first line with the tag is the one used, since the loop returns after it.
    if (!(f >> first) || first != tag) continue;
    int n = 0;
    float w = 0;
    while (n < kGlyphs && f >> w) widths[static_cast<size_t>(n++)] = w;
    // The glyphs past the last width read keep their zero, the default width.
    if (n < kGlyphs) scene::Log::warn("prefabs: ", tag, " has ", n, " widths of ", kGlyphs);
    return widths;
  }
  scene::Log::warn("prefabs: no ", tag, " line in art/font/widths.txt");
  return widths;
}

// Glyphs and digits: drawn at their art size, on the layer their caption or display gives.
constexpr PictureStyle kGlyphStyle{.fallback = {0.4f, 0.4f}};

// The glyph number is padded to two digits: style 1, glyph 7 gives "art/font/style1/glyph_07.png".
std::string glyphPath(int style, int g) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "art/font/style%d/glyph_%02d.png", style, g);
  return buf;
}

}  // namespace

// The manifest is loaded on the first call and only read afterwards, so later calls need no lock.
// A failed load is not retried: the map stays empty, and each lookup then warns and returns a
// default ArtSize with found false.
ArtSize artSize(std::string_view path) {
  static std::once_flag once;
  static std::map<std::string, ArtSize, std::less<>> manifest;
  std::call_once(once, [] { manifest = readManifest(); });
  const auto it = manifest.find(path);
  if (it == manifest.end()) {
    scene::Log::warn("prefabs: '", path, "' is not in the art manifest");
    return {};
  }
  return it->second;
}

std::vector<std::string> glyphPictures(int style, std::string_view text) {
  std::vector<std::string> out;
  for (const char c : text) {
    const auto at =
        UFont::Font_String.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (c == ' ' || at == std::string::npos) continue;
    std::string path = glyphPath(style, static_cast<int>(at));
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
  }
  return out;
}

// Style 0, glyph 3 gives "Glyph0_03".
std::string glyphTemplate(int style, int g) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Glyph%d_%02d", style, g);
  return buf;
}

// Also names the picture file, so look "HighNum" with digit 4 means both template "HighNum_4" and
// "art/digits/HighNum_4.png".
std::string digitTemplate(std::string_view look, int d) {
  return std::string(look) + "_" + std::to_string(d);
}

GameScoreScript* makeNumberDisplay(scene::World& world, scene::Node& parent,
                                   const NumberDisplayLook& look, std::string nodeName) {
  scene::Node* n = world.createNode(std::move(nodeName), &parent);
  auto* g = n->addComponent<GameScoreScript>();
  // This and Effect_Link are template names, not nodes, so both must be registered under those
  // names.
  g->num = std::string(kNumLink);
  g->Effect_Link = look.effect;
  g->Name = look.name;
  g->wei = look.wei;
  g->showAll = look.showAll;
  g->align = look.align;
  g->numWidth = look.numWidth;
  g->Sale = look.sale;
  g->SortName = look.sortName;
  g->SortId = look.sortId;
  return g;
}

void registerScaledFont(scene::World& world, std::string_view name, float scale) {
  world.registerTemplate(std::string(name), [scale](scene::World& w, scene::Node& parent) {
    // The base font is looked up when a caption font is built, not when this template is
    // registered. Only the new instance is rescaled, so fonts of other sizes are unaffected.
    scene::Node* n = w.instantiate(kUFontLink, &parent);
    if (UFont* f = n ? n->getComponent<UFont>() : nullptr) f->Scale = scale;
    return n;
  });
}

void registerTextPrefabs(scene::World& world) {
  for (int style = 0; style < 2; ++style)
    for (int g = 0; g < kGlyphs; ++g) {
      const std::string texture = glyphPath(style, g);
      const std::string name(1, UFont::Font_String[static_cast<size_t>(g)]);
      world.registerTemplate(glyphTemplate(style, g),
                             [texture, name](scene::World& w, scene::Node& parent) {
                               return picture(w, parent, name, texture, {}, kGlyphStyle);
                             });
    }

  // Read once here and captured by value, so building a font does not touch the file again.
  const std::vector<float> widths0 = readWidths(0);
  const std::vector<float> widths1 = readWidths(1);
  world.registerTemplate(std::string(kUFontLink),
                         [widths0, widths1](scene::World& w, scene::Node& parent) {
                           scene::Node* n = w.createNode("UFont_obj", &parent);
                           auto* f = n->addComponent<UFont>();
                           for (int g = 0; g < kGlyphs; ++g) {
                             // Pushed in glyph order, so one index g picks the same character in
                             // both template lists and both width lists.
                             f->Fonts.push_back(glyphTemplate(0, g));
                             f->Fonts1.push_back(glyphTemplate(1, g));
                           }
                           f->Sizes = widths0;
                           f->Sizes1 = widths1;
                           return n;
                         });

  // These looks are the values NumberDisplayLook::name may take.
  for (const char* look : {"ScoreNum", "HighNum"})
    for (int d = 0; d < 10; ++d) {
      const std::string texture = "art/digits/" + digitTemplate(look, d) + ".png";
      world.registerTemplate(
          digitTemplate(look, d), [texture, d](scene::World& w, scene::Node& parent) {
            return picture(w, parent, "digit" + std::to_string(d), texture, {}, kGlyphStyle);
          });
    }

  world.registerTemplate(std::string(kNumLink), [](scene::World& w, scene::Node& parent) {
    scene::Node* n = w.createNode("Num", &parent);
    auto* num = n->addComponent<Num>();
    // Ascending order makes each list's index equal to its digit.
    for (int d = 0; d < 10; ++d) {
      num->ScoreNum.push_back(digitTemplate("ScoreNum", d));
      num->HighNum.push_back(digitTemplate("HighNum", d));
    }
    return n;
  });

  world.registerTemplate(std::string(kScoreNumLink), [](scene::World& w, scene::Node& parent) {
    NumberDisplayLook look;
    return &makeNumberDisplay(w, parent, look, "ScoreNum_obj")->node();
  });
  world.registerTemplate(std::string(kHighNumLink), [](scene::World& w, scene::Node& parent) {
    NumberDisplayLook look;
    look.name = "HighNum";
    look.effect = "SaleTweenNum_link";
    return &makeNumberDisplay(w, parent, look, "HighNum_obj")->node();
  });
}

}  // namespace prefabs
