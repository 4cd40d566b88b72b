#include "levels/LevelPage.h"

#include <charconv>
#include <cstddef>

#include "board/GameConfig.h"
#include "data/GameData.h"
#include "display/CoordinateSystem.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "display/KeyFocus.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelCatalog.h"
#include "levels/LevelConfig.h"
#include "levels/LevelIcon.h"
#include "levels/LevelSelectThume.h"
#include "levels/SelectPointBase.h"
#include "platform/UHttp.h"
#include "scene/core/Node.h"
#include "scene/core/Number.h"
#include "scene/core/Split.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "text/GameScoreScript.h"

namespace {

bool toInt(std::string_view s, int& v) {
  return scene::parseNumber(s, v);
}

bool toFloat(std::string_view s, float& v) {
  return scene::parseNumber(s, v);
}

}  // namespace

void LevelPage::start() {
  started_ = true;
  if (GameButton* b = flipPrev.get())
    prevToken_ = b->addEventListener(UEvent::EVENT_MOUSE_UP, this, [this] { PrevPageHandle(); });
  if (GameButton* b = flipNext.get())
    nextToken_ = b->addEventListener(UEvent::EVENT_MOUSE_UP, this, [this] { NextPageHandle(); });
  if (GameButton* b = MenuButton.get())
    menuToken_ = b->addEventListener(UEvent::EVENT_MOUSE_UP, this, [this] { BackMenuHandle(); });
  if (GameButton* b = EditorButton.get())
    editorToken_ = b->addEventListener(UEvent::EVENT_MOUSE_UP, this, [this] { EditorHandle(); });
  Adaptation();
  // A page set up before its first frame has already shown the arrows it needs.
  if (!init) {
    if (GameButton* b = flipPrev.get()) b->node().setActive(false);
    if (GameButton* b = flipNext.get()) b->node().setActive(false);
    if (GameButton* b = EditorButton.get()) b->node().setActive(false);
  }
  if (GameScoreScript* s = levelHighScore.get()) s->init();
}

void LevelPage::Adaptation() {
  PageInterface::Adaptation();
  if (GameButton* b = flipPrev.get()) MoveBy(b->node(), ScreenAdaptation::clip_height);
  if (GameButton* b = flipNext.get()) MoveBy(b->node(), ScreenAdaptation::clip_height);
  if (GameButton* b = EditorButton.get()) MoveBy(b->node(), ScreenAdaptation::clip_height);
}

// Runs its body once. With no levels known, it returns without calling Init, because the UHttp
// callbacks do that when the read ends. When total_level is already set, the map is built at once.
void LevelPage::OnInit(GameControl& game, int index, const scene::ParamsPtr&) {
  if (init) return;
  init = true;
  PageInterface::OnInit(game, index);
  PageName = "LevelPage";
  if (LevelConfig::total_level == 0) {
    AnalysisJson(GameConfig::LocalConfig, true);
    ReadLocalWebJson();
    return;
  }
  Init();
}

bool LevelPage::AnalysisJson(std::string_view JsonTxt, bool isResources) {
  return LevelCatalog::AnalysisJson(JsonTxt, isResources);
}

void LevelPage::ReadLocalWebJson() {
  scene::Node* n = nullptr;
  // Prefers the configured template and falls back to a plain node carrying a UHttp component, so
  // the read does not depend on the template.
  if (!UHttp_link.empty() && world().hasTemplate(UHttp_link))
    n = world().instantiate(UHttp_link, &node());
  if (!n) {
    n = world().createNode("Http", &node());
    n->addComponent<UHttp>();
  }
  UHttp* http = n->getComponent<UHttp>();
  // A template without the component is handled like a failed read: its node is destroyed and
  // LocalJsonError carries on to Init, so the page still gets built.
  if (!http) {
    scene::Log::error("LevelPage===loader has no UHttp");
    n->destroy();
    LocalJsonError();
    return;
  }
  Http = http;
  // Both listeners are attached before Read, so a result reported during that call would still be
  // heard.
  http->addEventListener(UHttp::EVENT_HTTP_LOCDCOMPLTE, this,
                         [this](const scene::EventArgs& e) { LocalJsonLoaded(e); });
  http->addEventListener(UHttp::EVENT_HTTP_ERROR, this, [this] { LocalJsonError(); });
  http->Read(GameData::config_json_name, UHttp::json, false, false);
}

