#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/core/Events.h"
#include "scene/core/Object.h"
#include "shell/PageInterface.h"

class GameButton;
class GameScoreScript;
class LevelIcon;
class SelectPointBase;
class UHttp;
namespace scene {
class Node;
}

// The level map: 16 levels per map page on a road, paged with two arrows, with the player
// marker on the current level (walking there from the level just completed).
class LevelPage : public PageInterface {
 public:
  scene::Ref<UHttp> Http;
  std::string empty_link;
  std::string selectThume_link;
  std::string selectPoint_link;
  std::string YouIcon_link;
  std::string PageLock_link;
  scene::Ref<GameButton> flipPrev;
  scene::Ref<GameButton> flipNext;
  // On the map's last page, where the next arrow would be: the level editor.
  scene::Ref<GameButton> EditorButton;
  scene::Ref<GameButton> MenuButton;
  scene::Ref<GameScoreScript> levelHighScore;
  scene::Ref<LevelIcon> YouIconObject;
  // Parent of the pages and the marker; once set, Init will not build again.
  scene::Ref<scene::Node> roadParent;
  scene::Ref<scene::Node> curentpageObject;
  scene::Ref<scene::Node> beforepageObject;
  // Objects of the current page in road order, thumbnails and dots mixed; the walk indexes into
  // this order.
  std::vector<scene::Ref<SelectPointBase>> SelectObj_ary;
  std::vector<scene::Ref<SelectPointBase>> BeforeSelectObj_ary;
  bool nextEnable = false;
  bool prevEnable = false;
  // True only when neither a flip nor a marker walk is under way.
  bool flipReady = false;
  // Index from 0 into LevelConfig::map, whereas start_id and end_id are level ids from 1, both
  // inclusive.
  int map_id = -1;
  int start_id = -1;
  int end_id = -1;
  // Position in SelectObj_ary counted from 1, with -1 for none; a walk needs both positions.
  int before_pos = -1;
  int current_pos = -1;
  // True from placing the marker on a new page until the flip or walk has finished.
  bool faceShow = false;

  static constexpr float FLIP_TIME = 0.5f;
  static constexpr float WALK_SPEED = 2.0f;
  static constexpr float WALK_DELAY = 1.0f;
  // The marker stands this far above a thumbnail's centre (world units).
  static constexpr float ICON_LIFT = 0.4f;
  // World z, unlike the local x and y of the lock.
  static constexpr float PAGE_LOCK_Z = -2.0f;

  void start() override;
  void Adaptation() override;
  void OnInit(GameControl& game, int index, const scene::ParamsPtr& table) override;
  void Init();
  static bool AnalysisJson(std::string_view JsonTxt, bool isResources);
  void ReadLocalWebJson();
  static std::string getMapInfo(int level);
  void flipPage(const std::string& type);
  void ChangePageComplete();
  void MoveYouIconStart() {}
  void MoveYouIconComplete();
  void PrevPageHandle();
  void NextPageHandle();
  void PrevPage();
  void NextPage();
  void BackMenuHandle();
  void EditorHandle();
  void MoreHandle();
  void Dispose() override;

  const scene::HandlerTable* handlers() const override;

 private:
  void LocalJsonLoaded(const scene::EventArgs& e);
  void LocalJsonError();
  void disposeList(std::vector<scene::Ref<SelectPointBase>>& list);
  void disconnectButtons();
  void placeIcon(const scene::Node& thumb);
  // The steps of flipPage, in order.
  scene::Node* startNewPage(scene::Node& road);
  bool choosePage(scene::Node& page, const std::string& type);
  void fillPage(scene::Node& page);
  void placeLevel(scene::Node& page, int levelid, const std::string& positions);
  void markThumbnail(const scene::Node& thumb, int levelid);
  void showFlipButtons();
  void lockPageIfClosed(scene::Node& page);
  void finishFlip(scene::Node& road, const std::string& type);
  void playButtonSound();
  bool started_ = false;
  scene::ListenerToken prevToken_ = 0;
  scene::ListenerToken nextToken_ = 0;
  scene::ListenerToken menuToken_ = 0;
  scene::ListenerToken editorToken_ = 0;
};
