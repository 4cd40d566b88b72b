#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/sound/Audio.h"
#include "support/LogCapture.h"

namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = std::make_shared<scene::RecordingAudio>();
    scene::setAudioBackend(rec);
    node = world.createNode("Music");
    source = node->addComponent<scene::AudioSource>();
    source->clip = "sound/music.wav";
    source->loop = true;
    source->volume = 0.5f;
  }
  void TearDown() override { scene::setAudioBackend(nullptr); }

  scene::World world;
  std::shared_ptr<scene::RecordingAudio> rec;
  scene::Node* node = nullptr;
  scene::AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, OneShotsOverlapAndKeepTheirVolume) {
  source->playOneShot("sound/effect_1.wav", 1.0f);
  source->playOneShot("sound/effect_2.wav", 0.25f);
  ASSERT_EQ(rec->plays.size(), 2u);
  EXPECT_EQ(rec->plays[0].clip, "sound/effect_1.wav");
  EXPECT_FLOAT_EQ(rec->plays[0].volume, 1.0f);
  EXPECT_EQ(rec->plays[1].clip, "sound/effect_2.wav");
  EXPECT_FLOAT_EQ(rec->plays[1].volume, 0.25f);
  EXPECT_FALSE(rec->plays[0].loop);
  // Neither stopped the other, nor the source's own clip.
  EXPECT_TRUE(rec->stops.empty());
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OwnClipLoopsUntilStopped) {
  source->play();
  ASSERT_EQ(rec->plays.size(), 1u);
  EXPECT_EQ(rec->plays[0].clip, "sound/music.wav");
  EXPECT_TRUE(rec->plays[0].loop);
  EXPECT_FLOAT_EQ(rec->plays[0].volume, 0.5f);
  EXPECT_TRUE(source->isPlaying());
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(rec->stops, (std::vector<scene::VoiceId>{rec->plays[0].voice}));
}

TEST_F(AudioSourceTest, MutedSourceKeepsPlayingSilently) {
  source->play();
  source->setMute(true);
  EXPECT_TRUE(source->isPlaying());
  ASSERT_EQ(rec->muteChanges.size(), 1u);
  EXPECT_EQ(rec->muteChanges[0].voice, rec->plays[0].voice);
  EXPECT_TRUE(rec->muteChanges[0].muted);
  // Plays while muted are still started, silently.
  source->playOneShot("sound/effect_1.wav");
  ASSERT_EQ(rec->plays.size(), 2u);
  EXPECT_TRUE(rec->plays[1].muted);
  source->setMute(false);
  source->playOneShot("sound/effect_1.wav");
  EXPECT_FALSE(rec->plays.back().muted);
  EXPECT_FALSE(rec->muteChanges.back().muted);
}

TEST_F(AudioSourceTest, PlayOnStartAndStopOnDestroy) {
  source->playOnStart = true;
  world.runFrame(0);
  ASSERT_EQ(rec->plays.size(), 1u);
  node->destroy();
  world.runFrame(0.1);
  EXPECT_EQ(rec->stops.size(), 1u);
}

