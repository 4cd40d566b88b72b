#include "support/GameGlobals.h"

#include "app/HeadlessGame.h"

namespace testsupport {

void resetGameGlobals() {
  resetGameStatics();
}

}  // namespace testsupport
