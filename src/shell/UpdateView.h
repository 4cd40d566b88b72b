#pragma once

#include <string>

#include "display/BaseSprite.h"
#include "scene/core/Events.h"
#include "scene/core/Object.h"

class GameControl;
class Loading;
class UHttp;

// Downloads the newer level list into the cache while a spinner turns, then tells the
// controller how it went. A child of the controller, so it outlives page switches. The list is
// not applied here: the level page reads the cached copy when it first sets up the catalogue.
class UpdateView : public BaseSprite {
 public:
  scene::Ref<GameControl> Control;
  std::string Loading_Link;
  scene::Ref<Loading> Loading_Obj;
  std::string UHttp_link;
  scene::Ref<UHttp> Http;

  // Shows the spinner and starts the download. Set Control first.
  void init();
  void loadCompletedHandle(const scene::EventArgs& event);
  void loadErrorHandle();
  // The spinner goes; the download carries on.
  void HideLoading();
  // Stops listening, disposes the loader and destroys the view.
  void Dispose();

  static inline const std::string NETWORK_ERROR_TITLE = "Network Error";
  static inline const std::string NETWORK_ERROR_TEXT =
      "Please open the network to Update More game levels!";
  // An answer arrived whole but is no level list: no lost connection to blame.
  static inline const std::string BAD_LIST_TITLE = "Update Error";
  static inline const std::string BAD_LIST_TEXT =
      "The level server's answer was not a level list this game can use. Your levels are as "
      "they were; the game tries again at its next start.";

 private:
  void showSpinner();
  UHttp* makeLoader();
  void stopListening();
  // The one outcome; later ones are ignored.
  void report(int success);

  scene::ListenerToken completeToken_ = 0;
  scene::ListenerToken errorToken_ = 0;
  bool started_ = false;
  bool reported_ = false;
};
