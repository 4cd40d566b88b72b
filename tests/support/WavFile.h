/*
 * Writes a 44-byte RIFF/WAVE header and then the samples, one byte at a time with the low byte
 * first, so the host's own byte order does not matter.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// A 16-bit PCM WAV file of the given samples (interleaved when stereo).
inline void writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate,
                     int channels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion only leaves this function; the calling test runs on unless it checks for the
  // failure itself.
  ASSERT_NE(f, nullptr);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
  };
  auto u16 = [&](uint32_t v) {
    std::fputc(static_cast<int>(v & 0xff), f);
    std::fputc(static_cast<int>((v >> 8) & 0xff), f);
  };
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  const auto ch = static_cast<uint32_t>(channels);
  std::fputs("RIFF", f);
  // This size leaves out the eight bytes up to its own end: four samples give 36 + 8 = 44.
  u32(36 + bytes);
  std::fputs("WAVEfmt ", f);
  u32(16);
  u16(1);
  u16(ch);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * ch * 2);
  u16(ch * 2);
  u16(16);
  std::fputs("data", f);
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  std::fclose(f);
}

}  // namespace testsupport
