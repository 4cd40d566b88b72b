#include "board/MouseEvent.h"

#include <algorithm>

#include "board/MainPage.h"
#include "scene/core/Handlers.h"

void MouseEvent::Init(MainPage* _rootMovie) {
  rootMovie = _rootMovie;
  DalayTime = TICK_INTERVAL;
  onEnterFrame("EnterFrame");
}

void MouseEvent::EnterFrame() {
  if (MainPage* page = rootMovie.get(); page && !page->destroying()) page->Update();
}

double MouseEvent::nextWake() const {
  const double due = Sprite::nextWake();
  const MainPage* page = rootMovie.get();
  if (!page || page->destroying() || due == kNever) return due;
  // The later time wins: a tick due at 5.01 with a hint at 9.0 wakes at 9.0, while a busy board
  // returns the present and keeps 5.01.
  return std::max(due, page->nextBusy());
}

void MouseEvent::onPointerDown() {
  if (MainPage* page = rootMovie.get(); page && !page->destroying()) page->mouseDownHandler();
}

void MouseEvent::onPointerDrag() {
  if (MainPage* page = rootMovie.get(); page && !page->destroying()) page->mouseDragHandle();
}

void MouseEvent::onPointerUp() {
  if (MainPage* page = rootMovie.get(); page && !page->destroying()) page->mouseUpHandler();
}

const scene::HandlerTable* MouseEvent::handlers() const {
  static const scene::HandlerTable table(Sprite::handlers(),
                                         {scene::handler<&MouseEvent::EnterFrame>("EnterFrame")});
  return &table;
}
