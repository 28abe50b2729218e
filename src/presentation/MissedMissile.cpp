// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/MissedMissile.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {

namespace {

// Flies a missile to one grid square and shows a hit or miss effect on arrival. PerformFire places
// target and missile, starts the tween and schedules TurnOff, which in turn schedules
// TurnOffExplosion. Meanwhile Update keeps missile and camera pointed, using the mesh's enabled
// flag as the sign that a flight is under way.
constexpr float kSquareSpacing = 0.1f;
constexpr float kHitDepth = 0.0f;
constexpr float kMissDepth = 0.5f;
constexpr float kLaunchDepth = -0.3961f;
constexpr float kCameraFieldOfView = 30.0f;
constexpr float kCameraTurnRate = 4.0f;
constexpr double kExplosionSeconds = 2.0;

}  // namespace

MissedMissile::MissedMissile() {
    RegisterInvokable("TurnOff", [this] { TurnOff(); });
    RegisterInvokable("TurnOffExplosion", [this] { TurnOffExplosion(); });
}

void MissedMissile::Start() { audioSource = gameObject().GetComponent<AudioSource>(); }

void MissedMissile::Update() {
    if (mesh == nullptr || !mesh->enabled) return;
    if (targetObject != nullptr) transform().LookAt(targetObject->transform().GetPosition());
    if (missileObject == nullptr || missileCamera == nullptr) return;
    const glm::vec3 missile = missileObject->transform().GetPosition();
    if (missile.y <= kCameraFollowHeight) return;
    Transform& camera = missileCamera->transform();
    // LookAt overwrites the camera's rotation, so the old one is saved first and the new one read
    // back as the goal of the blend.
    const glm::quat current = camera.GetRotation();
    camera.LookAt(missile);
    const glm::quat towardMissile = camera.GetRotation();
    // Turns by a share of the remaining angle: a 0.02 s frame covers 4 * 0.02 = 0.08 of it.
    camera.SetRotation(
        glm::slerp(current, towardMissile, kCameraTurnRate * scene().Clock().deltaTime));
}

void MissedMissile::PerformFire(int col, int row, bool m_hasPart) {
    hasPart = m_hasPart;
    const float x = static_cast<float>(col) * kSquareSpacing;
    // Rows run downwards, so column 3, row 4 lands at about x 0.3, y -0.4.
    const float y = static_cast<float>(row) * -kSquareSpacing;
    targetObject->transform().localPosition = {x, y, m_hasPart ? kHitDepth : kMissDepth};
    if (auto* camera = missileCamera->GetComponent<Camera>())
        camera->fieldOfView = kCameraFieldOfView;
    transform().localPosition = {x, y, kLaunchDepth};
    cameraScreen->SetActive(true);
    mesh->enabled = true;
    afterBurnParticle->SetActive(true);
    // Reads the target's world position, so the target must already have been moved to its square.
    Tween::MoveTo(gameObject(), targetObject->transform().GetPosition(), kFlightSeconds,
                  Easing::EaseInExpo);
    Invoke("TurnOff", kFlightSeconds);
}

void MissedMissile::TurnOff() {
    if (audioSource != nullptr) audioSource->Play();
    (hasPart ? hitParticle : explosionParticle)->SetActive(true);
    Invoke("TurnOffExplosion", kExplosionSeconds);
    afterBurnParticle->SetActive(false);
    mesh->enabled = false;
}

void MissedMissile::TurnOffExplosion() {
    // Clears both effects, so it need not know which one TurnOff showed.
    explosionParticle->SetActive(false);
    hitParticle->SetActive(false);
}

}  // namespace salvo
