#include "prefabs/PopupPrefabs.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "platform/Popup.h"
#include "platform/UHttp.h"
#include "prefabs/Layout.h"
#include "prefabs/WindowPrefabs.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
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

const char* const kPanelTopArt = "art/prompt/panel_top.png";
const char* const kPanelMiddleArt = "art/prompt/panel_middle.png";
const char* const kPanelBottomArt = "art/prompt/panel_bottom.png";

constexpr int kShadeOrder = 0;
constexpr int kPanelOrder = 5;       // over the shade, under the rows
constexpr float kPanelWidth = 3.4f;  // the widest row picture, margins and all
constexpr float kPanelPad = 0.2f;    // above the first row and below the last
constexpr float kPanelCap = 0.4f;    // the caps' own height; the middle strip stretches
constexpr float kNearer = 0.01f;     // engine units towards the camera
constexpr float kShadeWidth = 4.8f;  // the design screen, with room for a taller one
constexpr float kShadeHeight = 10.0f;
constexpr int kBackOrder = 10;
constexpr int kFaceOrder = 11;
constexpr float kIconSide = 0.52f;  // the middle slot of the icon row, in engine units

std::string pictureLink(const std::string& art) {
  return "PopupPicture:" + art;
}

// A row's picture is scaled to the row: `tall` engine units, its sides in proportion.
void registerPicture(scene::World& world, const std::string& link, const std::string& art,
                     float tall) {
  world.registerTemplate(link, [art, tall](scene::World& w, scene::Node& p) {
    return picture(w, p, "Picture", art, {},
                   {.layer = kWinLayer, .order = kFaceOrder, .height = tall});
  });
}

// Where a row centres its pictures: half its height down and 110 right, as far as the pop-up
// moves its rows left.
scene::Vec3 rowMiddle(int height) {
  return offset({110, static_cast<float>(height) / 2});
}

std::vector<std::string> links(const std::vector<std::string>& arts) {
  std::vector<std::string> out;
  for (const auto& a : arts) out.push_back(pictureLink(a));
  return out;
}

// The prompt's panel behind its rows. The rows come from the list the page hands the pop-up, so
// the panel is fitted once they are built: caps at the top and bottom, the middle stretched.
class PopupPanel final : public scene::Component {
 public:
  scene::Ref<Popup> popup;
  scene::Ref<scene::Node> top, middle, bottom;

  void update() override { fit(); }
  void lateUpdate() override { fit(); }
  // Due only while the pop-up's rows are built and the panel does not fit them yet.
  double nextWake() const override {
    const Popup* p = popup.get();
    return p && p->init_y != fitted_ && !p->ObjAry.empty() ? 0 : kNever;
  }

 private:
  float fitted_ = -1;

  void fit() {
    Popup* p = popup.get();
    if (!p || p->init_y == fitted_ || p->ObjAry.empty()) return;
    scene::Node* first = p->ObjAry.front().get();
    scene::Node* t = top.get();
    scene::Node* m = middle.get();
    scene::Node* b = bottom.get();
    if (!first || !t || !m || !b || !t->drawable() || !m->drawable() || !b->drawable()) return;
    fitted_ = p->init_y;
    // Rows hang down from their own position and centre their pictures 1.1 to the right.
    const scene::Vec3 at = first->localPosition();
    const float x = at.x + rowMiddle(0).x;
    const float tall = p->init_y / 100 + 2 * kPanelPad;
    const float cap = std::min(kPanelCap, tall / 2);
    const float upper = at.y + kPanelPad;
    t->drawable()->setSize({kPanelWidth, cap});
    t->setLocalPosition({x, upper - cap / 2, 0});
    m->drawable()->setSize({kPanelWidth, tall - 2 * cap});
    m->setLocalPosition({x, upper - tall / 2, 0});
    b->drawable()->setSize({kPanelWidth, cap});
    b->setLocalPosition({x, upper - tall + cap / 2, 0});
    // What the panel hides cannot be pressed: presses on it stop there.
    for (scene::Node* n : {t, m, b}) {
      if (scene::HitArea* h = n->hitArea()) h->size = n->drawable()->size();
      n->setActive(true);
    }
  }
};

// A button row; `keys` press its button from anywhere in the prompt.
template <class Row>
scene::Node* buttonRow(scene::World& w, scene::Node& p, const char* name, unsigned keys) {
  scene::Node* n = w.createNode(name, &p);
  auto* row = n->addComponent<Row>();
  row->title = links(kButtons);
  const float h = static_cast<float>(row->height) / 100.0f;
  // A hair nearer than the panel behind it, so a press on the button reaches the button.
  scene::Node* bg = holder(w, *n, "ButtonBG", rowMiddle(row->height) + scene::Vec3{0, 0, -kNearer});
  bg->addHitArea().size = drawnSize(kButtons[0], {.height = h});
  row->ButtonBG = bg->addComponent<GameButton>();
  KeyFocus::focusOn(*bg, keys);
  return n;
}

}  // namespace

void registerPopupPrefabs(scene::World& world) {
  for (const auto& a : kTitles) registerPicture(world, pictureLink(a), a, 0.42f);
  for (const auto& a : kMessages) registerPicture(world, pictureLink(a), a, 0.40f);
  // Middle and bottom buttons share faces; each row scales its own copy.
  for (const auto& a : kButtons) registerPicture(world, pictureLink(a), a, 0.35f);
  for (const auto& a : kButtons) registerPicture(world, pictureLink(a) + "#bottom", a, 0.40f);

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
    // The first middle button is the prompt's answer.
    return buttonRow<wincenterbutton>(w, p, "wincenterbutton", kKeyMain);
  });
  world.registerTemplate(kRowBottom, [](scene::World& w, scene::Node& p) {
    // The bottom one closes it; it is the answer too when there is no other.
    scene::Node* n = buttonRow<winButtomButton>(w, p, "winButtomButton", kKeyBack);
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
    picture(w, *n, "IconRow", kIconRowArt, rowMiddle(row->height),
            {.layer = kWinLayer, .order = kBackOrder, .height = h});
    scene::Node* img = plate(w, *n, "Images", rowMiddle(row->height), {kIconSide, kIconSide},
                             {.layer = kWinLayer});
    img->drawable()->setColor({1, 1, 1, 0});  // empty until the icon is in
    row->Images = img;
    return n;
  });
  world.registerTemplate(std::string(kPopUpLink), [](scene::World& w, scene::Node& p) {
    scene::Node* n = w.createNode("Popup", &p);
    KeyScope::on(*n, KeyScope::kPrompt);
    auto* pop = n->addComponent<Popup>();
    // A shade over the page, so the prompt reads as the one thing to answer.
    scene::Node* shade = plate(w, *n, "Shade", {}, {kShadeWidth, kShadeHeight},
                               {.layer = kWinLayer, .order = kShadeOrder});
    shade->drawable()->setColor({0.02f, 0.0f, 0.06f, 0.62f});
    auto* panel = n->addComponent<PopupPanel>();
    panel->popup = pop;
    const PictureStyle face{.layer = kWinLayer, .order = kPanelOrder};
    for (auto [slot, name, art] : {std::tuple{&panel->top, "PanelTop", kPanelTopArt},
                                   std::tuple{&panel->middle, "PanelMiddle", kPanelMiddleArt},
                                   std::tuple{&panel->bottom, "PanelBottom", kPanelBottomArt}}) {
      scene::Node* piece = picture(w, *n, name, art, {}, face);
      piece->addHitArea();
      piece->setActive(false);  // until the rows are there to fit
      *slot = piece;
    }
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
