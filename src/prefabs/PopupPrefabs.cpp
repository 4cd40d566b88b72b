#include "prefabs/PopupPrefabs.h"

#include <string>
#include <vector>

#include "display/GameButton.h"
#include "platform/Popup.h"
#include "platform/UHttp.h"
#include "prefabs/TextPrefabs.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/Drawable.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "shell/PageInterface.h"

namespace prefabs {

namespace {

const std::string kRowTop = "PopupTop_link";
const std::string kRowMess = "PopupMess_link";
const std::string kRowCenter = "PopupCenterButton_link";
const std::string kRowBottom = "PopupBottomButton_link";
const std::string kRowImage = "PopupImage_link";
const std::string kRowHttp = "PopupHttp_link";

// Picture lists by title_id. The titles have no second picture of their own.
const std::vector<std::string> kTitles = {"art/prompt/title_0.png", "art/prompt/title_0.png",
                                          "art/prompt/title_2.png"};
const std::vector<std::string> kMessages = {"art/prompt/message_0.png", "art/prompt/message_1.png"};
// Love it, Not really, Close, View.
const std::vector<std::string> kButtons = {"art/prompt/button_0.png", "art/prompt/button_1.png",
                                           "art/prompt/button_2.png", "art/prompt/button_3.png"};
const char* const kIconRowArt = "art/prompt/icon_row.png";

constexpr int kShadeOrder = 0;
constexpr float kShadeWidth = 4.8f;  // the design screen, with room for a taller one
constexpr float kShadeHeight = 10.0f;
constexpr int kBackOrder = 10;
constexpr int kFaceOrder = 11;
constexpr float kIconSide = 0.52f;  // the middle slot of the icon row, in engine units

std::string pictureLink(const std::string& art) {
  return "PopupPicture:" + art;
}

// A picture scaled to `tall` engine units, its sides in proportion.
scene::Vec2 fitted(const std::string& art, float tall) {
  const ArtSize s = artSize(art);
  if (!s.found || s.h <= 0) return {tall, tall};
  return {s.w * tall / s.h, tall};
}

void registerPicture(scene::World& world, const std::string& art, float tall) {
  world.registerTemplate(pictureLink(art), [art, tall](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Picture", &p);
    scene::Drawable& d = n->addDrawable();
    d.setTexture(art);
    d.setSize(fitted(art, tall));
    d.setSortingLayer(std::string(kWinLayer));
    d.setOrderInLayer(kFaceOrder);
    return n;
  });
}

std::vector<std::string> links(const std::vector<std::string>& arts) {
  std::vector<std::string> out;
  for (const auto& a : arts) out.push_back(pictureLink(a));
  return out;
}

template <class Row>
scene::Node* buttonRow(scene::World& w, scene::Node& p, const char* name) {
  scene::Node* n = w.createNode(name, &p);
  auto* row = n->addComponent<Row>();
  row->title = links(kButtons);
  const float h = static_cast<float>(row->height) / 100.0f;
  scene::Node* bg = w.createNode("ButtonBG", n);
  bg->setLocalPosition({1.1f, -h / 2.0f, 0});
  bg->addHitArea().size = fitted(kButtons[0], h);
  row->ButtonBG = bg->addComponent<GameButton>();
  return n;
}

}  // namespace

void registerPopupPrefabs(scene::World& world) {
  for (const auto& a : kTitles) registerPicture(world, a, 0.42f);
  for (const auto& a : kMessages) registerPicture(world, a, 0.40f);
  // Middle and bottom buttons share faces; each row scales its own copy.
  for (const auto& a : kButtons) registerPicture(world, a, 0.35f);
  for (const auto& a : kButtons)
    world.registerTemplate(pictureLink(a) + "#bottom", [a](scene::World& w, scene::Node& p) {
      scene::Node* n = w.createNode("Picture", &p);
      scene::Drawable& d = n->addDrawable();
      d.setTexture(a);
      d.setSize(fitted(a, 0.40f));
      d.setSortingLayer(std::string(kWinLayer));
      d.setOrderInLayer(kFaceOrder);
      return n;
    });

  world.registerTemplate(kRowTop, [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("wintop", &p);
    n->addComponent<wintop>()->title = links(kTitles);
    return n;
  });
  world.registerTemplate(kRowMess, [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("wintopMess", &p);
    n->addComponent<wintopMess>()->message = links(kMessages);
    return n;
  });
  world.registerTemplate(kRowCenter, [](scene::World& w, scene::Node& p) {
    return buttonRow<wincenterbutton>(w, p, "wincenterbutton");
  });
  world.registerTemplate(kRowBottom, [](scene::World& w, scene::Node& p) {
    scene::Node* n = buttonRow<winButtomButton>(w, p, "winButtomButton");
    if (auto* row = n->getComponent<winButtomButton>())
      for (auto& t : row->title) t += "#bottom";
    return n;
  });
  world.registerTemplate(kRowHttp, [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("PopupHttp", &p);
    n->addComponent<UHttp>();
    return n;
  });
  world.registerTemplate(kRowImage, [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("winImageload", &p);
    auto* row = n->addComponent<winImageload>();
    row->UHttp_link = kRowHttp;
    const float h = static_cast<float>(row->height) / 100.0f;
    scene::Node* back = w.createNode("IconRow", n);
    back->setLocalPosition({1.1f, -h / 2.0f, 0});
    scene::Drawable& bd = back->addDrawable();
    bd.setTexture(kIconRowArt);
    bd.setSize(fitted(kIconRowArt, h));
    bd.setSortingLayer(std::string(kWinLayer));
    bd.setOrderInLayer(kBackOrder);
    scene::Node* img = w.createNode("Images", n);
    img->setLocalPosition({1.1f, -h / 2.0f, 0});
    scene::Drawable& d = img->addDrawable();
    d.setSize({kIconSide, kIconSide});
    d.setColor({1, 1, 1, 0});  // empty until the icon is in
    d.setSortingLayer(std::string(kWinLayer));
    row->Images = img;
    return n;
  });
  world.registerTemplate(std::string(kPopUpLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Popup", &p);
    auto* pop = n->addComponent<Popup>();
    // A shade over the page, so the prompt reads as the one thing to answer.
    scene::Node* shade = w.createNode("Shade", n);
    scene::Drawable& d = shade->addDrawable();
    d.setSize({kShadeWidth, kShadeHeight});
    d.setColor({0.02f, 0.0f, 0.06f, 0.62f});
    d.setSortingLayer(std::string(kWinLayer));
    d.setOrderInLayer(kShadeOrder);
    pop->wintop_link = kRowTop;
    pop->wintopMess_link = kRowMess;
    pop->wincenterbutton_link = kRowCenter;
    pop->winButtomButton_link = kRowBottom;
    pop->winImageload_link = kRowImage;
    return n;
  });
  world.registerTemplate(std::string(kPromptHttpLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("PromptHttp", &p);
    n->addComponent<UHttp>();
    return n;
  });
}

void linkPrompts(PageInterface& page) {
  page.PopUp_link = std::string(kPopUpLink);
  if (page.UHttp_link.empty()) page.UHttp_link = std::string(kPromptHttpLink);
}

}  // namespace prefabs
