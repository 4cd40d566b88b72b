#pragma once

#include <string>

// Web pages the desktop opens for the game's requests. All empty by default: the request is
// then only logged.
struct DesktopLinks {
  std::string moreGames;  // "MoreGame"
  std::string faceBook;   // "FaceBook"
  std::string feedBack;   // "FeedBack"
  std::string store;      // "OpenGooglePlay": the app's store identifier is appended to it
};
