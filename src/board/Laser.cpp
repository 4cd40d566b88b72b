#include "board/Laser.h"

#include "board/GameConfig.h"
#include "effects/MovieAnim.h"
#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/system/Log.h"

void Laser::init(int Type, float xx, float yy, int scaleNum) {
  if (Type != LaserH && Type != LaserV) {
    scene::Log::warn("Laser===bad type===", Type);
    Dispose();
    return;
  }
  if (scaleNum < 1) {
    scene::Log::warn("Laser===bad span===", scaleNum);
    Dispose();
    return;
  }
  const std::string& link = Movie_link[static_cast<size_t>(Type)];
  scene::Node* sheet = world().instantiate(link, &node());
  MovieAnim* anim = sheet ? sheet->getComponent<MovieAnim>() : nullptr;
  if (!anim) {
    scene::Log::warn("Laser===no sheet===", link);
    // AnimObject is not set yet, so Dispose could not reach this sheet through it.
    if (sheet) sheet->destroy();
    Dispose();
    return;
  }
  const float span = static_cast<float>(scaleNum) * 0.5f;
  sheet->setLocalScale(Type == LaserH ? scene::Vec3{span, 0.5f, 1} : scene::Vec3{0.5f, span, 1});
  if (scene::Drawable* d = sheet->drawable()) {
    d->setSortingLayer("GroundLayer");
    d->setOrderInLayer(3);
  }
  anim->init(1, kFrames, false, true);
  AnimObject = anim;
  onEnterFrame("enterframe");

  // The sheet sits at the laser's origin, so the laser goes to the middle of the span.
  const float cell = static_cast<float>(GameConfig::CELL_SIZE);
  // The shift is (scaleNum - 1) / 2 squares. Five squares give span 2.5 and a shift of 2 squares,
  // the centre of the third; one square gives no shift.
  const float shift = span * cell - 0.5f * cell;
  if (Type == LaserH)
    SetFlashPostion(xx + shift, yy);
  else
    SetFlashPostion(xx, yy + shift);
}

void Laser::enterframe() {
  MovieAnim* anim = AnimObject.get();
  if (!anim) {
    scene::Log::warn("Laser===sheet gone; laser ends now");
    Dispose();
    return;
  }
  anim->enterFrame();
  if (anim->isEnd()) Dispose();
}

void Laser::Dispose() {
  RemoveEnterFrame();
  if (MovieAnim* anim = AnimObject.get()) anim->Dispose();
  AnimObject.reset();
  Sprite::Dispose();
}

const scene::HandlerTable* Laser::handlers() const {
  static const scene::HandlerTable table(nullptr,
                                         {scene::handler<&Laser::enterframe>("enterframe")});
  return &table;
}
