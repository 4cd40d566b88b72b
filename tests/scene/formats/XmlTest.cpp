#include <gtest/gtest.h>

#include <random>

#include "scene/formats/Xml.h"

using scene::parseXmlInt;
using scene::XmlDocument;

namespace {

TEST(XmlTest, PathQueryReturnsMatchingElementsInOrder) {
  auto doc = XmlDocument::parse(R"(<?xml version="1.0"?>
    <cells>
      <cl b="1" c="-1"/>
      <!-- a comment -->
      <other b="9"/>
      <cl b="-1" c="3" extra="x"/>
      <row><cl b="7" c="7"/></row>
      <cl b=" 2 " c="+4">text</cl>
    </cells>)");
  ASSERT_TRUE(doc.ok()) << doc.error();
  auto cells = doc.select("cells/cl");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].intAttribute("b"), 1);
  EXPECT_EQ(cells[0].intAttribute("c"), -1);
  EXPECT_EQ(cells[1].intAttribute("b"), -1);
  EXPECT_EQ(cells[1].attribute("extra"), "x");
  EXPECT_EQ(cells[2].intAttribute("b"), 2);
  EXPECT_EQ(cells[2].intAttribute("c"), 4);
  EXPECT_EQ(cells[2].text(), "text");
  EXPECT_EQ(cells[2].name(), "cl");
  EXPECT_EQ(cells[0].attribute("missing"), std::nullopt);
  EXPECT_EQ(cells[0].intAttribute("missing"), std::nullopt);

  EXPECT_EQ(doc.select("cells/row/cl").size(), 1u);
  EXPECT_TRUE(doc.select("cl").empty());
  EXPECT_TRUE(doc.select("level/cl").empty());
  EXPECT_EQ(doc.select("cells").size(), 1u);
  EXPECT_EQ(doc.select("cells")[0].children().size(), 5u);
  EXPECT_EQ(doc.select("cells")[0].select("cl").size(), 3u);
}

TEST(XmlTest, NodesOutliveTheirDocumentObject) {
  std::vector<scene::XmlNode> cells;
  {
    auto doc = XmlDocument::parse(R"(<cells><cl b="5" c="6"/></cells>)");
    cells = doc.select("cells/cl");
  }
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].intAttribute("c"), 6);
}

TEST(XmlTest, XmlIntegersAreStrict) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"-1", -1},
      {"+3", 3},
      {" \t\r\n12 \n", 12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"\v1", std::nullopt},
      {"\xC2\xA0"
       "1",
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseXmlInt(c.text), c.expected) << "'" << c.text << "'";
}

TEST(XmlTest, MalformedOrOversizedTextGivesError) {
  const std::string cases[] = {
      "", "   ", "<cells>", "<cells><cl></cells>", "<a></b>", "<cells b=\"1></cells>", "no markup"};
  for (const auto& text : cases) {
    auto doc = XmlDocument::parse(text);
    EXPECT_FALSE(doc.ok()) << text;
    EXPECT_TRUE(doc.select("cells/cl").empty());
  }
  EXPECT_TRUE(XmlDocument::parse("<cells/>", 8).ok());
  auto big = XmlDocument::parse("<cells/> ", 8);
  EXPECT_FALSE(big.ok());
  EXPECT_NE(big.error().find("limit"), std::string::npos);
}

TEST(XmlTest, ArbitraryBytesNeverCrash) {
  const std::string seed =
      R"(<?xml version="1.0"?><cells><cl b="1" c="-1"/><cl b="&amp;" c="2">&lt;x</cl></cells>)";
  std::mt19937 random(99);
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed;
    for (int e = 0; e < 4; ++e) {
      std::size_t at = random() % text.size();
      if (random() % 2 == 0) {
        text[at] = "<>/=\"&;!-?x\0"[random() % 12];
      } else {
        text.insert(at, 1, static_cast<char>(random() % 256));
      }
    }
    auto doc = XmlDocument::parse(text);
    for (const auto& cell : doc.select("cells/cl")) {
      (void)cell.intAttribute("b");
      (void)cell.text();
      (void)cell.children();
    }
  }
}

}  // namespace
