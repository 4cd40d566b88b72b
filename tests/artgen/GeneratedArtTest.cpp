// The generated pictures and sounds: everything the manifest lists is there, decodes, and
// matches what the manifest says; the sets the game indexes into are complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "prefabs/SoundPrefabs.h"
#include "scene/render/Image.h"
#include "support/SoundFile.h"

namespace {

const std::string kRoot = ORBELLE_RESOURCE_DIR;
// The same sounds as the browser's build ships them (artgen --sounds DIR --sound ogg).
const std::string kOggRoot = ORBELLE_OGG_SOUND_DIR;

struct PngEntry {
  int pixelW = 0, pixelH = 0, designW = 0, designH = 0, scale = 0, rows = 0, cols = 0;
};
struct SoundEntry {
  std::string kind;  // "wav" or "ogg"
  int rate = 0, channels = 0;
  long frames = 0;
  double peak = 0, rms = 0;  // the synthesised source's, before encoding
};

struct Manifest {
  std::map<std::string, PngEntry> pngs;
  std::map<std::string, SoundEntry> sounds;
  std::vector<std::string> texts;
  std::vector<std::string> problems;  // lines that did not parse, duplicates
};

Manifest readManifest(const std::string& root) {
  Manifest m;
  std::ifstream in(root + "/art/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string kind, path;
    ls >> kind >> path;
    bool ok = !path.empty();
    bool fresh = true;
    if (kind == "png") {
      PngEntry e;
      ls >> e.pixelW >> e.pixelH >> e.designW >> e.designH >> e.scale >> e.rows >> e.cols;
      ok = ok && static_cast<bool>(ls);
      fresh = m.pngs.emplace(path, e).second;
    } else if (kind == "wav" || kind == "ogg") {
      SoundEntry e;
      e.kind = kind;
      ls >> e.rate >> e.channels >> e.frames >> e.peak >> e.rms;
      ok = ok && static_cast<bool>(ls);
      fresh = m.sounds.emplace(path, e).second;
    } else if (kind == "txt") {
      m.texts.push_back(path);
    } else {
      ok = false;
    }
    if (!ok || !fresh) m.problems.push_back(line);
  }
  return m;
}

const Manifest& manifest() {
  static const Manifest m = readManifest(kRoot);
  return m;
}

const Manifest& oggManifest() {
  static const Manifest m = readManifest(kOggRoot);
  return m;
}

std::string glyphPath(int style, int glyph) {
  char name[64];
  std::snprintf(name, sizeof name, "art/font/style%d/glyph_%02d.png", style, glyph);
  return name;
}

TEST(GeneratedArt, ManifestParsesAndListsPicturesSoundsAndWidths) {
  const Manifest& m = manifest();
  EXPECT_TRUE(m.problems.empty()) << "first bad line: " << m.problems.front();
  EXPECT_GT(m.pngs.size(), 100u);
  EXPECT_EQ(m.sounds.size(), 10u);
  EXPECT_NE(std::find(m.texts.begin(), m.texts.end(), "art/font/widths.txt"), m.texts.end());
}

TEST(GeneratedArt, EveryPictureDecodesAtItsListedSizeAndShowsSomething) {
  for (const auto& [path, e] : manifest().pngs) {
    SCOPED_TRACE(path);
    const std::optional<scene::Image> img = scene::loadPngFile(kRoot + "/" + path);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, e.pixelW);
    EXPECT_EQ(img->height, e.pixelH);
    EXPECT_EQ(e.pixelW, e.designW * e.scale);
    EXPECT_EQ(e.pixelH, e.designH * e.scale);
    ASSERT_GE(e.rows, 1);
    ASSERT_GE(e.cols, 1);
    EXPECT_EQ(e.pixelW % e.cols, 0);
    EXPECT_EQ(e.pixelH % e.rows, 0);
    bool anyInk = false;
    for (std::size_t i = 3; i < img->rgba.size() && !anyInk; i += 4) anyInk = img->rgba[i] > 0;
    const bool isSpace = path.ends_with("/glyph_40.png");
    EXPECT_EQ(anyInk, !isSpace);
  }
}