// An event without text takes the error path, which does its own clean-up and Init; the return
// keeps Init from running twice. The list is applied only while total_level is 0, so levels
// already set are not replaced.
void LevelPage::LocalJsonLoaded(const scene::EventArgs& e) {
  const TxtEvent* t = e.get<TxtEvent>();
  if (!t) {
    scene::Log::warn("LevelPage===level list read without text");
    LocalJsonError();
    return;
  }
  if (LevelConfig::total_level == 0) {
    LevelCatalog::LocalListLoaded(t->txt);
    scene::Log::info("LevelPage===levels===", LevelConfig::total_level);
  }
  // The loader has done its work; clearing Http keeps Dispose from handling it a second time.
  if (UHttp* h = Http.get()) h->Dispose();
  Http.reset();
  Init();
}

// Gives the catalogue its chance to cope without a cached list, then continues as the success path
// does. Both the error event and the failures found in this class end up here.
void LevelPage::LocalJsonError() {
  if (LevelConfig::total_level == 0) {
    LevelCatalog::LocalListMissing();
    scene::Log::info("LevelPage===no cached level list===levels===", LevelConfig::total_level);
  }
  if (UHttp* h = Http.get()) h->Dispose();
  Http.reset();
  Init();
}

// Uses roadParent as the sign that the map exists, so a second call changes nothing. The road must
// be created first: the marker and the map pages become its children, and flipPage gives up
// without it.
void LevelPage::Init() {
  if (roadParent) {
    scene::Log::warn("LevelPage===Init twice");
    return;
  }
  LevelConfig::SetMapLength();
  if (GameScoreScript* s = levelHighScore.get())
    s->setNumber(GameData::getHighScore(GameData::levelMode_Index));
  scene::Node* road = world().instantiate(empty_link, &node());
  if (!road) {
    scene::Log::error("LevelPage===no holder template===", empty_link);
    return;
  }
  road->setName("roadParent");
  roadParent = road;
  if (GameButton* b = flipPrev.get()) b->node().setActive(true);
  if (GameButton* b = flipNext.get()) b->node().setActive(true);
  scene::Node* icon = world().instantiate(YouIcon_link, road);
  LevelIcon* li = icon ? icon->getComponent<LevelIcon>() : nullptr;
  // A missing marker is logged but does not stop the map; placeIcon and ChangePageComplete both
  // test for null. An instance without the LevelIcon component is destroyed so that it does not
  // stay on the road.
  if (!li) {
    scene::Log::error("LevelPage===no marker template===", YouIcon_link);
    if (icon) icon->destroy();
  } else {
    YouIconObject = li;
    // Stays hidden until placeIcon finds a thumbnail for it.
    li->setVisible(false);
  }
  flipPage("init");
}

// Returns "page|first|last", with a page index from 0 and level ids from 1. Ranges are added up
// from the page sizes: with two pages of 16, level 20 misses 1 to 16, then first becomes 17 and
// last 32, giving "1|17|32". An empty map gives "0|1|0", which flipPage draws as a page without
// levels.
std::string LevelPage::getMapInfo(int level) {
  int first = 1;
  int last = 0;
  for (size_t p = 0; p < LevelConfig::map.size(); ++p) {
    const int len = static_cast<int>(LevelConfig::map[p].size());
    if (p > 0) first = last + 1;
    last = first + len - 1;
    if (first <= level && level <= last)
      return std::to_string(p) + "|" + std::to_string(first) + "|" + std::to_string(last);
  }
  if (LevelConfig::map.empty()) scene::Log::warn("getMapInfo===empty map");
  return "0|" + std::to_string(first) + "|" + std::to_string(last);
}

// Writes the thumbnail's world position as the marker's local position on the road. That relies on
// the road resting at the origin while a page is built, as ChangePageComplete leaves it. faceShow
// records that this page holds the marker.
void LevelPage::placeIcon(const scene::Node& thumb) {
  LevelIcon* icon = YouIconObject.get();
  if (!icon) return;
  faceShow = true;
  icon->setVisible(true);
  const scene::Vec3 at = thumb.position();
  icon->node().setLocalPosition({at.x, at.y + ICON_LIFT, 0});
}

