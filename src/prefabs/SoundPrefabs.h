#pragma once

#include <string_view>

namespace scene {
class World;
}

namespace prefabs {

inline constexpr std::string_view kSoundLink = "Sound_link";
inline constexpr std::string_view kMusicLink = "Music_link";

// The effect player with its nine clips and the music player with the looping music.
void registerSoundPrefabs(scene::World& world);

}  // namespace prefabs
