#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefabs/TextPrefabs.h"
#include "scene/host/TestDriver.h"
#include "scene/storage/Files.h"
#include "support/LogCapture.h"
#include "text/UFont.h"

using scene::Node;

namespace {

// A font whose glyph templates are named after their character and style, with every width 0
// (so the default width applies) unless a test sets one.
struct FontScene {
  scene::HeadlessWorld hw;
  scene::World& w = hw.world();
  Node* parent = w.createNode("button");
  UFont* font = nullptr;

  FontScene() {
    parent->setPosition({1.0f, 2.0f, 0.5f});
    for (int style = 0; style < 2; ++style)
      for (size_t g = 0; g < UFont::Font_String.size(); ++g) {
        const std::string name = std::to_string(style) + UFont::Font_String[g];
        // The name is captured by value because the template runs later, at init(), when the
        // loop's own string is gone.
        w.registerTemplate("g" + name, [name](scene::World& wd, Node& p) {
          Node* n = wd.createNode(name, &p);
          n->addDrawable();
          // With the parent at z 0.5 this gives the 0.75 that the layout test expects, provided
          // UFont leaves a glyph's z alone.
          n->setLocalPosition({0, 0, 0.25f});
          return n;
        });
      }
    font = w.createNode("font", parent)->addComponent<UFont>();
    for (size_t g = 0; g < UFont::Font_String.size(); ++g) {
      // The font's tables run parallel to Font_String: the same index gives a character its
      // template and its width. Fonts and Sizes serve style 0, Fonts1 and Sizes1 style 1.
      font->Fonts.push_back("g0" + std::string(1, UFont::Font_String[g]));
      font->Fonts1.push_back("g1" + std::string(1, UFont::Font_String[g]));
    }
    font->Sizes.assign(41, 0.0f);
    font->Sizes1.assign(41, 0.0f);
  }

  // Glyph names and their centres relative to the UFont object, in child order.
  std::vector<std::pair<std::string, float>> glyphs() const {
    std::vector<std::pair<std::string, float>> out;
    for (size_t i = 0; i < font->node().childCount(); ++i) {
      Node* c = font->node().child(i);
      out.emplace_back(c->name(), c->position().x - font->node().position().x);
    }
    return out;
  }
};

// The width includes the lead before the first glyph, and errors is the number of characters the
// font does not know, each logged once.
struct CaptionCase {
  const char* text;
  std::vector<std::pair<std::string, float>> glyphs;  // style-0 names, centres
  float width;
  size_t errors;
};

class CaptionLayout : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionLayout, CentresWidthAndCentringOnTheParent) {
  const CaptionCase& c = GetParam();
  FontScene s;
  LogCapture log;
  s.font->init(0, c.text, "", 0);
  const auto got = s.glyphs();
  ASSERT_EQ(got.size(), c.glyphs.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, c.glyphs[i].first) << i;
    EXPECT_NEAR(got[i].second, c.glyphs[i].second, 1e-5f) << i;
  }
  EXPECT_NEAR(s.font->Width, c.width, 1e-5f);
  const scene::Vec3 at = s.font->node().position();
  // The caption's own node moves left by half its width so that the text is centred on the parent:
  // "Help" puts it at 1 - 0.63 / 2 = 0.685.
  EXPECT_NEAR(at.x, 1.0f - c.width / 2, 1e-5f);
  EXPECT_FLOAT_EQ(at.y, 2.0f);
  EXPECT_FLOAT_EQ(at.z, 0.5f);
  EXPECT_EQ(log.count("ERROR========== CHAR NO FIND!!!"), c.errors);
  // Each glyph keeps its own z and sits on the caption's line.
  for (size_t i = 0; i < s.font->node().childCount(); ++i) {
    EXPECT_FLOAT_EQ(s.font->node().child(i)->position().y, 2.0f);
    EXPECT_FLOAT_EQ(s.font->node().child(i)->position().z, 0.75f);
  }
}

