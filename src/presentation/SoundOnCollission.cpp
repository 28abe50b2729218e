// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/SoundOnCollission.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"

namespace salvo {

// Looks up the object's own audio source once at start, then plays it on ground contact; without a
// source or a known other object, a collision is ignored.
void SoundOnCollission::Start() { source = gameObject().GetComponent<AudioSource>(); }

void SoundOnCollission::OnCollisionEnter(const Collision& collision) {
    if (source == nullptr || collision.other == nullptr) return;
    if (collision.other->tag == "Ground") source->Play();
}

}  // namespace salvo
