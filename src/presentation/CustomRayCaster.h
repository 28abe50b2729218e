// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace salvo {

class LineRenderer;
class Material;
class SceneObject;

// Draws the controller's pointer ray, 0.5 units long and fading out, and moves an end marker to
// the last point where the ray met a collider.
class CustomRayCaster : public Component {
public:
    LineRenderer* line = nullptr;
    SceneObject* pointerEnd = nullptr;
    // A ring around the ray's end, facing back along it: small and white on what takes no
    // press, larger and yellow on what does.
    SceneObject* reticle = nullptr;
    Material* reticleIdle = nullptr;
    Material* reticleLive = nullptr;
    static constexpr float kReticleIdleSize = 0.035f;
    static constexpr float kReticleLiveSize = 0.06f;
    glm::vec3 endPosition{0.0f};

    void Start() override;
    void Update() override;

    void ShootPointer(const glm::vec3& targetPosition, const glm::vec3& direction);
    void SetLineRenderer();

    static constexpr float kLineWidth = 0.007f;
    static constexpr float kLineLength = 0.5f;
};

}  // namespace salvo
