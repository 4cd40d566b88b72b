#include "scene/sound/VoiceMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/storage/Files.h"
#include "support/LogCapture.h"
#include "support/ServiceTestSupport.h"
#include "support/SoundFile.h"
#include "support/WavFile.h"

namespace {

using scene::VoiceMixer;
using testsupport::writeWav;

class VoiceMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = scene::resourceRoot();
    std::filesystem::create_directories(tmp.file("sound"));
    scene::setResourceRoot(tmp.path());
  }
  void TearDown() override { scene::setResourceRoot(saved); }

  // Stereo frames out of the mixer.
  std::vector<float> mix(size_t frames) {
    std::vector<float> out(frames * 2, 7.0f);
    mixer.mix(out.data(), frames);
    return out;
  }
  // Frames 0, 1, 2, ... scaled so that sample n reads back as n / 32768.
  static std::vector<int16_t> ramp(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(i + 1);
    return s;
  }

  services_test::TempDir tmp;
  std::string saved;
  VoiceMixer mixer;
};

constexpr float kUnit = 1.0f / 32768.0f;

TEST_F(VoiceMixerTest, AOneShotPlaysItsSamplesOnBothSidesAtItsVolumeThenEnds) {
  writeWav(tmp.file("sound/shot.wav"), ramp(100), VoiceMixer::kRate, 1);
  const scene::VoiceId v = mixer.start(mixer.prepare("sound/shot.wav", false), 0.5f, false);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(mixer.isPlaying(v));
  const std::vector<float> out = mix(150);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_NEAR(out[2 * i], 0.5f * static_cast<float>(i + 1) * kUnit, 1e-6f) << i;
    ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
  }
  for (size_t i = 200; i < 300; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_FALSE(mixer.isPlaying(v));
}

TEST_F(VoiceMixerTest, VoicesAddUpAndALoudSumIsTurnedDownBelowFullScale) {
  writeWav(tmp.file("sound/loud.wav"), std::vector<int16_t>(10, 30000), VoiceMixer::kRate, 2);
  mixer.start(mixer.prepare("sound/loud.wav", false), 1, false);
  const std::vector<float> one = mix(5);
  EXPECT_NEAR(one[0], 30000 * kUnit, 1e-6f);
  mixer.start(mixer.prepare("sound/loud.wav", false), 1, false);
  mixer.start(mixer.prepare("sound/loud.wav", false), 1, false);
  const std::vector<float> out = mix(5);
  // One voice's second half, and two whole ones: three times over full scale, held at the
  // limiter's ceiling.
  for (float s : out) EXPECT_NEAR(s, VoiceMixer::kCeiling, 1e-4f);
}

TEST_F(VoiceMixerTest, AfterALoudMomentTheLevelComesBack) {
  writeWav(tmp.file("sound/loud.wav"), std::vector<int16_t>(2000, 30000), VoiceMixer::kRate, 1);
  writeWav(tmp.file("sound/soft.wav"), std::vector<int16_t>(44100, 8000), VoiceMixer::kRate, 1);
  for (int k = 0; k < 3; ++k) mixer.start(mixer.prepare("sound/loud.wav", false), 1, false);
  mixer.start(mixer.prepare("sound/soft.wav", false), 1, false);
  const std::vector<float> loud = mix(1000);
  EXPECT_LE(loud[0], VoiceMixer::kCeiling);
  const float soft = 8000 * kUnit;
  // Just after the loud part the soft voice is still turned down; by the release time it is back.
  const std::vector<float> after = mix(1100);
  EXPECT_LT(after[2 * 1050], soft * 0.9f);
  const std::vector<float> later =
      mix(static_cast<size_t>(VoiceMixer::kRelease * VoiceMixer::kRate));
  EXPECT_NEAR(later.back(), soft, 1e-5f);
}

TEST_F(VoiceMixerTest, AClipAtAnotherRateIsResampled) {
  writeWav(tmp.file("sound/half.wav"), std::vector<int16_t>(1000, 8000), VoiceMixer::kRate / 2, 1);
  const scene::VoiceId v = mixer.start(mixer.prepare("sound/half.wav", false), 1, false);
  mix(1900);
  EXPECT_TRUE(mixer.isPlaying(v)) << "a 22,050 Hz clip lasts twice its frames";
  mix(200);
  EXPECT_FALSE(mixer.isPlaying(v));
}