TEST(GeneratedArt, PicturesTheGameNamesExistWithTheirFrameGrids) {
  struct Named {
    std::string path;
    int rows, cols;
  };
  std::vector<Named> named = {
      {"art/gems/bomb.png", 1, 1},           {"art/gems/bomb_2x.png", 1, 1},
      {"art/gems/bomb_4x.png", 1, 1},        {"art/gems/bomb_glow.png", 1, 1},
      {"art/gems/selector.png", 1, 1},       {"art/effects/gem_explosion.png", 2, 5},
      {"art/effects/bomb_blast.png", 4, 4},  {"art/effects/laser_h.png", 1, 16},
      {"art/effects/laser_v.png", 1, 16},    {"art/board/field_frame.png", 1, 1},
      {"art/board/progress_bar.png", 1, 1},  {"art/board/progress_tip.png", 1, 1},
      {"art/board/loading.png", 1, 1},       {"art/pages/logo.png", 1, 1},
      {"art/levels/lock.png", 1, 1},         {"art/levels/marker.png", 1, 1},
      {"art/prompt/title_0.png", 1, 1},      {"art/prompt/title_2.png", 1, 1},
      {"art/prompt/message_0.png", 1, 1},    {"art/prompt/message_1.png", 1, 1},
      {"art/prompt/button_0.png", 1, 1},     {"art/prompt/button_1.png", 1, 1},
      {"art/prompt/button_2.png", 1, 1},     {"art/prompt/button_3.png", 1, 1},
      {"art/promo/icon_frame.png", 1, 1},    {"art/app_icon.png", 1, 1},
      {"art/prompt/panel_top.png", 1, 1},    {"art/prompt/panel_middle.png", 1, 1},
      {"art/prompt/panel_bottom.png", 1, 1}, {"art/promo/stars_app_icon.png", 1, 1},
  };
  for (int c = 1; c <= 7; ++c)
    named.push_back({"art/gems/gem_" + std::to_string(c) + ".png", 1, 1});
  for (int k = 0; k < 3; ++k) {
    named.push_back({"art/gems/twirl_" + std::to_string(k) + ".png", 1, 1});
    named.push_back({"art/bricks/brick_" + std::to_string(k) + ".png", 1, 1});
  }
  for (const Named& n : named) {
    SCOPED_TRACE(n.path);
    const auto it = manifest().pngs.find(n.path);
    ASSERT_NE(it, manifest().pngs.end());
    EXPECT_EQ(it->second.rows, n.rows);
    EXPECT_EQ(it->second.cols, n.cols);
  }
  // Gems and bricks share the 58-unit square so they line up on the board.
  for (const Named& n : named) {
    if (!n.path.starts_with("art/bricks/") && !n.path.starts_with("art/gems/gem_")) continue;
    const PngEntry& e = manifest().pngs.at(n.path);
    EXPECT_EQ(e.designW, 58) << n.path;
    EXPECT_EQ(e.designH, 58) << n.path;
  }
}

TEST(GeneratedArt, CaptionFontHasAll41GlyphsPerStyleOnOneHeightAndAWidthTable) {
  std::ifstream in(kRoot + "/art/font/widths.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, std::vector<double>> widths;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    double v = 0;
    while (ls >> v) widths[tag].push_back(v);
  }
  for (int style = 0; style < 2; ++style) {
    SCOPED_TRACE(style);
    const std::vector<double>& w = widths["style" + std::to_string(style)];
    ASSERT_EQ(w.size(), 41u);
    // Plausible advances for captions: between a tenth and a half of an engine unit.
    for (double v : w) {
      EXPECT_GT(v, 0.05);
      EXPECT_LT(v, 0.5);
    }
    EXPECT_GT(w[22], w[8]);  // "W" is wider than "I"
    int height = -1;
    for (int g = 0; g < 41; ++g) {
      const auto it = manifest().pngs.find(glyphPath(style, g));
      ASSERT_NE(it, manifest().pngs.end()) << glyphPath(style, g);
      if (height < 0) height = it->second.pixelH;
      EXPECT_EQ(it->second.pixelH, height) << glyphPath(style, g);
      // The pen origin sits at the centre, so half the picture holds the whole advance.
      EXPECT_GE(it->second.designW / 2.0, w[static_cast<std::size_t>(g)] * 100 - 0.5)
          << glyphPath(style, g);
    }
  }
}

