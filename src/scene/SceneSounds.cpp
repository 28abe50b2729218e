// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"
#include "presentation/CueCaptions.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

// Makes the game's sound clips and hands them to the SoundController, then adds optional captions
// and the looping sea. The parts.sound object must already carry a SoundController and an
// AudioSource. Captions watch that same source, so it is set on the controller before they are
// wired up.
void BuildSounds(SceneParts& parts) {
    // The folder is made a std::string first, because a literal and a char pointer cannot be
    // joined with a plus.
    auto clip = [&parts](const char* name, const char* file) {
        return MakeClip(parts, name, std::string("sounds/") + file, 1.0f);
    };
    // Files the clip under Speech and passes on the words spoken, so a changed recording needs its
    // text changed here as well.
    auto spoken = [&parts](const char* name, const char* file, const char* words) {
        return MakeClip(parts, name, std::string("sounds/") + file, 1.5f, AudioCategory::Speech,
                        words);
    };
    AudioClip* fireWhenReady = spoken("fireWhenReady", "fire_when_ready.wav", "Fire when ready.");
    AudioClip* firing = clip("firing", "firing.wav");
    AudioClip* enemyFiring = clip("enemyFiring", "enemy_firing.wav");
    AudioClip* transport =
        spoken("transportDestroyed", "transport_destroyed.wav", "Transport destroyed.");
    AudioClip* battleship =
        spoken("battleshipDestroyed", "battleship_destroyed.wav", "Battleship destroyed.");
    AudioClip* cruiser = spoken("cruiserDestroyed", "cruiser_destroyed.wav", "Cruiser destroyed.");
    AudioClip* submarine =
        spoken("submarineDestroyed", "submarine_destroyed.wav", "Submarine destroyed.");
    AudioClip* destroyer =
        spoken("destroyerDestroyed", "destroyer_destroyed.wav", "Destroyer destroyed.");
    AudioClip* alarm = clip("alarm", "alarm.wav");
    AudioClip* miniExplosion = clip("miniExplosion", "mini_explosion.wav");
    AudioClip* victory = clip("victory", "victory.wav");
    AudioClip* defeat = clip("defeat", "defeat.wav");
    // A new cue needs both a clip above and a field set here.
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
    sound->victory = victory;
    sound->defeat = defeat;

    // Without the option neither the watcher nor the panel is made, so other code cannot count on
    // finding them by name.
    if (parts.options.captions) {
        using namespace SceneLayout;
        // The watcher stays active while the panel it shows comes and goes.
        SceneObject& watcher = MakeObject(parts, "Captions", nullptr, glm::vec3(0.0f));
        SceneObject& panel =
            MakeScreen(parts, "CaptionPanel", &watcher, glm::vec3(kRightColumnX, 0.1f, kPanelDepth),
                       {kColumnWidth, 0.3f}, "");
        auto& captions = watcher.AddComponent<CueCaptions>();
        captions.source = sound->source;
        captions.panel = &panel;
        captions.text =
            &MakeText(parts, "CaptionText", &panel, glm::vec3(0.0f, 0.0f, -0.01f), "", 0.075f);
        // Hidden only once the component holds its panel and text, so the first caption finds both
        // ready.
        panel.SetActive(false);
    }

    // The sea itself, under everything else.
    SceneObject& sea = MakeObject(parts, "AmbientSea", nullptr, glm::vec3(0.0f));
    auto& loop = sea.AddComponent<AudioSource>();
    // Music rather than Speech, so the sea falls in another category than the spoken cues.
    loop.clip =
        MakeClip(parts, "ambientSea", "sounds/ambient_sea.wav", 10.0f, AudioCategory::Music);
    loop.loop = true;
    loop.placed = false;
    // No pointer to this source is kept here, so it has to start by itself, and the loop flag
    // keeps it going.
    loop.playOnStart = true;
    loop.volume = 0.6f;
}

}  // namespace salvo
