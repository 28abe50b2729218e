// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/WindowView.h"

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace salvo {

// Camera math without state: one function widens a vertical field of view for narrow windows, the
// other builds an off-centre frustum from four signed half-angles.
float WindowFieldOfView(float fieldOfView, float aspect) {
    if (aspect >= kLayoutAspect || aspect <= 0.0f) return fieldOfView;
    // Scaling the tangent keeps tanHalf * aspect, the horizontal extent, constant: 90 degrees at
    // aspect 8/9 doubles the tangent to 2, giving about 126.9 degrees.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f) * kLayoutAspect / aspect;
    return glm::degrees(2.0f * std::atan(tanHalf));
}

glm::mat4 ProjectionFromFov(float angleLeft, float angleRight, float angleUp, float angleDown,
                            float nearClip, float farClip) {
    return glm::frustum(nearClip * std::tan(angleLeft), nearClip * std::tan(angleRight),
                        nearClip * std::tan(angleDown), nearClip * std::tan(angleUp), nearClip,
                        farClip);
}

}  // namespace salvo