// A fake sound device is refused, not opened: it has been seen to spin a core.
TEST(MixerAudio, DummyDriverIsNeverOpened) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  EXPECT_EQ(scene::openMixerAudio(), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

// The device opens after the first frame: the music asked for before it starts on it then.
TEST(DeferredAudio, LoopsAskedForBeforeTheDeviceStartOnItWithTheirMute) {
  scene::DeferredAudio deferred;
  const scene::VoiceId music = deferred.play("sound/music.wav", 0.5f, true, false);
  const scene::VoiceId shot = deferred.play("sound/effect_1.wav", 1, false, false);
  const scene::VoiceId stopped = deferred.play("sound/effect_2.wav", 1, true, false);
  deferred.stop(stopped);
  deferred.setMuted(music, true);
  EXPECT_TRUE(deferred.isPlaying(music));
  EXPECT_FALSE(deferred.isPlaying(shot));
  EXPECT_FALSE(deferred.isPlaying(stopped));

  auto device = std::make_unique<scene::RecordingAudio>();
  scene::RecordingAudio& rec = *device;
  deferred.attach(std::move(device));
  ASSERT_EQ(rec.plays.size(), 1u);
  EXPECT_EQ(rec.plays[0].clip, "sound/music.wav");
  EXPECT_FLOAT_EQ(rec.plays[0].volume, 0.5f);
  EXPECT_TRUE(rec.plays[0].loop);
  EXPECT_TRUE(rec.plays[0].muted);
  EXPECT_TRUE(deferred.isPlaying(music));

  // The same voice now reaches the device's.
  deferred.setMuted(music, false);
  ASSERT_EQ(rec.muteChanges.size(), 1u);
  EXPECT_EQ(rec.muteChanges[0].voice, rec.plays[0].voice);
  EXPECT_FALSE(rec.muteChanges[0].muted);
  deferred.stop(music);
  EXPECT_EQ(rec.stops, std::vector<scene::VoiceId>{rec.plays[0].voice});
  EXPECT_FALSE(deferred.isPlaying(music));

  const scene::VoiceId later = deferred.play("sound/effect_3.wav", 0.25f, false, true);
  ASSERT_EQ(rec.plays.size(), 2u);
  EXPECT_EQ(rec.plays[1].clip, "sound/effect_3.wav");
  EXPECT_TRUE(rec.plays[1].muted);
  EXPECT_NE(later, 0u);
}

TEST(DeferredAudio, WithoutADeviceLoopsPlaySilentlyUntilStopped) {
  scene::DeferredAudio deferred;
  const scene::VoiceId music = deferred.play("sound/music.wav", 1, true, false);
  deferred.attach(nullptr);
  EXPECT_TRUE(deferred.attached());
  EXPECT_TRUE(deferred.isPlaying(music));
  const scene::VoiceId again = deferred.play("sound/music.wav", 1, true, false);
  EXPECT_TRUE(deferred.isPlaying(again));
  deferred.stop(music);
  deferred.stop(again);
  EXPECT_FALSE(deferred.isPlaying(music));
  EXPECT_FALSE(deferred.isPlaying(again));
  EXPECT_FALSE(deferred.isPlaying(deferred.play("sound/effect_1.wav", 1, false, false)));
}

}  // namespace

namespace {
// A device whose closing takes as long as the test says.
class SlowClosingAudio final : public scene::RecordingAudio {
 public:
  explicit SlowClosingAudio(std::future<void> release, std::atomic<int>& closes)
      : release_(std::move(release)), closes_(closes) {}
  void closeDevice() override {
    release_.wait();
    ++closes_;
  }

 private:
  std::future<void> release_;
  std::atomic<int>& closes_;
};
}  // namespace

// Quitting closes the device on a thread of its own while the game saves; nothing reaches the
// device once that has begun, and the process can tell whether it has ended.
TEST(DeferredAudio, ClosingInTheBackgroundSilencesAtOnceAndEndsOnItsOwnThread) {
  std::promise<void> release;
  std::atomic<int> closes{0};
  auto device = std::make_unique<SlowClosingAudio>(release.get_future(), closes);
  SlowClosingAudio& dev = *device;
  scene::DeferredAudio deferred;
  deferred.attach(std::move(device));
  const scene::VoiceId music = deferred.play("sound/music.wav", 1, true, false);
  ASSERT_EQ(dev.plays.size(), 1u);

  deferred.closeInBackground();
  EXPECT_TRUE(scene::audioClosing());
  EXPECT_FALSE(deferred.isPlaying(music));
  deferred.play("sound/effect_1.wav", 1, false, false);
  deferred.play("sound/music.wav", 1, true, false);
  deferred.setMuted(music, true);
  deferred.stop(music);
  EXPECT_EQ(dev.plays.size(), 1u);
  EXPECT_TRUE(dev.muteChanges.empty());
  EXPECT_TRUE(dev.stops.empty());

  release.set_value();
  for (int i = 0; i < 500 && scene::audioClosing(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(scene::audioClosing());
  EXPECT_EQ(closes.load(), 1);
  // Closing again, with nothing left to close, does nothing.
  deferred.closeInBackground();
  EXPECT_FALSE(scene::audioClosing());
  EXPECT_EQ(closes.load(), 1);
}
