#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scene {

// A decoded picture: 8-bit RGBA, rows top to bottom, no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // Known to have no pixel with alpha below 255 (false: not known).
  bool opaque = false;

  bool valid() const;
};

// Decoding refuses pictures larger than this on either side, so a hostile header cannot make us
// allocate gigabytes.
inline constexpr int kMaxImageSide = 4096;

// Any PNG (palette, grey, 16-bit...) becomes RGBA; garbage or a too-large picture gives nullopt.
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes);
// Empty result when the image is not valid (size does not match width * height * 4).
std::vector<std::uint8_t> encodePng(const Image& image);
std::optional<Image> loadPngFile(const std::string& path);
// The width and height a PNG file's header gives, read without decoding anything (and without
// checking the rest of the file); nullopt when it does not start as a PNG.
struct PngSize {
  int width = 0;
  int height = 0;
};
std::optional<PngSize> pngFileSize(const std::string& path);

// Pictures made while the game runs (downloaded icons), drawn by texture name like the files
// that ship with the game. Names start with kRuntimeImagePrefix so they never meet a file name;
// a name is set once and keeps its picture for the run.
inline constexpr std::string_view kRuntimeImagePrefix = "runtime:";
// False (logged) for a name without the prefix or an invalid picture.
bool setRuntimeImage(const std::string& name, std::shared_ptr<const Image> image);
std::shared_ptr<const Image> runtimeImage(std::string_view name);
// Forgets every runtime picture, as at the start of a run.
void clearRuntimeImages();

}  // namespace scene
