// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/SoundController.h"

#include "platform/engine/Audio.h"

namespace salvo {

void SoundController::PlayCue(const AudioClip* clip, const glm::vec3* at) {
    // One-shots layer on the source, so a cue never cuts off the one before it. A cue of a
    // place in the scene sounds from there.
    if (source == nullptr) return;
    if (at != nullptr)
        source->PlayOneShotAt(clip, *at);
    else
        source->PlayOneShot(clip);
}

void SoundController::FiringFrom(const glm::vec3& launcher) { PlayCue(firing, &launcher); }
void SoundController::MiniExplosionAt(const glm::vec3& square) { PlayCue(miniExplosion, &square); }

void SoundController::FireWhenReady() { PlayCue(fireWhenReady); }
void SoundController::Firing() { PlayCue(firing); }
void SoundController::EnemyFiring() { PlayCue(enemyFiring); }
void SoundController::TransportDestroyed() { PlayCue(transportDestroyed); }
void SoundController::BattleshipDestroyed() { PlayCue(battleshipDestroyed); }
void SoundController::CruiserDestroyed() { PlayCue(cruiserDestroyed); }
void SoundController::SubmarineDestroyed() { PlayCue(submarineDestroyed); }
void SoundController::DestroyerDestroyed() { PlayCue(destroyerDestroyed); }
void SoundController::Alarm() { PlayCue(alarm); }
void SoundController::MiniExplosion() { PlayCue(miniExplosion); }
void SoundController::Victory() { PlayCue(victory); }
void SoundController::Defeat() { PlayCue(defeat); }

}  // namespace salvo
