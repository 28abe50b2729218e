// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/MoveSamToLocation.h"

#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Render.h"
#include "platform/engine/SceneObject.h"

namespace salvo {

// Launches a missile from a remembered resting point and hides it when the flight time is up.
// Start records that point, PerformFire runs the tween and schedules TurnOff by the name
// registered here, and Update aims the missile at its target while the mesh is enabled.
MoveSamToLocation::MoveSamToLocation() {
    RegisterInvokable("TurnOff", [this] { TurnOff(); });
}

void MoveSamToLocation::Start() {
    audioSource = gameObject().GetComponent<AudioSource>();
    startLocation = transform().GetPosition();
    if (mesh != nullptr) mesh->enabled = false;
}

void MoveSamToLocation::Update() {
    if (mesh != nullptr && mesh->enabled && targetObject != nullptr)
        transform().LookAt(targetObject->transform().GetPosition());
}

void MoveSamToLocation::PerformFire() {
    if (audioSource != nullptr) audioSource->Play();
    mesh->enabled = true;
    afterBurnParticle->SetActive(true);
    // An earlier flight moved the object away, so it goes back to rest before the tween starts
    // from there.
    transform().SetPosition(startLocation);
    Tween::MoveTo(gameObject(), targetObject->transform().GetPosition(), kFlightSeconds,
                  Easing::EaseInExpo);
    Invoke("TurnOff", kFlightSeconds);
}

void MoveSamToLocation::TurnOff() {
    afterBurnParticle->SetActive(false);
    mesh->enabled = false;
}

}  // namespace salvo
