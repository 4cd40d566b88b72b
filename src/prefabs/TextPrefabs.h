#pragma once

#include <string>
#include <string_view>
#include <vector>

class GameScoreScript;

namespace scene {
class Node;
class World;
}  // namespace scene

namespace prefabs {

// Template names.
inline constexpr std::string_view kUFontLink = "UFont_link";
inline constexpr std::string_view kNumLink = "Num_link";
inline constexpr std::string_view kScoreNumLink = "ScoreNum_link";
inline constexpr std::string_view kHighNumLink = "HighNum_link";
// Glyph g (index in UFont::Font_String) of a caption style, and digit d of a digit look.
std::string glyphTemplate(int style, int g);
// The pictures of the glyphs a caption of that style shows for `text` (spaces show none).
std::vector<std::string> glyphPictures(int style, std::string_view text);
std::string digitTemplate(std::string_view look, int d);

// A picture's size from the art manifest, in engine units, with its sheet layout.
struct ArtSize {
  float w = 0;
  float h = 0;
  int rows = 1;
  int cols = 1;
  bool found = false;
};
ArtSize artSize(std::string_view path);

// How a number display looks; the scene's per-display settings.
struct NumberDisplayLook {
  std::string name = "ScoreNum";  // digit look: "ScoreNum" or "HighNum"
  int wei = 6;
  bool showAll = false;
  std::string align = "center";
  float numWidth = 0.3f;
  float sale = 1;
  std::string sortName;
  int sortId = 0;
  std::string effect = "ChangeTweenNum_link";
};
// Builds a display under parent; the caller places it and calls init().
GameScoreScript* makeNumberDisplay(scene::World& world, scene::Node& parent,
                                   const NumberDisplayLook& look,
                                   std::string nodeName = "Score_obj");

// The caption font (both styles), the digit pictures of both looks, the digit position and
// the two default number displays.
void registerTextPrefabs(scene::World& world);
// A template `name` that makes the caption font at `scale` (needs registerTextPrefabs).
void registerScaledFont(scene::World& world, std::string_view name, float scale);

}  // namespace prefabs
