#pragma once

#include <string>

#include "scene/Host.h"

// The desktop stand-in for the phone's host activity: for now it only logs what the game asks.
class DesktopHost final : public scene::HostActivity {
 public:
  void onEvent(const std::string& name, const std::string& arg) override;
};
