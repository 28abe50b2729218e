// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/XrMath.h"

#include <cmath>

namespace salvo {

GamePose FromOpenXr(const glm::vec3& position, const glm::quat& orientation) {
    // The reflection diag(1, 1, -1) turns a rotation about axis a by angle t into one about
    // (a.x, a.y, -a.z) by -t.
    return {
        {position.x, position.y, -position.z},
        glm::normalize(glm::quat(orientation.w, -orientation.x, -orientation.y, orientation.z))};
}

GamePose Compose(const GamePose& a, const GamePose& b) {
    return {a.position + a.rotation * b.position, glm::normalize(a.rotation * b.rotation)};
}

GamePose Inverse(const GamePose& pose) {
    const glm::quat inverse = glm::inverse(pose.rotation);
    return {inverse * -pose.position, inverse};
}

GamePose YawAndPosition(const GamePose& pose) {
    const glm::vec3 forward = pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Looking straight up or down leaves no heading; keep none then.
    if (std::abs(forward.x) + std::abs(forward.z) < 1e-6f) return {pose.position, {}};
    const float yaw = std::atan2(forward.x, forward.z);
    return {pose.position, glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f))};
}

Ray AimRay(const GamePose& sceneOfSeat, const XrSeat& seat, const GamePose& aim) {
    const GamePose inScene = Compose(sceneOfSeat, seat.Seat(aim));
    return {inScene.position, inScene.rotation * glm::vec3(0.0f, 0.0f, 1.0f)};
}

}  // namespace salvo
