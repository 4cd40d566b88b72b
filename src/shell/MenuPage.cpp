#include "shell/MenuPage.h"

#include "board/GameConfig.h"
#include "board/KeptGame.h"
#include "board/MainPage.h"
#include "data/GameData.h"
#include "display/Events.h"
#include "display/GameButton.h"
#include "display/HandlerNames.h"
#include "display/ScreenAdaptation.h"
#include "levels/LevelCatalog.h"
#include "platform/PhoneInterface.h"
#include "platform/UHttp.h"
#include "scene/core/Handlers.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/storage/Files.h"
#include "scene/system/Log.h"
#include "shell/GameControl.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"
#include "text/UFont.h"
#include "windows/ResumeWin.h"

namespace {

const char* const kLabelLayer = "GroundLayer";
constexpr int kLabelOrder = 2;

void showIf(const scene::Ref<scene::Node>& obj, bool on) {
  if (scene::Node* n = obj.get()) n->setActive(on);
}

}  // namespace

// ---- the shared round buttons ----

void ShellPage::SoundSelectHandle() {
  SoundManage* s = Control ? Control->Sound.get() : nullptr;
  if (!s) {
    scene::Log::warn(PageName, "==no sound player");
    return;
  }
  if (GameData::sound)
    s->UnMute();
  else
    s->Mute();
}

void ShellPage::MusicSelectHandle() {
  MusicManage* m = Control ? Control->Music.get() : nullptr;
  if (!m) {
    scene::Log::warn(PageName, "==no music player");
    return;
  }
  if (GameData::music)
    m->UnMute();
  else
    m->Mute();
}

void ShellPage::FaceBookHandle() {
  PlayButtonSound();
  // Only the two phone bridges open the social page.
  if (GameData::Platform != GameConfig::ANDROID && GameData::Platform != GameConfig::IPHONE) return;
  if (PhoneInterface* b = GameData::GameInterface.get()) b->ShowFaceBook();
}

void ShellPage::FeedBackHandle() {
  PlayButtonSound();
  if (GameData::Platform != GameConfig::ANDROID && GameData::Platform != GameConfig::IPHONE) return;
  if (PhoneInterface* b = GameData::GameInterface.get()) b->ShowFeedBack();
}

// Goes through GameData, so unlike the two handlers above it makes no platform check here.
void ShellPage::RankHandle() {
  PlayButtonSound();
  GameData::ShowLeaderBoard();
}

// The click is requested before the flag flips, while the old mute state still applies. The cross
// shows when sound is off, and the player is updated last from the new flag.
void ShellPage::SoundBtnHandle() {
  PlayButtonSound();
  GameData::sound = !GameData::sound;
  showIf(SoundX, !GameData::sound);
  SoundSelectHandle();
}

void ShellPage::MusicBtnHandle() {
  PlayButtonSound();
  GameData::music = !GameData::music;
  showIf(MusicX, !GameData::music);
  MusicSelectHandle();
}

// Listeners go before the base class disposes the page, because their callbacks capture this page.
// Buttons that no longer exist are skipped.
void ShellPage::Dispose() {
  for (const Connection& c : connections_)
    if (GameButton* b = c.button.get()) b->removeEventListener(c.token);
  connections_.clear();
  PageInterface::Dispose();
}

// Brings the bar in line with the stored settings, so a page opened after muting shows the crosses
// from the start.
void ShellPage::ShowBar() {
  if (GameData::InAdShow == 0 && FaceBookBtn) FaceBookBtn->node().setActive(false);
  showIf(SoundX, !GameData::sound);
  showIf(MusicX, !GameData::music);
}

// The label becomes a child of the given node and moves with it. A missing holder or font is
// logged and the page carries on without that text.
void ShellPage::AddLabel(scene::Node* on, const std::string& text) {
  if (!on) {
    scene::Log::warn(PageName, "==no label holder==", text);
    return;
  }
  scene::Node* n = world().instantiate(UFont_link, on);
  UFont* font = n ? n->getComponent<UFont>() : nullptr;
  if (!font) {
    scene::Log::error(PageName, "==no font==", UFont_link);
    // The template was made but has no font component, so the useless node is removed.
    if (n) n->destroy();
    return;
  }
  font->init(0, text, kLabelLayer, kLabelOrder);
}

void ShellPage::AddLabel(const scene::Ref<GameButton>& on, const std::string& text) {
  AddLabel(on ? &on->node() : nullptr, text);
}

// A missing button is only logged, so the remaining buttons of a page still get connected.
void ShellPage::Connect(const scene::Ref<GameButton>& button, std::function<void()> fn) {
  GameButton* b = button.get();
  if (!b) {
    scene::Log::warn(PageName, "==no button to connect");
    return;
  }
  const scene::ListenerToken t =
      b->addEventListener(Event::EVENT_MOUSE_UP, scene::ObjectRef(this), std::move(fn));
  // The token is what Dispose needs to remove exactly this listener.
  connections_.push_back({button, t});
}

void ShellPage::ConnectBar() {
  Connect(RankBtn, [this] { RankHandle(); });
  Connect(FaceBookBtn, [this] { FaceBookHandle(); });
  Connect(SoundBtn, [this] { SoundBtnHandle(); });
  Connect(MusicBtn, [this] { MusicBtnHandle(); });
}

void ShellPage::PlayButtonSound() {
  if (GameControl* c = Control.get())
    c->PlayButtonSound();
  else
    scene::Log::warn(PageName, "==no controller for the button sound");
}

