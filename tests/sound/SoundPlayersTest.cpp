#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "prefabs/SoundPrefabs.h"
#include "scene/host/TestDriver.h"
#include "scene/sound/Audio.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"

using scene::Node;

namespace {

class SoundPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = std::make_shared<scene::RecordingAudio>();
    // Set before the step below starts the music, so that first play reaches the recorder.
    scene::setAudioBackend(rec);
    prefabs::registerSoundPrefabs(hw.world());
    Node* control = hw.world().createNode("GameControl");
    sound = hw.world().instantiate(prefabs::kSoundLink, control)->getComponent<SoundManage>();
    music = hw.world().instantiate(prefabs::kMusicLink, control)->getComponent<MusicManage>();
    hw.step();  // components start; the music begins
  }
  void TearDown() override { scene::setAudioBackend(nullptr); }

  size_t playsOf(const std::string& clip) const {
    size_t n = 0;
    for (const auto& p : rec->plays) n += p.clip == clip ? 1u : 0u;
    return n;
  }

  std::shared_ptr<scene::RecordingAudio> rec;
  scene::HeadlessWorld hw;
  // Both players belong to nodes of hw, so these pointers hold only while the world lives.
  SoundManage* sound = nullptr;
  MusicManage* music = nullptr;
};

const std::string kDrop = prefabs::effectClip(2);
const std::string kDestr = prefabs::effectClip(6);

TEST_F(SoundPlayers, EveryEffectNumberPlaysItsClipOnceAtItsVolume) {
  ASSERT_EQ(rec->plays.size(), 1u);  // the music
  EXPECT_EQ(rec->plays[0].clip, prefabs::musicClip());
  EXPECT_TRUE(rec->plays[0].loop);
  for (int id = 1; id <= 9; ++id) sound->PlaySound(id, 0.5f, 0);
  sound->PlaySound(10, 1, 0);
  sound->PlaySound(0, 1, 0);
  ASSERT_EQ(rec->plays.size(), 10u);
  for (int id = 1; id <= 9; ++id) {
    const auto& p = rec->plays[static_cast<size_t>(id)];
    EXPECT_EQ(p.clip, prefabs::effectClip(id));
    EXPECT_FLOAT_EQ(p.volume, 0.5f);
    EXPECT_FALSE(p.loop);
  }
  // Without a repeat window nothing is recorded.
  EXPECT_TRUE(sound->WaitHash->empty());
  EXPECT_FALSE(sound->Runing);
}

TEST_F(SoundPlayers, TwoDropsInOneFrameThenOneAfterTheEntryExpired) {
  sound->PlaySound(2, 1, 0.05f);
  sound->PlaySound(2, 1, 0.05f);
  EXPECT_EQ(playsOf(kDrop), 1u);
  EXPECT_EQ(sound->WaitHash->size(), 1u);
  hw.run(0.1);
  EXPECT_TRUE(sound->WaitHash->empty());
  sound->PlaySound(2, 1, 0.05f);
  EXPECT_EQ(playsOf(kDrop), 2u);
}

TEST_F(SoundPlayers, EntriesArePerEffectNumber) {
  sound->PlaySound(6, 1, 0.15f);
  sound->PlaySound(2, 1, 0.05f);
  EXPECT_EQ(playsOf(kDestr), 1u);
  EXPECT_EQ(playsOf(kDrop), 1u);
  // 0.1 s is past the 0.05 s window of effect 2 but inside the 0.15 s window of effect 6, although
  // 6 was entered first.
  hw.run(0.1);
  // The drop's entry has gone, the wave's has not.
  sound->PlaySound(2, 1, 0.05f);
  sound->PlaySound(6, 1, 0.15f);
  EXPECT_EQ(playsOf(kDrop), 2u);
  EXPECT_EQ(playsOf(kDestr), 1u);
}

TEST_F(SoundPlayers, OneEntryExpiresPerTickAndBlocksUntilItLeaves) {
  sound->PlaySound(3, 1, 0.01f);
  sound->PlaySound(4, 1, 0.01f);
  sound->PlaySound(5, 1, 0.01f);
  std::vector<size_t> sizes;
  std::vector<float> ticks;
  float last = sound->LastTime;
  // The cap of 40 frames makes a table that never empties fail the comparison below instead of
  // hanging the test.
  for (int f = 0; f < 40 && !sound->WaitHash->empty(); ++f) {
    hw.step(1, 0.05);  // each frame is a tick and every entry is long expired
    // The first tick only records the clock.
    if (sound->LastTime != last && last != 0) sizes.push_back(sound->WaitHash->size());
    last = sound->LastTime;
  }
  // Entered together and all expired, the three entries still leave one per tick, hence 2, 1, 0
  // and not a single 0.
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 0}));
  hw.step(1, 0.05);
  EXPECT_FALSE(sound->Runing);  // the empty table removes the handler
}

TEST_F(SoundPlayers, AnEffectWaitingItsTurnStaysBlocked) {
  sound->PlaySound(3, 1, 0.01f);
  sound->PlaySound(4, 1, 0.01f);
  hw.step(1, 0.05);  // first tick only records the clock
  hw.step(1, 0.05);  // effect 3 leaves
  sound->PlaySound(4, 1, 0.01f);
  sound->PlaySound(3, 1, 0.01f);
  EXPECT_EQ(playsOf(prefabs::effectClip(4)), 1u);
  EXPECT_EQ(playsOf(prefabs::effectClip(3)), 2u);
}

TEST_F(SoundPlayers, PauseEmptiesTheTableSoEveryEffectPlaysAgainAtOnce) {
  sound->PlaySound(2, 1, 10);
  sound->PlaySound(6, 1, 10);
  // The windows are 10 s and no frame runs in this test, so only Pause can have emptied the table.
  sound->Pause();
  EXPECT_TRUE(sound->WaitHash->empty());
  EXPECT_FALSE(sound->Runing);
  sound->PlaySound(2, 1, 10);
  sound->PlaySound(6, 1, 10);
  EXPECT_EQ(playsOf(kDrop), 2u);
  EXPECT_EQ(playsOf(kDestr), 2u);
}

TEST_F(SoundPlayers, MutedEffectsPlaySilentlyAndAreStillRateLimited) {
  sound->Mute();
  sound->PlaySound(2, 1, 0.05f);
  sound->PlaySound(2, 1, 0.05f);
  ASSERT_EQ(playsOf(kDrop), 1u);
  EXPECT_TRUE(rec->plays.back().muted);
  EXPECT_EQ(sound->WaitHash->count(2), 1u);
  sound->UnMute();
  // Lets the entry expire; otherwise the next call would be dropped and the last play would still
  // be the muted one.
  hw.run(0.1);
  sound->PlaySound(2, 1, 0.05f);
  EXPECT_FALSE(rec->plays.back().muted);
}

TEST_F(SoundPlayers, MusicPausesAndResumesFromItsClip) {
  const scene::VoiceId first = rec->plays[0].voice;
  music->Mute();
  ASSERT_FALSE(rec->muteChanges.empty());
  EXPECT_TRUE(rec->muteChanges.back().muted);
  music->Pause();
  EXPECT_EQ(rec->stops.back(), first);
  EXPECT_FALSE(hw.world().findDeep("Music")->getComponent<scene::AudioSource>()->isPlaying());
  music->Resume();
  ASSERT_EQ(rec->plays.size(), 2u);
  EXPECT_EQ(rec->plays[1].clip, prefabs::musicClip());
  EXPECT_TRUE(rec->plays[1].muted);  // muted music goes on silently
}

}  // namespace