void LevelPage::flipPage(const std::string& type) {
  scene::Node* road = roadParent.get();
  if (!road) {
    scene::Log::warn("flipPage===no road===", type);
    return;
  }
  if (type != "init" && type != "next" && type != "prev") {
    scene::Log::warn("flipPage===unknown===", type);
    return;
  }
  flipReady = false;
  scene::Node* page = startNewPage(*road);
  if (!page || !choosePage(*page, type)) return;
  fillPage(*page);
  showFlipButtons();
  lockPageIfClosed(*page);
  finishFlip(*road, type);
}

scene::Node* LevelPage::startNewPage(scene::Node& road) {
  // A page still on its way out from an earlier flip goes now.
  if (!BeforeSelectObj_ary.empty() || beforepageObject) {
    disposeList(BeforeSelectObj_ary);
    if (scene::Node* b = beforepageObject.get()) b->destroy();
  }
  beforepageObject = curentpageObject;
  BeforeSelectObj_ary = std::move(SelectObj_ary);
  SelectObj_ary.clear();
  // The keys reach only the page coming in.
  for (const scene::Ref<SelectPointBase>& p : BeforeSelectObj_ary)
    if (KeyFocus* f = p ? p->node().getComponent<KeyFocus>() : nullptr) f->withdraw();
  scene::Node* page = world().instantiate(empty_link, &road);
  if (!page) {
    scene::Log::error("flipPage===no holder template===", empty_link);
    return nullptr;
  }
  curentpageObject = page;
  return page;
}

bool LevelPage::choosePage(scene::Node& page, const std::string& type) {
  const float W = CoordinateSystem::Game_Width;
  std::string info;
  if (type == "init") {
    info = getMapInfo(LevelConfig::current_level);
  } else if (type == "next") {
    page.setPosition({W, 0, 0});
    info = getMapInfo(end_id + 1);
  } else {
    info = getMapInfo(start_id - 1);
    page.setPosition({-W, 0, 0});
  }
  const std::vector<std::string_view> parts = scene::splitOn(info, '|');
  if (parts.size() != 3 || !toInt(parts[0], map_id) || !toInt(parts[1], start_id) ||
      !toInt(parts[2], end_id)) {
    scene::Log::error("flipPage===bad map info===", info);
    return false;
  }
  prevEnable = start_id > 1;
  nextEnable = end_id < LevelConfig::total_level;
  return true;
}

void LevelPage::fillPage(scene::Node& page) {
  const bool validPage = map_id >= 0 && static_cast<size_t>(map_id) < LevelConfig::map.size();
  if (!validPage) scene::Log::warn("flipPage===no map page===", map_id);
  const LevelConfig::Page empty;
  const LevelConfig::Page& strings =
      validPage ? LevelConfig::map[static_cast<size_t>(map_id)] : empty;
  for (size_t i = 0; i < strings.size(); ++i) {
    const int levelid = start_id + static_cast<int>(i);
    if (levelid > LevelConfig::total_level) continue;
    placeLevel(page, levelid, strings[i]);
  }
}

void LevelPage::placeLevel(scene::Node& page, int levelid, const std::string& positions) {
  const std::vector<std::string_view> nums = scene::splitOn(positions, '|');
  std::vector<float> v(nums.size());
  bool ok = nums.size() >= 2;
  for (size_t k = 0; ok && k < nums.size(); ++k) ok = toFloat(nums[k], v[k]);
  if (!ok) {
    scene::Log::warn("flipPage===bad position===", positions);
    return;
  }
  const float clip = ScreenAdaptation::clip_height;
  for (size_t k = 0; k + 1 < v.size(); k += 2) {
    const bool first = k == 0;
    scene::Node* n = world().instantiate(first ? selectThume_link : selectPoint_link, &page);
    SelectPointBase* obj = nullptr;
    if (n) {
      obj = first ? n->getComponent<LevelSelectThume>() : n->getComponent<SelectPointBase>();
    }
    if (!obj) {
      scene::Log::error("flipPage===no map object===", levelid);
      if (n) n->destroy();
      if (first) break;
      continue;
    }
    const float z = n->localPosition().z;
    n->setLocalPosition({(v[k] - 240) / 100, (400 - v[k + 1]) / 100 + clip, z});
    obj->Game = Control;
    if (!first) {
      obj->init(levelid + 1);
      SelectObj_ary.emplace_back(obj);
      continue;
    }
    static_cast<LevelSelectThume*>(obj)->init(levelid);
    SelectObj_ary.emplace_back(obj);
    markThumbnail(*n, levelid);
    if (levelid == LevelConfig::current_level) {
      current_pos = static_cast<int>(SelectObj_ary.size());
    }
    // The last level gets no road dots after it.
    if (levelid == LevelConfig::total_level) break;
  }
}

