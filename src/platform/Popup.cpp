#include "platform/Popup.h"

#include <cmath>

#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "platform/UHttp.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/render/Image.h"
#include "scene/system/Log.h"
#include "shell/PageInterface.h"

namespace {
// Pictures sit this far right of their row; the rows are moved this far left, so the pictures
// end up centred on the owner.
constexpr float kPictureRight = 1.1f;
}  // namespace

void wintop::AddPicture(const std::vector<std::string>& list, int id, float down) {
  // An id of -1, the default when the parameters lack title_id, ends here too, and the row stays
  // without a picture.
  if (id < 0 || static_cast<size_t>(id) >= list.size()) {
    scene::Log::warn("Popup==no picture===", node().name(), "===", id);
    return;
  }
  scene::Node* pic = world().instantiate(list[static_cast<size_t>(id)], &node());
  if (!pic) {
    scene::Log::warn("Popup==picture template missing===", list[static_cast<size_t>(id)]);
    return;
  }
  pic->setLocalPosition({kPictureRight, -down, 0});
}

void wintop::init(const scene::ParamsPtr& para) {
  // The division is done in whole numbers before the scaling: 42 / 3 * 4 is 56, so the picture
  // sits 0.28 below the row.
  AddPicture(title, para ? para->getInt("title_id", -1) : -1,
             static_cast<float>(height / 3 * 4) / 200.0f);
}

void wintop::Dispose() {
  node().destroy();
}

void wintopMess::init(const scene::ParamsPtr& para) {
  // The message height of 40 gives 13 * 4 = 52, because 40 / 3 drops its remainder, and so 0.26.
  AddPicture(message, para ? para->getInt("title_id", -1) : -1,
             static_cast<float>(height / 3 * 4) / 200.0f);
}

void wincenterbutton::init(const scene::ParamsPtr& para) {
  ButtonName = para ? para->getString("ButtonName") : std::string();
  AddPicture(title, para ? para->getInt("title_id", -1) : -1, static_cast<float>(height) / 200.0f);
  GameButton* b = ButtonBG.get();
  if (!b) {
    scene::Log::warn("Popup==button row without its button===", ButtonName);
    return;
  }
  b->addEventListener(UEvent::EVENT_MOUSE_UP, scene::ObjectRef(this), [this] { ButtonHandle(); });
}

void wincenterbutton::ButtonHandle() {
  Popup* root = Popup_Root.get();
  if (!root) {
    scene::Log::warn("Popup==button without its pop-up===", ButtonName);
    return;
  }
  root->DoButtonHandle(ButtonName);
}

void wincenterbutton::Dispose() {
  Popup_Root.reset();
  node().destroy();
}

void winImageload::init(const scene::ParamsPtr&) {
  UHttp* http = UHttp::FromTemplate(world(), UHttp_link, node(), "Popup icon");
  if (!http) return;
  Http = http;
  const scene::ObjectRef self(this);
  // Both listeners are added before Read, so neither outcome can arrive unheard.
  http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, self, [this] { loadCompletedHandle(); });
  http->addEventListener(UHttp::EVENT_HTTP_ERROR, self, [this] { loadErrorHandle(); });
  http->Read(GameData::tujian_icon + ".png", UHttp::image, true, false,
             GameData::ServerHost + GameData::image_Path);
}

void winImageload::loadCompletedHandle() {
  UHttp* http = Http.get();
  std::shared_ptr<scene::Image> picture = http ? http->GetTexture() : nullptr;
  scene::Node* img = Images.get();
  scene::Drawable* d = img ? img->drawable() : nullptr;
  // The loader may be gone or hold no picture, and the holder may be missing or have no drawable;
  // each case leaves the row as its template made it.
  if (!picture || !d) {
    scene::Log::warn("Popup==icon not shown===", GameData::tujian_icon,
                     picture ? "===no picture holder" : "===no picture");
    return;
  }
  const std::string texture =
      std::string(scene::kRuntimeImagePrefix) + "tuijian/" + GameData::tujian_icon;
  // A name keeps its first picture for the run; the icon of one name does not change.
  if (scene::runtimeImage(texture) || scene::setRuntimeImage(texture, picture)) {
    d->setTexture(texture);
    d->setColor({1, 1, 1, 1});
  }
  d->setSortingLayer(LAYER);
  d->setOrderInLayer(1);
}

