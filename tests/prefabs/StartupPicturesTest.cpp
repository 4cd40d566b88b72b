// The pictures decoded ahead while the game starts up are the ones its first page draws: a
// picture the menu shows but the list lacks would be decoded on the frame thread again, after
// the start-up timer, and one the list names but the menu never shows would be decoded for
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "prefabs/PagePrefabs.h"
#include "scene/core/Drawable.h"
#include "scene/core/Node.h"
#include "shell/MenuPage.h"
#include "support/OfflineGame.h"

namespace {

void collect(const scene::Node& n, std::set<std::string>& out) {
  if (!n.activeInHierarchy()) return;
  if (const scene::Drawable* d = n.drawable(); d && d->enabled() && !d->texture().empty())
    out.insert(d->texture());
  for (size_t i = 0; i < n.childCount(); ++i)
    if (const scene::Node* c = n.child(i)) collect(*c, out);
}

TEST(StartupPictures, AreThePicturesTheMenuDraws) {
  testsupport::OfflineGame game("startup-pictures");
  game.start();
  game.hw.run(1.0);
  MenuPage* menu = game.shown<MenuPage>();
  ASSERT_NE(menu, nullptr);
  std::set<std::string> drawn;
  collect(menu->node(), drawn);
  ASSERT_FALSE(drawn.empty());
  const std::vector<std::string> listed = prefabs::startupPictures();
  const std::set<std::string> ahead(listed.begin(), listed.end());
  for (const std::string& name : drawn)
    EXPECT_EQ(ahead.count(name), 1u) << name << " is drawn by the menu but not decoded ahead";
  for (const std::string& name : ahead)
    EXPECT_EQ(drawn.count(name), 1u) << name << " is decoded ahead but the menu does not draw it";
  // The launch picture first: it is drawn before anything else.
  EXPECT_EQ(listed.front(), prefabs::kLaunchPicture);
}

}  // namespace