// A glyph of default width advances 0.14 and a space 0.1. The first glyph's centre lies half its
// width in, at 0.07, and that half also counts in the total: "Help" is 0.07 + 4 × 0.14 = 0.63. In
// "A B" the B stands at 0.07 + 0.14 + 0.1 = 0.31. Lower case is drawn with the capital glyphs.
INSTANTIATE_TEST_SUITE_P(
    DefaultWidths, CaptionLayout,
    ::testing::Values(
        CaptionCase{"Help", {{"0H", 0.07f}, {"0E", 0.21f}, {"0L", 0.35f}, {"0P", 0.49f}}, 0.63f, 0},
        CaptionCase{"A B", {{"0A", 0.07f}, {"0B", 0.31f}}, 0.45f, 0},
        // A leading space: the first glyph starts at the space's advance, no half width.
        CaptionCase{" A", {{"0A", 0.1f}}, 0.24f, 0},
        CaptionCase{"ok?", {{"0O", 0.07f}, {"0K", 0.21f}, {"0?", 0.35f}}, 0.49f, 0},
        // Dropped characters leave no gap.
        CaptionCase{"A#B:", {{"0A", 0.07f}, {"0B", 0.21f}}, 0.35f, 2},
        CaptionCase{"", {}, 0.0f, 0}));

// A centre depends on the glyphs before it and not on its own width: B stands at 0.2 + 0.4 = 0.6,
// although it is 0.6 wide once scaled. The total is 0.2 + 0.4 + 0.6 = 1.2.
TEST(UFont, StyleOneScaleAndLayerUseTheirOwnTables) {
  FontScene s;
  s.font->Sizes[0] = 0.5f;   // style 0 "A": must not be used
  s.font->Sizes1[0] = 0.2f;  // style 1 "A"
  s.font->Sizes1[1] = 0.3f;  // style 1 "B"
  s.font->Scale = 2;
  s.font->init(1, "AB", "GroundLayer", 3);
  const auto got = s.glyphs();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, "1A");
  EXPECT_NEAR(got[0].second, 0.2f, 1e-5f);  // 0.2 × 2 / 2
  EXPECT_NEAR(got[1].second, 0.6f, 1e-5f);  // + 0.2 × 2
  EXPECT_NEAR(s.font->Width, 1.2f, 1e-5f);
  for (size_t i = 0; i < 2; ++i) {
    Node* g = s.font->node().child(i);
    EXPECT_FLOAT_EQ(g->localScale().x, 2.0f);
    EXPECT_EQ(g->drawable()->sortingLayer(), "GroundLayer");
    EXPECT_EQ(g->drawable()->orderInLayer(), 3);
  }
}

// An empty layer name means the template's sorting layer stays, even though an order is passed.
TEST(UFont, WithoutALayerTheGlyphsKeepTheTemplatesLayer) {
  FontScene s;
  s.font->init(0, "A", "", 7);
  EXPECT_EQ(s.font->node().child(0)->drawable()->sortingLayer(), "Default");
  EXPECT_FLOAT_EQ(s.font->node().child(0)->localScale().x, 1.0f);
}

TEST(UFontPrefab, BothStylesDrawTheGeneratedGlyphsAtTheGeneratedWidths) {
  scene::HeadlessWorld hw;
  prefabs::registerTextPrefabs(hw.world());
  Node* parent = hw.world().createNode("title");
  for (int style = 0; style < 2; ++style) {
    Node* n = hw.world().instantiate(prefabs::kUFontLink, parent);
    ASSERT_NE(n, nullptr);
    auto* f = n->getComponent<UFont>();
    ASSERT_EQ(f->Sizes.size(), 41u);
    ASSERT_EQ(f->Fonts1.size(), 41u);
    const std::vector<float>& sizes = style == 0 ? f->Sizes : f->Sizes1;
    // A width of 0 would bring in the default width, so the prefab's tables must hold real widths.
    for (float w : sizes) EXPECT_GT(w, 0.05f);
    f->init(style, "Go!", "", 0);
    ASSERT_EQ(n->childCount(), 3u);
    // The indices are places in Font_String: G is 6, O is 14 and the exclamation mark 38. They
    // also number the texture files checked below.
    const float wG = sizes[6], wO = sizes[14], wBang = sizes[38];
    EXPECT_NEAR(f->Width, wG / 2 + wG + wO + wBang, 1e-5f);
    const std::string dir = "art/font/style" + std::to_string(style) + "/";
    EXPECT_EQ(n->child(0)->drawable()->texture(), dir + "glyph_06.png");
    EXPECT_EQ(n->child(2)->drawable()->texture(), dir + "glyph_38.png");
    ASSERT_TRUE(scene::resourcePath(n->child(0)->drawable()->texture()).has_value());
    EXPECT_TRUE(scene::fileExists(*scene::resourcePath(n->child(0)->drawable()->texture())));
    EXPECT_GT(n->child(0)->drawable()->size().x, 0.0f);
  }
}

}  // namespace
