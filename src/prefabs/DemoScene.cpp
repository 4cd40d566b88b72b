/*
 * Builds a small demo scene from templates: a camera, a background, a logo, an animated sheet, a
 * turning gem, looping music and a play button. registerDemoScene only registers the builders;
 * instantiating the root template runs buildDemo, which instantiates the other three by name. A
 * director component on the root then animates logo, sheet and gem from the time since its last
 * restart, and the button's listener restarts it.
 */
#include "prefabs/DemoScene.h"

#include <cmath>

#include "display/Events.h"
#include "display/GameButton.h"
#include "display/ScreenAdaptation.h"
#include "scene/Audio.h"
#include "scene/Camera.h"
#include "scene/Drawable.h"
#include "scene/Log.h"
#include "scene/Node.h"
#include "scene/World.h"

namespace {

// Every file the demo uses.
struct DemoArt {
  const char* background = "art/pages/menu_background.png";
  const char* logo = "art/pages/logo.png";
  const char* sheet = "art/effects/gem_explosion.png";  // 2 rows x 5 columns
  const char* gem = "art/gems/gem_3.png";
  const char* button = "art/buttons/button_play.png";
  const char* click = "sound/effect_1.wav";
  const char* music = "sound/music.wav";
};
constexpr DemoArt kArt;

constexpr int kSheetCols = 5, kSheetRows = 2;
// Ten cells at 0.07 seconds make a loop of 0.7 seconds, so the sheet plays about eight and a half
// times in one show.
constexpr double kFrameTime = 0.07;
constexpr double kShowTime = 6;

scene::Node* sprite(scene::World& world, scene::Node& parent, const char* name, const char* texture,
                    scene::Vec3 pos, scene::Vec2 size, const char* layer = "Default") {
  scene::Node* n = world.createNode(name, &parent);
  n->setLocalPosition(pos);
  scene::Drawable& d = n->addDrawable();
  d.setTexture(texture);
  d.setSize(size);
  d.setSortingLayer(layer);
  return n;
}

// Runs the show: sheet frames, the fade and the turn, for a while after each restart, then
// leaves everything still so the screen costs nothing to keep up.
class DemoDirector final : public scene::Component {
 public:
  // Each reference is tested before use in show, so a node that has been destroyed is simply
  // skipped.
  scene::Ref<scene::Node> sheet, logo, gem;

  // Also works in the middle of a show: the clock starts again from zero.
  void restart() {
    begin_ = world().time();
    running_ = true;
  }
  void start() override { restart(); }
  void onQuit() override { scene::Log::info("demo scene: quit"); }
  void onFocus(bool focused) override { scene::Log::debug("demo scene: focus ", focused); }
  void update() override {
    if (!running_) return;
    const double t = world().time() - begin_;
    if (t >= kShowTime) {
      running_ = false;
      // Sets the resting pose once: first cell, opaque, upright. The gem turns 60 degrees a second
      // for 6 seconds, a full 360, so its return to 0 shows no jump.
      show(0, 1, 0);
      return;
    }
    // At t = 1 the quotient is 14.28, cut to 14, and modulo 10 gives frame 4.
    const int frame = static_cast<int>(t / kFrameTime) % (kSheetCols * kSheetRows);
    // Swings between 0.2 and 1 and starts at 1, so a restart begins opaque.
    const float alpha = static_cast<float>(0.6 + 0.4 * std::cos(t * 2.0));
    show(frame, alpha, static_cast<float>(t * 60.0));
  }

