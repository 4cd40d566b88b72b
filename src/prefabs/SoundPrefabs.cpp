#include "prefabs/SoundPrefabs.h"

#include <string>

#include "scene/core/Node.h"
#include "scene/core/World.h"
#include "scene/sound/Audio.h"
#include "sound/MusicManage.h"
#include "sound/SoundManage.h"

namespace prefabs {

namespace {

std::string effect(int n) {
  return "sound/effect_" + std::to_string(n) + ".ogg";
}

}  // namespace

void registerSoundPrefabs(scene::World& world) {
  world.registerTemplate(std::string(kSoundLink), [](scene::World& w, scene::Node& parent) {
    scene::Node* n = w.createNode("Sound", &parent);
    n->addComponent<scene::AudioSource>();
    auto* s = n->addComponent<SoundManage>();
    s->ButtonClip = effect(1);
    s->DropClip = effect(2);
    s->BombClip = effect(3);
    s->Bomb2XClip = effect(4);
    s->Bomb4XClip = effect(5);
    s->DestrClip = effect(6);
    s->newhighscore = effect(7);
    s->FailClip = effect(8);
    s->CompletedClip = effect(9);
    return n;
  });
  world.registerTemplate(std::string(kMusicLink), [](scene::World& w, scene::Node& parent) {
    scene::Node* n = w.createNode("Music", &parent);
    auto* src = n->addComponent<scene::AudioSource>();
    src->clip = "sound/music.ogg";
    src->loop = true;
    src->playOnStart = true;
    n->addComponent<MusicManage>();
    return n;
  });
}

}  // namespace prefabs