void winImageload::loadErrorHandle() {
  scene::Log::debug("Popup==icon not loaded===", GameData::tujian_icon);
}

void winImageload::Dispose() {
  if (UHttp* http = Http.get()) http->Dispose();
  Http.reset();
  Popup_Root.reset();
  node().destroy();
}

const std::string* Popup::LinkOf(int type) const {
  switch (type) {
    case 0:
      return &wintop_link;
    case 1:
      return &wintopMess_link;
    case 2:
      return &wincenterbutton_link;
    case 3:
      return &winButtomButton_link;
    case 4:
      return &winImageload_link;
    default:
      return nullptr;
  }
}

void Popup::init(const std::vector<poppara>& popAry) {
  ObjAry.clear();
  scene::Node* parent = node().parent();
  const scene::Vec3 origin = parent ? parent->position() : node().position();
  for (const poppara& entry : popAry) {
    const std::string* link = LinkOf(entry.type);
    if (!link) {
      scene::Log::warn("Popup==unknown row type===", entry.type);
      continue;
    }
    scene::Node* row = link->empty() ? nullptr : world().instantiate(*link, &node());
    if (!row) {
      scene::Log::warn("Popup==row template missing===", entry.type, "===", *link);
      continue;
    }
    // init_y still holds only the heights of the rows above and grows after the placing: heights
    // 42, 40 and 35 put the rows 0, 0.42 and 0.82 below the origin.
    row->setPosition({origin.x, origin.y - init_y / 100.0f, origin.z});
    scene::ParamsPtr para = scene::makeParams({{"title_id", entry.title_id}});
    // winImageload does not derive from wintop, so the icon row has its own branch and gets empty
    // parameters.
    if (entry.type == 4) {
      para = scene::makeParams();
      auto* r = row->getComponent<winImageload>();
      if (r) {
        init_y += static_cast<float>(r->height);
        r->init(para);
      }
    } else if (auto* r = row->getComponent<wintop>()) {
      init_y += static_cast<float>(r->height);
      para->set("ButtonName", entry.ButtonName);
      // A button row needs this link to report its release; without it ButtonHandle only logs.
      if (auto* b = dynamic_cast<wincenterbutton*>(r)) b->Popup_Root = this;
      r->init(para);
    } else {
      scene::Log::warn("Popup==row without its row class===", entry.type);
    }
    // Rows without their class are kept as well, so they are shifted with the rest and destroyed
    // in Dispose.
    ObjAry.emplace_back(row);
  }
  // The shift is rounded up to a whole unit: 117 design units give 0.585 and so 1.
  const float up = std::ceil(init_y * 0.5f / 100.0f);
  for (const auto& ref : ObjAry) {
    if (scene::Node* row = ref.get()) {
      const scene::Vec3 p = row->position();
      row->setPosition({p.x - kPictureRight, p.y + up, p.z});
    }
  }
  WindowsBase::init();
}

void Popup::DoButtonHandle(const std::string& Name) {
  Hide(Name);
}

void Popup::WindowsOut(const std::string& Type) {
  PageInterface* owner = Game.get();
  if (!owner) {
    scene::Log::warn("Popup==owner gone===", Type);
    return;
  }
  owner->PopUpCloseHandle(Type);
}

void Popup::Dispose() {
  for (const auto& ref : ObjAry) {
    scene::Node* row = ref.get();
    if (!row) continue;
    // wintop::Dispose is not virtual, so the button class is tried before its base; in the other
    // order the button's link to the pop-up would not be reset.
    if (auto* img = row->getComponent<winImageload>())
      img->Dispose();
    else if (auto* b = row->getComponent<wincenterbutton>())
      b->Dispose();
    else if (auto* t = row->getComponent<wintop>())
      t->Dispose();
    else
      row->destroy();
  }
  ObjAry.clear();
  WindowsBase::Dispose();
}