void LevelPage::markThumbnail(const scene::Node& thumb, int levelid) {
  if (faceShow) return;
  const int before = LevelConfig::before_level;
  const int current = LevelConfig::current_level;
  if (before != -1 && levelid == before && current == before + 1 && start_id <= current &&
      current <= end_id) {
    before_pos = static_cast<int>(SelectObj_ary.size());
    placeIcon(thumb);
  } else if (levelid == current &&
             !(current == before + 1 && start_id <= before && before <= end_id)) {
    placeIcon(thumb);
  }
}

void LevelPage::showFlipButtons() {
  if (GameButton* b = flipPrev.get()) b->node().setActive(prevEnable);
  if (GameButton* b = flipNext.get()) b->node().setActive(nextEnable);
  if (GameButton* b = EditorButton.get()) b->node().setActive(!nextEnable);
}

void LevelPage::lockPageIfClosed(scene::Node& page) {
  if (LevelConfig::unlock_level >= start_id) return;
  if (scene::Node* lock = world().instantiate(PageLock_link, &page)) {
    lock->setLocalPosition({0, ScreenAdaptation::clip_height, lock->localPosition().z});
    scene::Vec3 p = lock->position();
    p.z = PAGE_LOCK_Z;
    lock->setPosition(p);
  } else {
    scene::Log::warn("flipPage===no page lock template===", PageLock_link);
  }
}

void LevelPage::finishFlip(scene::Node& road, const std::string& type) {
  if (type == "init") {
    ChangePageComplete();
    return;
  }
  const float W = CoordinateSystem::Game_Width;
  scene::TweenOptions o;
  o.time = FLIP_TIME;
  o.onComplete = {this, "ChangePageComplete", nullptr};
  world().tweens().moveXTo(road, type == "next" ? -W : W, o);
}

// Skips objects that are gone or already being destroyed, so nothing is disposed twice, then
// empties the list.
void LevelPage::disposeList(std::vector<scene::Ref<SelectPointBase>>& list) {
  for (const scene::Ref<SelectPointBase>& r : list)
    if (SelectPointBase* o = r.get(); o && !o->destroying()) o->Dispose();
  list.clear();
}

// Finishes a flip in a fixed order: drop the old page, bring the road home, settle the marker,
// then either start the walk or release the arrows.
void LevelPage::ChangePageComplete() {
  disposeList(BeforeSelectObj_ary);
  if (scene::Node* b = beforepageObject.get()) b->destroy();
  beforepageObject.reset();

  LevelIcon* icon = YouIconObject.get();
  // The marker is a child of the road, so its world position is saved before the road jumps back
  // and restored afterwards. Otherwise it would jump by one screen width.
  const scene::Vec3 iconAt = icon ? icon->node().position() : scene::Vec3{};
  if (scene::Node* road = roadParent.get()) road->setPosition({0, 0, 0});
  if (scene::Node* page = curentpageObject.get()) page->setPosition({0, 0, 0});
  if (icon && icon->visible()) icon->node().setPosition(iconAt);
  // The new page does not hold the marker, so it disappears together with the old page.
  if (icon && !faceShow) icon->setVisible(false);

  const int count = static_cast<int>(SelectObj_ary.size());
  if (before_pos != -1 && current_pos != -1 && faceShow) {
    std::vector<scene::Vec3> path;
    // Guards the p - 1 index below: both positions must lie in the list and run forwards.
    const bool inside = before_pos >= 1 && current_pos <= count && before_pos <= current_pos;
    if (inside) {
      // Visits each object from the starting thumbnail through the dots to the current one,
      // lifting each point so that the marker stands above the road.
      for (int p = before_pos; p <= current_pos; ++p) {
        SelectPointBase* o = SelectObj_ary[static_cast<size_t>(p - 1)].get();
        if (!o) continue;
        const scene::Vec3 at = o->node().position();
        path.push_back({at.x, at.y + ICON_LIFT, 0});
      }
    }
    if (icon && !path.empty()) {
      icon->node().setPosition(path.front());
      scene::TweenOptions o;
      o.speed = WALK_SPEED;
      o.delay = WALK_DELAY;
      o.onStart = {this, "MoveYouIconStart", nullptr};
      o.onComplete = {this, "MoveYouIconComplete", nullptr};
      world().tweens().movePath(icon->node(), std::move(path), o);
      // Leaves flipReady false during the walk; MoveYouIconComplete sets it.
      return;
    }
    scene::Log::warn("ChangePageComplete===no marker walk===", before_pos, "===", current_pos);
  }
  before_pos = -1;
  current_pos = -1;
  faceShow = false;
  flipReady = true;
}

