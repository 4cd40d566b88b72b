#include "prefabs/SoundPrefabs.h"

#include <string>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/sound/Audio.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"

namespace prefabs {

std::string effectClip(int n) {
  return "sound/effect_" + std::to_string(n) + std::string(kSoundExtension);
}

std::string musicClip() {
  return "sound/music" + std::string(kSoundExtension);
}

void registerSoundPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kSoundLink), [](scene::World& w, scene::Node& parent) {
    scene::Node* n = w.createNode("Sound", &parent);
    n->addComponent<scene::AudioSource>();
    auto* s = n->addComponent<SoundManage>();
    s->ButtonClip = effectClip(1);
    s->DropClip = effectClip(2);
    s->BombClip = effectClip(3);
    s->Bomb2XClip = effectClip(4);
    s->Bomb4XClip = effectClip(5);
    s->DestrClip = effectClip(6);
    s->newhighscore = effectClip(7);
    s->FailClip = effectClip(8);
    s->CompletedClip = effectClip(9);
    return n;
  });
  world.registerTemplate(std::string(kMusicLink), [](scene::World& w, scene::Node& parent) {
    scene::Node* n = w.createNode("Music", &parent);
    auto* src = n->addComponent<scene::AudioSource>();
    src->clip = musicClip();
    src->loop = true;
    src->playOnStart = true;
    n->addComponent<MusicManage>();
    return n;
  });
}

}  // namespace prefabs
