#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "scene/render/Image.h"

namespace scene {

// The picture formats a web server may send us.
enum class ImageFormat { Png, Jpeg, Gif, Bmp, WebP };

// The format told by the first bytes; nullopt for anything else.
std::optional<ImageFormat> imageFormatOf(std::span<const std::uint8_t> bytes);
std::string_view imageFormatName(ImageFormat format);

// A PNG, JPEG, GIF (its first frame, at its own size), BMP or WebP picture as RGBA. The size in the
// header is checked against kMaxImageSide before anything is decoded; garbage, another format or a
// too-large picture gives nullopt.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes);

// The same picture made to fit within maxWidth x maxHeight (as it is when it fits already),
// shrunk by averaging, its shape kept; `shrunk` tells whether it was. A PNG is shrunk as its rows
// are read, so it never takes its own size in memory; other formats are read whole first.
std::optional<Image> decodeImageToFit(std::span<const std::uint8_t> bytes, int maxWidth,
                                      int maxHeight, bool* shrunk = nullptr);

}  // namespace scene
