// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>

namespace salvo {

// The scene is laid out for a 16:9 view. A narrower window widens the vertical field of view of
// the camera that draws to it, so that the side columns stay in sight; a wider one keeps the
// camera's own. The renderer and the pointer ray both see through this.
inline constexpr float kLayoutAspect = 16.0f / 9.0f;
[[nodiscard]] float WindowFieldOfView(float fieldOfView, float aspect);

// The projection of a headset eye's field of view, given as the tangent-space angles OpenXR
// reports (radians; left and down negative), for a view matrix looking down -z.
[[nodiscard]] glm::mat4 ProjectionFromFov(float angleLeft, float angleRight, float angleUp,
                                          float angleDown, float nearClip, float farClip);

}  // namespace salvo
