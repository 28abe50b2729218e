// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace salvo {

class AudioSource;
struct AudioClip;

// The game's event cues, each a one-shot layered on the one source so that cues may overlap.
class SoundController : public Component {
public:
    AudioSource* source = nullptr;
    AudioClip* fireWhenReady = nullptr;
    AudioClip* firing = nullptr;
    AudioClip* enemyFiring = nullptr;
    AudioClip* transportDestroyed = nullptr;
    AudioClip* battleshipDestroyed = nullptr;
    AudioClip* cruiserDestroyed = nullptr;
    AudioClip* submarineDestroyed = nullptr;
    AudioClip* destroyerDestroyed = nullptr;
    AudioClip* alarm = nullptr;
    AudioClip* miniExplosion = nullptr;
    // The end of a battle, won or lost.
    AudioClip* victory = nullptr;
    AudioClip* defeat = nullptr;

    void FireWhenReady();
    void Firing();
    void EnemyFiring();
    void TransportDestroyed();
    void BattleshipDestroyed();
    void CruiserDestroyed();
    void SubmarineDestroyed();
    void DestroyerDestroyed();
    void Alarm();
    void MiniExplosion();
    void Victory();
    void Defeat();

    // The same cues, heard from where they happen: the launcher, the exploding square.
    void FiringFrom(const glm::vec3& launcher);
    void MiniExplosionAt(const glm::vec3& square);

private:
    void PlayCue(const AudioClip* clip, const glm::vec3* at = nullptr);
};

}  // namespace salvo