 private:
  void show(int frame, float alpha, float degrees) {
    if (scene::Node* s = sheet.get()) {
      // Frame rows count up from the sheet's bottom edge, as texture offsets do.
      const int col = frame % kSheetCols, row = frame / kSheetCols;
      // Frame 7 is column 2, row 1, which gives the offset 0.4, 0.5.
      s->drawable()->setTextureOffset({static_cast<float>(col) / kSheetCols,
                                       static_cast<float>(row) / static_cast<float>(kSheetRows)});
    }
    if (scene::Node* l = logo.get()) l->drawable()->setMaterialColor({1, 1, 1, alpha});
    if (scene::Node* g = gem.get()) g->setLocalRotation(degrees);
  }
  double begin_ = 0;
  bool running_ = false;
};

scene::Node* buildCamera(scene::World& world, scene::Node& parent) {
  scene::Node* n = world.createNode("Main Camera", &parent);
  n->setLocalPosition({0, 0, -10});
  auto* cam = n->addComponent<scene::Camera>();
  // The background in buildDemo is sized to this view: 8 high, twice the size of 4, and 4.8 wide,
  // which is 8 times the aspect of 0.6.
  cam->setOrthographicSize(4);
  cam->setAspect(0.6f);
  world.setMainCamera(cam);
  n->addComponent<ScreenAdaptation>()->init();
  return n;
}

scene::Node* buildSheet(scene::World& world, scene::Node& parent) {
  scene::Node* n = sprite(world, parent, "Explosion", kArt.sheet, {-1, 0.5f, 0}, {1.3f, 1.3f});
  // Shrinks the visible part of the texture to one cell, a fifth by a half; the director then only
  // moves the offset.
  n->drawable()->setTextureScale({1.0f / kSheetCols, 1.0f / kSheetRows});
  n->drawable()->setTextureOffset({0, 0});  // the first frame, bottom-left
  return n;
}

scene::Node* buildButton(scene::World& world, scene::Node& parent) {
  scene::Node* n =
      sprite(world, parent, "PlayButton", kArt.button, {0, -1.7f, -1}, {2.2f, 0.72f}, "UI");
  // Same size as the sprite above, so the two must be changed together.
  n->addHitArea().size = {2.2f, 0.72f};
  n->addComponent<GameButton>()->PressAlpha = 0.7f;
  n->addComponent<scene::AudioSource>();
  return n;
}

scene::Node* buildDemo(scene::World& world, scene::Node& parent) {
  scene::Node* root = world.createNode(kDemoSceneTemplate, &parent);
  world.instantiate("DemoCamera", root);
  sprite(world, *root, "Background", kArt.background, {0, 0, 5}, {4.8f, 8}, "Background");
  auto* director = root->addComponent<DemoDirector>();
  director->logo = sprite(world, *root, "Logo", kArt.logo, {0, 2.6f, 0}, {4.4f, 1.6f});
  director->sheet = world.instantiate("DemoSheet", root);
  director->gem = sprite(world, *root, "Gem", kArt.gem, {1, 0.5f, 0}, {1.16f, 1.16f});

  auto* music = root->addComponent<scene::AudioSource>();
  music->clip = kArt.music;
  music->loop = true;
  music->volume = 0.35f;
  music->playOnStart = true;

  if (scene::Node* button = world.instantiate("DemoButton", root)) {
    auto* click = button->getComponent<scene::AudioSource>();
    // The listener holds references, not raw pointers, because it may fire after the director or
    // the audio source is gone.
    scene::Ref<DemoDirector> show(director);
    scene::Ref<scene::AudioSource> voice(click);
    button->getComponent<GameButton>()->addEventListener(UEvent::EVENT_MOUSE_UP, [show, voice] {
      if (voice) voice->playOneShot(kArt.click, 1);
      if (show) show->restart();
    });
  }
  return root;
}

}  // namespace

void registerDemoScene(scene::World& world) {
  // These are the layer names that the sprites here use; a new layer has to be added to this list.
  world.setSortingLayers({"Background", "Default", "UI"});
  world.registerTemplate("DemoCamera", buildCamera);
  world.registerTemplate("DemoSheet", buildSheet);
  world.registerTemplate("DemoButton", buildButton);
  // The order of registration is free, since the names inside buildDemo are looked up only when it
  // runs.
  world.registerTemplate(kDemoSceneTemplate, buildDemo);
}
