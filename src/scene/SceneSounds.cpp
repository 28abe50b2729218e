#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

void BuildSounds(SceneParts& parts) {
    auto clip = [&parts](const char* name, const char* file) {
        return MakeClip(parts, name, std::string("sounds/") + file, 1.0f);
    };
    AudioClip* fireWhenReady = clip("fireWhenReady", "fire_when_ready.wav");
    AudioClip* firing = clip("firing", "firing.wav");
    AudioClip* enemyFiring = clip("enemyFiring", "enemy_firing.wav");
    AudioClip* transport = clip("transportDestroyed", "transport_destroyed.wav");
    AudioClip* battleship = clip("battleshipDestroyed", "battleship_destroyed.wav");
    AudioClip* cruiser = clip("cruiserDestroyed", "cruiser_destroyed.wav");
    AudioClip* submarine = clip("submarineDestroyed", "submarine_destroyed.wav");
    AudioClip* destroyer = clip("destroyerDestroyed", "destroyer_destroyed.wav");
    AudioClip* alarm = clip("alarm", "alarm.wav");
    AudioClip* miniExplosion = clip("miniExplosion", "mini_explosion.wav");
    auto* sound = parts.sound->GetComponent<SoundController>();
    sound->source = parts.sound->GetComponent<AudioSource>();
    sound->fireWhenReady = fireWhenReady;
    sound->firing = firing;
    sound->enemyFiring = enemyFiring;
    sound->transportDestroyed = transport;
    sound->battleshipDestroyed = battleship;
    sound->cruiserDestroyed = cruiser;
    sound->submarineDestroyed = submarine;
    sound->destroyerDestroyed = destroyer;
    sound->alarm = alarm;
    sound->miniExplosion = miniExplosion;

    // The sea itself, under everything else.
    SceneObject& sea = MakeObject(parts, "AmbientSea", nullptr, glm::vec3(0.0f));
    auto& loop = sea.AddComponent<AudioSource>();
    loop.clip = clip("ambientSea", "ambient_sea.wav");
    loop.loop = true;
    loop.playOnStart = true;
    loop.volume = 0.6f;
}

}  // namespace salvo
