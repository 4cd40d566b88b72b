#include "board/RemoveScript.h"

#include "scene/core/Node.h"

void RemoveScript::Dispose() {
  node().destroy();
}

const scene::HandlerTable* RemoveScript::handlers() const {
  static const scene::HandlerTable table(nullptr,
                                         {scene::handler<&RemoveScript::Dispose>("Dispose")});
  return &table;
}
