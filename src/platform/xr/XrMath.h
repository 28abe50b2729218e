// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace salvo {

// A pose in the game's left-handed world (y up, z away from the viewer).
struct GamePose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// OpenXR is right-handed with -z forward; the game is left-handed with +z forward. Mirroring z
// maps one onto the other: OpenXR's forward becomes the game's forward.
[[nodiscard]] GamePose FromOpenXr(const glm::vec3& position, const glm::quat& orientation);

// The composition a * b: b expressed in the frame of a.
[[nodiscard]] GamePose Compose(const GamePose& a, const GamePose& b);
[[nodiscard]] GamePose Inverse(const GamePose& pose);

// The part of a head's pose that a seated recentre undoes: its position and its turn about the
// vertical, not its tilt.
[[nodiscard]] GamePose YawAndPosition(const GamePose& pose);

// Seats the runtime's poses in the game: a recentre makes the head's current heading and place
// the seat's, so that every pose after it (head, eyes, controllers) is taken from there.
class XrSeat {
public:
    // The head's pose as the runtime reports it; returns it seated.
    [[nodiscard]] GamePose SeatHead(const GamePose& raw) {
        lastHead_ = raw;
        return Compose(offset_, raw);
    }
    [[nodiscard]] GamePose Seat(const GamePose& raw) const { return Compose(offset_, raw); }
    void Recenter() { offset_ = Inverse(YawAndPosition(lastHead_)); }
    // The runtime recentred its own space: the game's correction no longer applies.
    void Reset() { offset_ = {}; }

private:
    GamePose offset_;
    GamePose lastHead_;
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// The pointer ray in the scene of a hand's aim pose as the runtime reports it: from the
// controller's tip along its forward axis, seated, then placed where the seated space sits.
[[nodiscard]] Ray AimRay(const GamePose& sceneOfSeat, const XrSeat& seat, const GamePose& aim);

}  // namespace salvo
