#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "scene/Audio.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "support/LogCapture.h"

namespace {

// Each test begins with a source set to loop its clip at half volume but not yet playing. The
// fixture shares ownership of rec with the backend slot, so the tests can read what was recorded.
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
  // isPlaying speaks for the source's own clip only, so running one-shots do not count.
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
  // The stop must name the very voice that the play was given.
  EXPECT_EQ(rec->stops, (std::vector<scene::VoiceId>{rec->plays[0].voice}));
}

TEST_F(AudioSourceTest, MutedSourceKeepsPlayingSilently) {
  source->play();
  source->setMute(true);
  EXPECT_TRUE(source->isPlaying());
  // Muting is a change to the running voice, not a stop and a new start, so the music keeps its
  // place.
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
  // Set before the first frame, because that is when the source acts on it.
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
  // Copied because setenv may invalidate the pointer from getenv. Afterwards old serves only to
  // tell an unset variable from an empty one, so that the environment is restored exactly.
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

}  // namespace
