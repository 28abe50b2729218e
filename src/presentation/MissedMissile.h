// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
class MeshRenderer;
class AudioSource;

// The missile-camera missile of the opponent's shots at the player's grid: a camera follows it
// and a screen in the main scene shows the picture; on arrival a hit or miss effect plays.
class MissedMissile : public Component {
public:
    MissedMissile();

    SceneObject* targetObject = nullptr;
    SceneObject* afterBurnParticle = nullptr;
    SceneObject* explosionParticle = nullptr;
    SceneObject* hitParticle = nullptr;
    SceneObject* missileCamera = nullptr;
    SceneObject* cameraScreen = nullptr;
    SceneObject* missileObject = nullptr;
    MeshRenderer* mesh = nullptr;
    AudioSource* audioSource = nullptr;
    bool hasPart = false;

    void Start() override;
    void Update() override;

    void PerformFire(int col, int row, bool m_hasPart);
    void TurnOff();
    void TurnOffExplosion();

    static constexpr float kFlightSeconds = 2.1f;
    // Above this height the missile camera turns to follow the missile.
    static constexpr float kCameraFollowHeight = 150.0f;
};

}  // namespace salvo
