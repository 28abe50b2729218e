// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
class MeshRenderer;
class AudioSource;

// The main missile: flies from its resting point to the square fired at, on either grid.
class MoveSamToLocation : public Component {
public:
    MoveSamToLocation();

    SceneObject* targetObject = nullptr;
    SceneObject* afterBurnParticle = nullptr;
    glm::vec3 startLocation{0.0f};
    MeshRenderer* mesh = nullptr;
    AudioSource* audioSource = nullptr;

    void Start() override;
    void Update() override;

    // Launches at targetObject's current position; the flight ends 2.0 s later.
    void PerformFire();
    void TurnOff();

    static constexpr float kFlightSeconds = 2.0f;
};

}  // namespace salvo