TEST(GeneratedArt, BothDigitStylesHaveTenDigitsOfOneSize) {
  for (const std::string style : {"ScoreNum", "HighNum"}) {
    std::optional<std::pair<int, int>> size;
    for (int d = 0; d < 10; ++d) {
      const std::string path = "art/digits/" + style + "_" + std::to_string(d) + ".png";
      const auto it = manifest().pngs.find(path);
      ASSERT_NE(it, manifest().pngs.end()) << path;
      const std::pair<int, int> s{it->second.pixelW, it->second.pixelH};
      if (!size) size = s;
      EXPECT_EQ(s, *size) << path;
    }
  }
}

// A folder of generated sounds and the format its files must have.
struct SoundSet {
  const char* label;
  const std::string* root;
  const Manifest& (*manifest)();
  const char* ext;
  int format;  // SF_FORMAT_* of the container and the encoding
};

// The desktop ships 16-bit WAV; the browser's Ogg Vorbis, written by the same generator, is
// checked here too.
const SoundSet kSoundSets[] = {
    {"desktop", &kRoot, manifest, "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"browser", &kOggRoot, oggManifest, "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
};

class GeneratedSound : public ::testing::TestWithParam<SoundSet> {};

TEST(GeneratedSoundNames, TheDesktopShipsTheClipsTheGameNames) {
  for (int k = 1; k <= 9; ++k) EXPECT_TRUE(manifest().sounds.count(prefabs::effectClip(k))) << k;
  EXPECT_TRUE(manifest().sounds.count(prefabs::musicClip()));
  EXPECT_EQ(manifest().sounds.size(), 10u);
}

// Decoded as the game decodes them, the files keep the source's length to the frame and its
// level: the peak within a tenth of full scale and under it, the RMS within 5 %.
TEST_P(GeneratedSound, NineEffectsAndMusicDecodeToTheirSourcesLengthAndLevel) {
  const SoundSet& set = GetParam();
  const Manifest& m = set.manifest();
  EXPECT_TRUE(m.problems.empty()) << "first bad line: " << m.problems.front();
  EXPECT_EQ(m.sounds.size(), 10u);
  std::vector<std::string> names;
  for (int k = 1; k <= 9; ++k) names.push_back("sound/effect_" + std::to_string(k) + "." + set.ext);
  names.push_back(std::string("sound/music.") + set.ext);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto it = m.sounds.find(name);
    ASSERT_NE(it, m.sounds.end());
    const SoundEntry& e = it->second;
    EXPECT_EQ(e.kind, set.ext);
    testsupport::SoundFile f;
    ASSERT_TRUE(testsupport::readSound(*set.root + "/" + name, f));
    EXPECT_EQ(f.format, set.format);
    EXPECT_EQ(f.rate, 44100);
    EXPECT_EQ(e.rate, 44100);
    ASSERT_EQ(f.channels, e.channels);
    EXPECT_EQ(static_cast<long>(f.samples.size()) / f.channels, e.frames);
    ASSERT_FALSE(f.samples.empty());
    double peak = 0, sum = 0;
    for (float s : f.samples) {
      const auto v = static_cast<double>(s);
      peak = std::max(peak, std::abs(v));
      sum += v * v;
    }
    const double rms = std::sqrt(sum / static_cast<double>(f.samples.size()));
    EXPECT_GT(e.peak, 0.25) << "too quiet";
    EXPECT_NEAR(peak, e.peak, 0.1);
    EXPECT_LT(peak, 1.0) << "clips";
    EXPECT_NEAR(rms, e.rms, 0.05 * e.rms);
  }
  // One format to a folder: the other's files would be packed and never played.
  const std::string other = set.ext == std::string("wav") ? "ogg" : "wav";
  EXPECT_FALSE(std::filesystem::exists(*set.root + "/sound/music." + other));
}

