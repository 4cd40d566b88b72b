#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scene/sound/Audio.h"
#include "scene/storage/Files.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/ServiceTestSupport.h"
#include "support/WavFile.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::onPath;
using testsupport::within;

// A private sound server with a null sink, reached through PULSE_SERVER, and a sound folder with
// a quarter-second clip.
class PulseAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("pulseaudio")) GTEST_SKIP() << "pulseaudio is not installed";
    socket = tmp.file("pulse.sock");
    server = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{
            "/usr/bin/env", "HOME=" + tmp.path(), "XDG_RUNTIME_DIR=" + tmp.path(), "pulseaudio",
            "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr", "-L",
            "module-null-sink sink_name=nullsink", "-L",
            "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"},
        tmp.file("pulse.log"));
    ASSERT_TRUE(within(std::chrono::seconds(10),
                       [&] { return std::filesystem::exists(socket) || !server->running(); }));
    ASSERT_TRUE(server->running()) << server->output();
    env = std::make_unique<services_test::ScopedEnv>("PULSE_SERVER", ("unix:" + socket).c_str());
    saved = scene::resourceRoot();
    std::filesystem::create_directories(tmp.file("sound"));
    std::vector<int16_t> tone(44100 / 4);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 50) % 2 ? 8000 : -8000;
    testsupport::writeWav(tmp.file("sound/blip.wav"), tone, 44100, 1);
    scene::setResourceRoot(tmp.path());
  }
  void TearDown() override {
    if (server) scene::setResourceRoot(saved);
  }

  services_test::TempDir tmp;
  std::string socket;
  std::unique_ptr<testsupport::ChildProcess> server;
  std::unique_ptr<services_test::ScopedEnv> env;
  std::string saved;
};

// The server pulls the mix: a one-shot ends after its length, and only because it was played.
TEST_F(PulseAudioTest, OneShotPlaysToItsEndAndLoopsUntilStopped) {
  std::string why;
  auto audio = scene::openPulseAudio(&why);
  ASSERT_NE(audio, nullptr) << why;
  const auto started = Clock::now();
  const scene::VoiceId shot = audio->play("sound/blip.wav", 1, false, false);
  const scene::VoiceId loop = audio->play("sound/blip.wav", 0.5f, true, true);
  ASSERT_NE(shot, 0u);
  ASSERT_NE(loop, 0u);
  EXPECT_TRUE(audio->isPlaying(shot));
  ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return !audio->isPlaying(shot); }));
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(200));
  EXPECT_TRUE(audio->isPlaying(loop));
  audio->setMuted(loop, false);
  audio->stop(loop);
  EXPECT_FALSE(audio->isPlaying(loop));

  audio->closeDevice();
  EXPECT_EQ(audio->play("sound/blip.wav", 1, true, false), 0u);
  EXPECT_FALSE(audio->isPlaying(loop));
}

// A server that goes away mid-game: said once, nothing more is started, nothing breaks.
TEST_F(PulseAudioTest, ALostServerIsSaidOnceAndTheGamePlaysOnSilently) {
  auto audio = scene::openPulseAudio();
  ASSERT_NE(audio, nullptr);
  const scene::VoiceId music = audio->play("sound/blip.wav", 1, true, false);
  ASSERT_NE(music, 0u);
  server->stop();
  LogCapture log;
  ASSERT_TRUE(within(std::chrono::seconds(5),
                     [&] { return audio->play("sound/blip.wav", 1, false, false) == 0; }));
  EXPECT_EQ(audio->play("sound/blip.wav", 1, false, false), 0u);
  EXPECT_EQ(log.count("sound server went away"), 1u);
  audio->stop(music);
  audio->closeDevice();
}

TEST(PulseAudio, NoServerToReachIsAnAnswerNotAWait) {
  services_test::TempDir tmp;
  services_test::ScopedEnv nowhere("PULSE_SERVER", ("unix:" + tmp.file("none.sock")).c_str());
  std::string why;
  EXPECT_EQ(scene::openPulseAudio(&why), nullptr);
  EXPECT_FALSE(why.empty());
}

}  // namespace
