#pragma once

#include <string>
#include <vector>

#include "scene/core/Component.h"
#include "scene/core/Object.h"
#include "scene/core/Params.h"
#include "windows/WindowsBase.h"

class GameButton;
class UHttp;
class Popup;

// One row of a prompt: which row template, which of its pictures, and the name a button
// reports.
struct poppara {
  int type = -1;  // 0 title, 1 message, 2 middle button, 3 bottom button, 4 app icon
  int title_id = 0;
  std::string ButtonName;
  std::string imageurl;  // not read
};

// Title row: one picture from its list.
class wintop : public scene::Component {
 public:
  int height = 42;
  std::vector<std::string> title;  // picture templates
  virtual void init(const scene::ParamsPtr& para);
  void Dispose();

 protected:
  // Makes picture `id` of `list` as a child, at (1.1, -down) from the row.
  void AddPicture(const std::vector<std::string>& list, int id, float down);
};

// Message row: one picture from its message list.
class wintopMess : public wintop {
 public:
  std::vector<std::string> message;
  wintopMess() { height = 40; }
  void init(const scene::ParamsPtr& para) override;
};

// A button row: a face picture over the row's button; a release reports ButtonName to the
// pop-up.
class wincenterbutton : public wintop {
 public:
  scene::Ref<Popup> Popup_Root;
  scene::Ref<GameButton> ButtonBG;
  std::string ButtonName;
  wincenterbutton() { height = 35; }
  void init(const scene::ParamsPtr& para) override;
  void ButtonHandle();
  void Dispose();
};

// The bottom button row: as the middle ones, a little taller.
class winButtomButton : public wincenterbutton {
 public:
  winButtomButton() { height = 40; }
};

// The recommended app's icon, read through the loader (the page has cached it already).
class winImageload : public scene::Component {
 public:
  static inline const std::string LAYER = "testwin";
  int height = 80;
  scene::Ref<Popup> Popup_Root;
  std::string UHttp_link;
  scene::Ref<UHttp> Http;
  scene::Ref<scene::Node> Images;
  void init(const scene::ParamsPtr& para);
  void loadCompletedHandle();
  void loadErrorHandle();
  void Dispose();
};

// A prompt window built from a list of rows; a button press closes it and reports the
// button's name to the owner page.
class Popup : public WindowsBase {
 public:
  std::string wintop_link;
  std::string wintopMess_link;
  std::string wincenterbutton_link;
  std::string winButtomButton_link;
  std::string winImageload_link;
  int window_width = 220;
  int window_height = 0;
  float init_x = 0;
  float init_y = 0;  // design units of the rows built so far
  std::vector<scene::Ref<scene::Node>> ObjAry;

  Popup() {
    IOType = 1;
    HideType = 1;
    easeEffect = 1;
  }

  void init(const std::vector<poppara>& popAry);
  void DoButtonHandle(const std::string& Name);
  void WindowsOut(const std::string& Type) override;
  void Dispose() override;

 private:
  const std::string* LinkOf(int type) const;
};