// Shows one of two prompts at random: a draw of 5 or more picks the first call, 4 or less the
// second. Both are sent by name to the page's own node with value set to false.
void ShellPage::PickPrompt() {
  const auto no = scene::makeParams({{"value", false}});
  if (world().random().range(0, 10) > 4)
    node().call(pagecall::showTuijianApp, no);
  else
    node().call(pagecall::ShowPopUpRate, no);
}

// Calls the icon's node by name with a position, so this code needs no knowledge of its component.
void ShellPage::ShowFlowAds(float x, float y) {
  scene::Node* ads = Control ? Control->FlowAdsObject.get() : nullptr;
  if (!ads) {
    scene::Log::debug(PageName, "==no promotion icon");
    return;
  }
  ads->call(pagecall::ShowFlowAds, scene::makeParams({{"x", x}, {"y", y}}));
}

void ShellPage::MoveUp(const scene::Ref<GameButton>& button, float by) {
  if (GameButton* b = button.get()) MoveLocalBy(b->node(), by);
}

void ShellPage::MoveUp(const scene::Ref<scene::Node>& obj, float by) {
  if (scene::Node* n = obj.get()) MoveLocalBy(*n, by);
}

// ---- the menu ----

void MenuPage::start() {
  ShowBar();
  Adaptation();
  AddLabel(PlayButton, "START");
  AddLabel(HelpButton, "Help");
  AddLabel(HighScoreButton, "High Score");
  AddLabel(ModesButton, "Modes");
}

void MenuPage::Adaptation() {
  ShellPage::Adaptation();
  const float by = 1.5f * ScreenAdaptation::clip_height;
  MoveUp(PlayButton, by);
  MoveUp(HelpButton, by);
  MoveUp(HighScoreButton, by);
  MoveUp(ModesButton, by);
}

void MenuPage::OnInit(GameControl& game, int index, const scene::ParamsPtr&) {
  if (init) return;
  init = true;
  PageName = "MenuPage";
  PageInterface::OnInit(game, index);
  Connect(PlayButton, [this] { PlayHandle(); });
  Connect(HelpButton, [this] { HelpHandle(); });
  Connect(HighScoreButton, [this] { HighHandle(); });
  Connect(ModesButton, [this] { ModesHandle(); });
  ConnectBar();
  PickPrompt();
  ShowFlowAds(70, 60);
  OfferKeptGame();
}

void MenuPage::OfferKeptGame() {
  if (KeptGameOffered) return;
  KeptGameOffered = true;
  const std::optional<KeptGame> kept = KeptGame::load();
  if (!kept || ResumeWin_link.empty()) return;
  scene::Node* n = world().instantiate(ResumeWin_link, &node());
  ResumeWin* win = n ? n->getComponent<ResumeWin>() : nullptr;
  if (!win) {
    scene::Log::error("MenuPage==no kept-game window from==", ResumeWin_link);
    if (n) n->destroy();
    return;
  }
  keptLevel_ = kept->level;
  keptMode_ = kept->mode;
  ResumeWinObj = win;
  win->Game = this;
  win->init(kept->question(), kept->score);
}

void MenuPage::KeptGameAnswer(const std::string& Type) {
  if (ResumeWin* win = ResumeWinObj.get()) win->Dispose();
  ResumeWinObj.reset();
  if (Type == ResumeWin::kDiscard) {
    KeptGame::remove("discarded");
    return;
  }
  if (Type != ResumeWin::kContinue || !Control) return;
  // The board is reached through the level list, which the map reads; read it here as the map
  // would, from the cached copy.
  if (!LevelCatalog::IsRead())
    LevelCatalog::Read(scene::readText(UHttp::GetLocalDataPath() + GameData::config_json_name));
  Control->GoToPage(GameControl::MAIN_INDEX,
                    scene::makeParams({{"LevelNum", keptLevel_},
                                       {std::string(gamemode::kModeKey), keptMode_},
                                       {std::string(MainPage::kKeptGameKey), true}}));
}

void MenuPage::KeptGameAnswerHandle(const scene::ParamsPtr& params) {
  KeptGameAnswer(params ? params->getString("Type", "") : std::string());
}

void MenuPage::Dispose() {
  if (ResumeWin* win = ResumeWinObj.get()) win->Dispose();
  ResumeWinObj.reset();
  ShellPage::Dispose();
}

const scene::HandlerTable* MenuPage::handlers() const {
  static const scene::HandlerTable table(
      ShellPage::handlers(),
      {scene::handler<&MenuPage::KeptGameAnswerHandle>(pagecall::KeptGameAnswer)});
  return &table;
}

void MenuPage::PlayHandle() {
  PlayButtonSound();
  // The null table is fine here, since the controller replaces it with an empty one.
  if (Control) Control->GoToPage(GameControl::LEVEL_INDEX, nullptr);
}

void MenuPage::HelpHandle() {
  PlayButtonSound();
  if (Control) Control->GoToPage(GameControl::HELP_INDEX, nullptr);
}

void MenuPage::HighHandle() {
  PlayButtonSound();
  if (Control) Control->GoToPage(GameControl::HIGH_INDEX, nullptr);
}

void MenuPage::ModesHandle() {
  PlayButtonSound();
  if (Control) Control->GoToPage(GameControl::MODES_INDEX, nullptr);
}

void MenuPage::MoreHandle() {
  PlayButtonSound();
  GameData::ShowMoreGame();
}
