#pragma once

#include <string>

#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "effects/BaseEase.h"
#include "scene/core/Camera.h"
#include "scene/host/TestDriver.h"
#include "shell/GameControl.h"

// The scene the controller's start-up needs: a camera with its adaptation, the start-up timer,
// a bridge of type Bridge on "AndroidManager", and every page slot made of Page.
template <class Bridge, class Page>
GameControl* buildControllerScene(scene::World& w) {
  using scene::Node;
  w.setEaseCatalog(&BaseEaseCatalog::instance());
  Node* cam = w.createNode("Main Camera");
  cam->setPosition({0, 0, -10});
  w.setMainCamera(cam->addComponent<scene::Camera>());
  w.registerTemplate("bridge", [](scene::World& world, Node& parent) {
    Node* n = world.createNode("AndroidManager", &parent);
    n->addComponent<Bridge>();
    return n;
  });
  w.registerTemplate("timer", [](scene::World& world, Node& parent) {
    Node* n = world.createNode("timer", &parent);
    n->addComponent<IntervalTimer>();
    return n;
  });
  w.registerTemplate("page", [](scene::World& world, Node& parent) {
    Node* n = world.createNode("page", &parent);
    n->addComponent<Page>();
    return n;
  });
  GameControl* control = w.createNode("GameControl")->addComponent<GameControl>();
  control->AndInterface = "bridge";
  control->Time_link = "timer";
  control->Pages = {"page", "page", "page", "page", "page"};
  control->CameraObject = cam->addComponent<ScreenAdaptation>();
  return control;
}