TEST_P(GeneratedSound, MusicLoopsForAtLeast40SecondsWithoutAClick) {
  testsupport::SoundFile f;
  ASSERT_TRUE(testsupport::readSound(*GetParam().root + "/sound/music." + GetParam().ext, f));
  ASSERT_EQ(f.channels, 1);
  EXPECT_GE(f.samples.size(), 40u * 44100u);
  // Played in a loop, the step from the last sample back to the first must look like the
  // steps around it; a cut-off note or a level jump would stand out.
  const std::vector<float>& s = f.samples;
  const std::size_t n = s.size();
  float localStep = 0;
  for (std::size_t i = 1; i < 64; ++i) {
    localStep = std::max(localStep, std::abs(s[i] - s[i - 1]));
    localStep = std::max(localStep, std::abs(s[n - i] - s[n - i - 1]));
  }
  const float seam = std::abs(s.front() - s.back());
  EXPECT_LE(seam, 2 * localStep + 16.0f / 32768) << "local step " << localStep;
}

INSTANTIATE_TEST_SUITE_P(Formats, GeneratedSound, ::testing::ValuesIn(kSoundSets),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(GeneratedArt, ThePromptPanelSlicesLineUp) {
  const PngEntry& top = manifest().pngs.at("art/prompt/panel_top.png");
  const PngEntry& middle = manifest().pngs.at("art/prompt/panel_middle.png");
  const PngEntry& bottom = manifest().pngs.at("art/prompt/panel_bottom.png");
  EXPECT_EQ(top.designW, middle.designW);
  EXPECT_EQ(top.designW, bottom.designW);
  EXPECT_EQ(top.designH, bottom.designH);
  // The middle is stretched: it must be the same from its top row to its bottom row.
  const std::optional<scene::Image> m = scene::loadPngFile(kRoot + "/art/prompt/panel_middle.png");
  ASSERT_TRUE(m.has_value());
  const auto row = [&](int y) {
    const auto at = m->rgba.begin() + static_cast<std::ptrdiff_t>(y) * m->width * 4;
    return std::vector<std::uint8_t>(at, at + m->width * 4);
  };
  int differing = 0;
  const std::vector<std::uint8_t> first = row(0), last = row(m->height - 1);
  for (std::size_t i = 0; i < first.size(); ++i)
    differing += std::abs(int(first[i]) - int(last[i])) > 24 ? 1 : 0;
  EXPECT_LT(differing, static_cast<int>(first.size()) / 50);
}

// The desktop's icons: every size of the icon theme, drawn at that size, a rounded square
// (clear corners, an opaque middle).
TEST(GeneratedArt, DesktopIconsAtEveryThemeSize) {
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const std::string path =
        std::string(ORBELLE_ICON_DIR) + "/hicolor/" + size + "/apps/" + ORBELLE_APP_ID + ".png";
    SCOPED_TRACE(path);
    const std::optional<scene::Image> icon = scene::loadPngFile(path);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, side);
    EXPECT_EQ(icon->height, side);
    const auto alpha = [&](int x, int y) {
      return icon->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                         static_cast<std::size_t>(x)) *
                            4 +
                        3];
    };
    EXPECT_LT(alpha(0, 0), 16);
    EXPECT_LT(alpha(side - 1, side - 1), 16);
    EXPECT_EQ(alpha(side / 2, side / 2), 255);
  }
  std::ifstream svg(std::string(ORBELLE_ICON_DIR) + "/hicolor/scalable/apps/" + ORBELLE_APP_ID +
                    ".svg");
  std::stringstream text;
  text << svg.rdbuf();
  EXPECT_NE(text.str().find("<svg"), std::string::npos);
}

}  // namespace
