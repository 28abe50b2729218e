// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

enum class Easing { Linear, EaseInExpo };

[[nodiscard]] float Ease(Easing easing, float t);

// Moves its object to a world position over a time; removes nothing when done.
class MoveTween : public Component {
public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float duration = 1.0f;
    Easing easing = Easing::EaseInExpo;
    double startTime = 0.0;
    bool running = false;

    void Update() override;
};

struct PathOptions {
    std::string pathName;
    float duration = 1.0f;
    Easing easing = Easing::Linear;
    bool orientToPath = false;
    float lookTime = 0.0f;
    bool loop = false;
};

// Follows a named scene path by arc length; a new animation replaces the running one.
class PathFollower : public Component {
public:
    PathOptions options;
    std::vector<glm::vec3> points;
    double startTime = 0.0;
    bool running = false;

    void Update() override;
    [[nodiscard]] glm::vec3 PointAt(float fraction) const;
};

// The tween and path animation facility.
namespace Tween {
// Exponential ease-in move to a world position.
void MoveTo(SceneObject& object, const glm::vec3& worldPosition, float seconds,
            Easing easing = Easing::EaseInExpo);
// Starts (or restarts) a path animation; an unknown path name logs a line and does nothing.
void FollowPath(SceneObject& object, const PathOptions& options);
}  // namespace Tween

}  // namespace salvo