TEST_F(VoiceMixerTest, ALoopStartsAgainWithoutAGapAndMutedItMovesOnUnheard) {
  writeWav(tmp.file("sound/loop.wav"), ramp(300), VoiceMixer::kRate, 1);
  const scene::VoiceId v = mixer.start(mixer.prepare("sound/loop.wav", true), 1, false);
  const std::vector<float> first = mix(1000);
  for (size_t i = 0; i < 1000; ++i)
    ASSERT_NEAR(first[2 * i], static_cast<float>(i % 300 + 1) * kUnit, 1e-6f) << i;
  mixer.setMuted(v, true);
  for (float s : mix(100)) ASSERT_EQ(s, 0.0f);
  EXPECT_TRUE(mixer.isPlaying(v));
  mixer.setMuted(v, false);
  const std::vector<float> after = mix(1);
  EXPECT_NEAR(after[0], static_cast<float>(1100 % 300 + 1) * kUnit, 1e-6f);
  EXPECT_NE(mixer.stop(v), nullptr);
  EXPECT_FALSE(mixer.isPlaying(v));
  for (float s : mix(10)) ASSERT_EQ(s, 0.0f);
}

// The game's sounds are Ogg Vorbis: a one-shot lasts its frames to the frame, and a loop,
// streamed, comes back to its start after its last frame (a whole number of periods, so the
// loop itself has no seam).
TEST_F(VoiceMixerTest, AnOggVorbisClipKeepsItsLengthAndItsLoopComesBackToItsStart) {
  constexpr size_t kFrames = 4400;  // 44 periods of 441 Hz
  std::vector<float> tone(kFrames);
  for (size_t i = 0; i < kFrames; ++i)
    tone[i] =
        0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * static_cast<double>(i) / 100));
  testsupport::writeOgg(tmp.file("sound/tone.ogg"), tone, VoiceMixer::kRate, 1);

  const scene::VoiceId shot = mixer.start(mixer.prepare("sound/tone.ogg", false), 1, false);
  ASSERT_NE(shot, 0u);
  const std::vector<float> once = mix(kFrames + 200);
  for (size_t i = 0; i < kFrames; ++i) ASSERT_NEAR(once[2 * i], tone[i], 0.02f) << i;
  for (size_t i = kFrames; i < kFrames + 200; ++i) ASSERT_EQ(once[2 * i], 0.0f) << i;
  EXPECT_FALSE(mixer.isPlaying(shot));

  const scene::VoiceId loop = mixer.start(mixer.prepare("sound/tone.ogg", true), 1, false);
  const std::vector<float> looped = mix(2 * kFrames + 500);
  EXPECT_TRUE(mixer.isPlaying(loop));
  for (size_t i = 0; i < kFrames + 500; ++i)
    ASSERT_NEAR(looped[2 * (i + kFrames)], looped[2 * i], 1e-4f) << i;
  for (size_t i = 0; i < kFrames; ++i) ASSERT_NEAR(looped[2 * i], tone[i], 0.02f) << i;
}

TEST_F(VoiceMixerTest, BrokenMissingAndEmptyClipsPlayNothingAndNeverSpin) {
  {
    std::FILE* f = std::fopen(tmp.file("sound/garbled.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("RIFF....WAVEnot a sound at all", f);
    std::fclose(f);
  }
  writeWav(tmp.file("sound/empty.wav"), {}, VoiceMixer::kRate, 1);
  LogCapture log;
  for (const bool loop : {false, false, true}) {
    EXPECT_EQ(mixer.prepare("sound/garbled.wav", loop), nullptr);
    EXPECT_EQ(mixer.prepare("sound/none.wav", loop), nullptr);
    EXPECT_EQ(mixer.prepare("../outside.wav", loop), nullptr);
  }
  // A one-shot that cannot play is reported once, not each time it is asked for.
  EXPECT_EQ(log.count("sound/garbled.wav"), 2u);
  EXPECT_EQ(log.count("sound/none.wav"), 2u);
  // A loop of nothing ends instead of seeking back to its start for ever.
  const scene::VoiceId v = mixer.start(mixer.prepare("sound/empty.wav", true), 1, false);
  for (float s : mix(100)) ASSERT_EQ(s, 0.0f);
  EXPECT_FALSE(mixer.isPlaying(v));
}

TEST_F(VoiceMixerTest, VoicesBeyondTheLimitAreNotStartedAndEndedOnesMakeRoom) {
  writeWav(tmp.file("sound/shot.wav"), ramp(10), VoiceMixer::kRate, 1);
  for (size_t i = 0; i < VoiceMixer::kMaxVoices; ++i)
    ASSERT_NE(mixer.start(mixer.prepare("sound/shot.wav", false), 1, false), 0u);
  EXPECT_EQ(mixer.start(mixer.prepare("sound/shot.wav", false), 1, false), 0u);
  mix(10);
  EXPECT_NE(mixer.start(mixer.prepare("sound/shot.wav", false), 1, false), 0u);
}

TEST_F(VoiceMixerTest, SilencedNothingIsHeard) {
  writeWav(tmp.file("sound/loop.wav"), std::vector<int16_t>(50, 9000), VoiceMixer::kRate, 1);
  mixer.start(mixer.prepare("sound/loop.wav", true), 1, false);
  mixer.silence();
  for (float s : mix(100)) ASSERT_EQ(s, 0.0f);
}

}  // namespace
