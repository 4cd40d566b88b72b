#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// An Ogg Vorbis file of the given samples (-1..1, interleaved when stereo), through libsndfile
// as the art generator writes the game's sounds.
inline void writeOgg(const std::string& path, const std::vector<float>& samples, int rate,
                     int channels, double quality = 0.5) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
  EXPECT_EQ(sf_writef_float(f, samples.data(), frames), frames);
  EXPECT_EQ(sf_close(f), 0);
}

// Every sample of a sound file as libsndfile reads it (interleaved when stereo).
struct SoundFile {
  int rate = 0;
  int channels = 0;
  int format = 0;  // SF_FORMAT_* of the container and the encoding
  std::vector<float> samples;
};

inline bool readSound(const std::string& path, SoundFile& out) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  out.rate = info.samplerate;
  out.channels = info.channels;
  out.format = info.format;
  out.samples.clear();
  std::vector<float> block(static_cast<size_t>(4096 * info.channels));
  sf_count_t got = 0;
  while ((got = sf_readf_float(f, block.data(), 4096)) > 0)
    out.samples.insert(out.samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(got * info.channels));
  sf_close(f);
  return true;
}

}  // namespace testsupport
