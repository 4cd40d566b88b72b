// The game's own sounds through our mixer while a player makes move after move, cascades and
// bombs included, every effect at full volume: the stream the sound device gets never reaches
// full scale, so nothing is clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/BoardScene.h"
#include "board/MainPage.h"
#include "scene/core/Camera.h"
#include "scene/sound/Audio.h"
#include "scene/sound/VoiceMixer.h"

namespace {

using mainpage_test::BoardScene;

// Our mixer as the sound device, pulled one frame's worth of samples at a time.
class MixingAudio final : public scene::AudioBackend {
 public:
  scene::VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override {
    ++plays;
    return mixer.start(mixer.prepare(clip, loop), volume, muted);
  }
  void stop(scene::VoiceId voice) override { mixer.stop(voice); }
  void setMuted(scene::VoiceId voice, bool muted) override { mixer.setMuted(voice, muted); }
  bool isPlaying(scene::VoiceId voice) const override { return mixer.isPlaying(voice); }

  void pull(size_t frames) {
    buffer.resize(frames * 2);
    mixer.mix(buffer.data(), frames);
    for (float s : buffer) {
      peak = std::max(peak, std::fabs(s));
      if (std::fabs(s) >= 0.999f) ++atFullScale;
    }
  }

  scene::VoiceMixer mixer;
  std::vector<float> buffer;
  float peak = 0;
  size_t atFullScale = 0;
  int plays = 0;
};

class CascadeLoudness : public BoardScene {};

TEST_F(CascadeLoudness, MoveAfterMoveNeverReachesFullScale) {
  auto device = std::make_shared<MixingAudio>();
  scene::setAudioBackend(device);
  readCatalogue();
  // Five bombs close together, which one swap sets off one after another, on bricks that take
  // a long while to clear.
  useLevelFile(1, "bombs",
               mainpage_test::levelXml(std::string(64, '2'),
                                       "12341234"
                                       "34123412"
                                       "12BB1234"
                                       "34BB3412"
                                       "1234B234"
                                       "34123412"
                                       "12341234"
                                       "34123412"));
  MainPage* page = openLevel(1);
  ASSERT_NE(page, nullptr);
  const size_t perFrame = scene::VoiceMixer::kRate / 60;
  const scene::Node* camera = &hw.world().mainCamera()->node();
  const float rest = camera->position().y;
  float shake = 0;
  auto frame = [&] {
    hw.step(1, kFrame);
    device->pull(perFrame);
    shake = std::max(shake, std::fabs(camera->position().y - rest) * 100);
  };
  auto settle = [&] {
    for (int f = 0; f < 20 || (!page->board.atRest() && f < 600); ++f) frame();
  };
  const auto p = page->board.getPointFromIndex({3, 3});
  const auto q = page->board.getPointFromIndex({3, 4});
  hw.press({static_cast<float>(p.x), static_cast<float>(p.y)});
  frame();
  hw.drag({static_cast<float>(q.x), static_cast<float>(q.y)});
  frame();
  hw.release({static_cast<float>(q.x), static_cast<float>(q.y)});
  frame();
  settle();
  int moves = 1;
  for (int m = 0; m < 25 && !page->board.m_possible_moves.empty(); ++m) {
    if (page->board.m_level_finished) break;
    dragFirstMove(page->board);
    ++moves;
    settle();
  }
  for (int f = 0; f < 120; ++f) frame();
  scene::setAudioBackend(nullptr);
  std::printf("%d moves, %d sounds, peak %.3f, %zu samples at full scale; largest shake %.0f\n",
              moves, device->plays, static_cast<double>(device->peak), device->atFullScale,
              static_cast<double>(shake));
  ASSERT_GT(moves, 5);
  ASSERT_GT(device->plays, moves);
  EXPECT_EQ(device->atFullScale, 0u);
  EXPECT_LT(device->peak, 1.0f);
  // Still a full-bodied sound, not a whisper.
  EXPECT_GT(device->peak, 0.3f);
}

}  // namespace
