// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/SoundController.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Transform.h"

namespace salvo {

void SoundController::PlayCue(const AudioClip* clip, const glm::vec3* at) {
    // One-shots layer on the source, so a cue never cuts off the one before it. A cue of a
    // place in the scene sounds from there: the source stands there while the cue starts.
    if (source == nullptr) return;
    Transform& place = source->transform();
    const glm::vec3 home = place.localPosition;
    if (at != nullptr) place.SetPosition(*at);
    source->PlayOneShot(clip);
    place.localPosition = home;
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
