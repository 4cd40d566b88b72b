#include "display/KeyFocus.h"

#include "scene/core/Node.h"

KeyFocus& KeyFocus::focusOn(scene::Node& n, unsigned roles, int order) {
  KeyFocus* f = n.addComponent<KeyFocus>();
  f->roles = roles;
  f->order = order;
  return *f;
}

KeyFocus& KeyFocus::keysOn(scene::Node& n, unsigned roles) {
  KeyFocus& f = focusOn(n, roles);
  f.focusable = false;
  return f;
}

KeyScope& KeyScope::on(scene::Node& n, int layer) {
  KeyScope* s = n.addComponent<KeyScope>();
  s->layer = layer;
  return *s;
}
