#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

// The level editor's page, for the controller's editor slot.
inline constexpr std::string_view kEditorPageLink = "EditorPage";

// Needs the text prefabs (captions).
void registerEditorPrefabs(scene::World& world);

}  // namespace prefabs