// Setting before_level equal to current_level marks the walk as done, so building the page again
// places the marker directly on the current level.
void LevelPage::MoveYouIconComplete() {
  before_pos = -1;
  current_pos = -1;
  faceShow = false;
  flipReady = true;
  LevelConfig::before_level = LevelConfig::current_level;
}

void LevelPage::playButtonSound() {
  if (GameControl* c = Control.get()) c->PlayButtonSound();
}

void LevelPage::PrevPageHandle() {
  playButtonSound();
  PrevPage();
}

void LevelPage::NextPageHandle() {
  playButtonSound();
  NextPage();
}

void LevelPage::PrevPage() {
  if (flipReady && prevEnable) flipPage("prev");
}

void LevelPage::NextPage() {
  if (flipReady && nextEnable) flipPage("next");
}

// The listener is removed before leaving, so a second press cannot request the page change again.
// A zero token tells disconnectButtons there is nothing left to remove.
void LevelPage::BackMenuHandle() {
  playButtonSound();
  if (GameButton* b = MenuButton.get(); b && menuToken_) b->removeEventListener(menuToken_);
  menuToken_ = 0;
  if (GameControl* c = Control.get()) {
    c->BackToPage(PAGE_INDEX - 1, nullptr);
  } else {
    scene::Log::warn("LevelPage===no controller for the menu");
  }
}

void LevelPage::EditorHandle() {
  playButtonSound();
  disconnectButtons();
  if (GameControl* c = Control.get()) c->GoToPage(GameControl::EDIT_INDEX, nullptr);
}

void LevelPage::MoreHandle() {
  playButtonSound();
  GameData::ShowMoreGame();
}

void LevelPage::disconnectButtons() {
  if (GameButton* b = flipPrev.get(); b && prevToken_) b->removeEventListener(prevToken_);
  if (GameButton* b = flipNext.get(); b && nextToken_) b->removeEventListener(nextToken_);
  if (GameButton* b = MenuButton.get(); b && menuToken_) b->removeEventListener(menuToken_);
  if (GameButton* b = EditorButton.get(); b && editorToken_) b->removeEventListener(editorToken_);
  prevToken_ = nextToken_ = menuToken_ = editorToken_ = 0;
}

// Disposes map objects, marker, listeners and loader before the base class clean-up. Clearing the
// references makes these steps harmless if they run again.
void LevelPage::Dispose() {
  disposeList(SelectObj_ary);
  disposeList(BeforeSelectObj_ary);
  if (LevelIcon* icon = YouIconObject.get(); icon && !icon->destroying()) icon->Dispose();
  YouIconObject.reset();
  disconnectButtons();
  if (UHttp* h = Http.get(); h && !h->destroying()) h->Dispose();
  Http.reset();
  PageInterface::Dispose();
}

// The names must match the strings given to TweenOptions, because the tweens find their callbacks
// through this table. The base table is passed in so inherited handlers stay reachable.
const scene::HandlerTable* LevelPage::handlers() const {
  static const scene::HandlerTable table(
      PageInterface::handlers(),
      {scene::handler<&LevelPage::ChangePageComplete>("ChangePageComplete"),
       scene::handler<&LevelPage::MoveYouIconStart>("MoveYouIconStart"),
       scene::handler<&LevelPage::MoveYouIconComplete>("MoveYouIconComplete")});
  return &table;
}
