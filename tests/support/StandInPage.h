#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/core/Params.h"
#include "scene/sound/Audio.h"
#include "shell/GameControl.h"
#include "shell/PageInterface.h"
#include "support/Journal.h"

namespace testsupport {

// Stands in for a page a test does not build. It takes the controller's OnInit once, as a real
// page does, and records each arrival: "OnInit <index>" in the journal, and in the list a
// Record points it at, with the table and the sounds played by then.
class StandInPage : public PageInterface {
 public:
  struct Arrival {
    int index;
    scene::ParamsPtr table;
    size_t soundsBefore;  // plays on the recorded device when the page arrived
  };

  // Points the stand-ins at a test's list (and sound device) while it lives; counts disposals
  // from zero.
  class Record {
   public:
    explicit Record(std::vector<Arrival>& list,
                    std::shared_ptr<scene::RecordingAudio> audio = nullptr) {
      arrivals_ = &list;
      audio_ = std::move(audio);
      disposed_ = 0;
    }
    ~Record() {
      arrivals_ = nullptr;
      audio_.reset();
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
  };

  // Stand-ins disposed since the last Record began.
  static int disposed() { return disposed_; }

  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override {
    if (init) return;
    init = true;
    PageInterface::OnInit(game, index);
    note("OnInit " + std::to_string(index));
    if (arrivals_) arrivals_->push_back({index, table, audio_ ? audio_->plays.size() : 0});
  }
  void Dispose() override {
    ++disposed_;
    PageInterface::Dispose();
  }

 private:
  static inline std::vector<Arrival>* arrivals_ = nullptr;
  static inline std::shared_ptr<scene::RecordingAudio> audio_;
  static inline int disposed_ = 0;
};

}  // namespace testsupport
