#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/HandlerNames.h"
#include "platform/PhoneInterface.h"
#include "scene/core/Component.h"
#include "scene/core/Handlers.h"
#include "scene/core/Params.h"
#include "scene/sound/Audio.h"

namespace testsupport {

// Everything a scene's stand-ins saw reach the outside world, in the order it happened. When
// told to count a clip, each entry also keeps how many times that clip had played by then, so a
// test sees whether a button's sound came before what the button did.
class Journal {
 public:
  std::vector<std::string> entries;

  void countPlays(std::shared_ptr<scene::RecordingAudio> audio, std::string clip) {
    audio_ = std::move(audio);
    clip_ = std::move(clip);
  }
  void add(std::string what) {
    entries.push_back(std::move(what));
    plays_.push_back(plays());
  }
  void clear() {
    entries.clear();
    plays_.clear();
  }
  size_t count(const std::string& what) const {
    size_t n = 0;
    for (const auto& e : entries) n += e == what ? 1u : 0u;
    return n;
  }
  // Position of the first entry, or -1.
  int at(const std::string& what) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == what) return static_cast<int>(i);
    return -1;
  }
  // Plays of the counted clip so far.
  size_t plays() const {
    size_t n = 0;
    if (audio_)
      for (const auto& p : audio_->plays) n += p.clip == clip_ ? 1u : 0u;
    return n;
  }
  // Plays of the counted clip when the first `what` was made; nullopt when none was.
  std::optional<size_t> playsAt(const std::string& what) const {
    const int i = at(what);
    if (i < 0) return std::nullopt;
    return plays_[static_cast<size_t>(i)];
  }
  // Plays of the counted clip when the last entry was made.
  size_t playsAtLast() const { return plays_.empty() ? 0 : plays_.back(); }

 private:
  std::shared_ptr<scene::RecordingAudio> audio_;
  std::string clip_;
  std::vector<size_t> plays_;  // one per entry
};

// The journal the stand-ins below write to; a scene points it at its own while it lives.
inline Journal* journal = nullptr;
inline void note(std::string what) {
  if (journal) journal->add(std::move(what));
}

// A prompt request as the page base takes it: "<name> false" when the table says
// {"value": false}, else "<name> ?".
inline void notePrompt(std::string_view name, const scene::ParamsPtr& p) {
  note(std::string(name) + (p && !p->getBool("value", true) ? " false" : " ?"));
}

// The sound device, journalled: "play <clip>" (with " muted" for a silent one) and
// "mute <clip> on|off" for a playing voice.
class JournalAudio final : public scene::NullAudio {
 public:
  scene::VoiceId play(const std::string& clip, float volume, bool loop, bool muted) override {
    note("play " + clip + (muted ? " muted" : ""));
    const scene::VoiceId v = NullAudio::play(clip, volume, loop, muted);
    clips_[v] = clip;
    return v;
  }
  void setMuted(scene::VoiceId voice, bool muted) override {
    note("mute " + clips_[voice] + (muted ? " on" : " off"));
    NullAudio::setMuted(voice, muted);
  }

 private:
  std::map<scene::VoiceId, std::string> clips_;
};

// The two prompt handlers a page offers, journalled, for a node that has no real page base.
class PromptProbe : public scene::Component {
 public:
  void showTuijianApp(const scene::ParamsPtr& p) { notePrompt(pagecall::showTuijianApp, p); }
  void ShowPopUpRate(const scene::ParamsPtr& p) { notePrompt(pagecall::ShowPopUpRate, p); }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(
        nullptr, {scene::handler<&PromptProbe::showTuijianApp>(pagecall::showTuijianApp),
                  scene::handler<&PromptProbe::ShowPopUpRate>(pagecall::ShowPopUpRate)});
    return &t;
  }
};

// The promotion icon: "ShowFlowAds x,y" (design units) and "HideFlowAds".
class FlowAdsProbe : public scene::Component {
 public:
  void ShowFlowAds(const scene::ParamsPtr& p) {
    note("ShowFlowAds " + std::to_string(p ? p->getInt("x") : -1) + "," +
         std::to_string(p ? p->getInt("y") : -1));
  }
  void HideFlowAds() { note("HideFlowAds"); }
  const scene::HandlerTable* handlers() const override {
    static const scene::HandlerTable t(
        nullptr, {scene::handler<&FlowAdsProbe::ShowFlowAds>(pagecall::ShowFlowAds),
                  scene::handler<&FlowAdsProbe::HideFlowAds>(pagecall::HideFlowAds)});
    return &t;
  }
};

// The phone bridge: every request for a platform page, by its name (a store page with its id).
class BridgeProbe : public PhoneInterface {
 public:
  void ShowLeaderBoard() override { note("ShowLeaderBoard"); }
  void ShowMoreGame() override { note("ShowMoreGame"); }
  void ShowFaceBook() override { note("ShowFaceBook"); }
  void ShowFeedBack() override { note("ShowFeedBack"); }
  void ShowInterstitial() override { note("ShowInterstitial"); }
  void OpenRatePage() override { note("OpenRatePage"); }
  void OpenGooglePlay(const std::string& id) override { note("OpenGooglePlay " + id); }
  void OpenAppleAppPage(const std::string& id) override { note("OpenAppleAppPage " + id); }
};

}  // namespace testsupport
