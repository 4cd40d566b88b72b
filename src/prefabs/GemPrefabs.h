#pragma once

#include <array>
#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// A gem: a Cell with every link set. The board instantiates it under its field, sets Game and
// calls init(type, x, y).
inline constexpr std::string_view kCellLink = "Cell_link";
// The ten looks in Cell_link order: colours 1 … 7, bomb, line bomb, cross bomb.
inline constexpr std::array<std::string_view, 10> kCellViewLinks = {
    "CellView1_link",      "CellView2_link",     "CellView3_link", "CellView4_link",
    "CellView5_link",      "CellView6_link",     "CellView7_link", "CellViewBomb_link",
    "CellViewBomb2X_link", "CellViewBomb4X_link"};
// The selector ring (a BaseBg that pulses), the colour-bomb rings and their three layers, the
// explosion sheet and the bomb's glow.
inline constexpr std::string_view kCellSelectLink = "CellSelect_link";
inline constexpr std::string_view kTwirlLink = "twirlAnim_link";
inline constexpr std::array<std::string_view, 3> kTwirlLayerLinks = {
    "twirlLayer0_link", "twirlLayer1_link", "twirlLayer2_link"};
inline constexpr std::string_view kDestrLink = "destrScript_link";
inline constexpr std::string_view kDigitLink = "digit_link";
// The brick looks by hits left: plain square, one hit, two hits.
inline constexpr std::array<std::string_view, 3> kBackLookLinks = {
    "BackLook0_link", "BackLook1_link", "BackLook2_link"};

// Gems and bricks draw on the default layer in this order; explosions go on "Effect", which
// the board's layer list puts above the field and below its windows.
inline constexpr std::string_view kEffectLayer = "Effect";
inline constexpr int kBackOrder = 0;
inline constexpr int kCellOrder = 1;
inline constexpr int kTwirlOrder = 2;
inline constexpr int kDigitOrder = 3;
inline constexpr int kSelectOrder = 4;

void registerGemPrefabs(scene::World& world);

}  // namespace prefabs
