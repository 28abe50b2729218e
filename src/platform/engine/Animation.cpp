// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Animation.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo {

// Moves scene objects by the scene's clock. MoveTo and FollowPath fill in a component on the
// object, reusing one already there, stamp its start time and set it running. Each Update then
// turns the elapsed time into a fraction, eases it and sets the position, and stops at fraction 1
// unless a path loops. Positions are computed afresh from the start time, so uneven frames add no
// drift.
float Ease(Easing easing, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (easing) {
        case Easing::EaseInExpo:
            // The curve starts at 2^-10, about 0.001, so t = 0 needs its own exact 0; t = 0.5
            // gives 2^-5, about 0.031.
            return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Easing::Linear:
        default:
            return t;
    }
}

void MoveTween::Update() {
    if (!running) return;
    const double elapsed = scene().Clock().time - startTime;
    // A zero or negative duration counts as finished, which avoids the division and lands on the
    // target at the first update.
    const float t = duration > 0.0f ? static_cast<float>(elapsed / duration) : 1.0f;
    // The curve ends at 1.0 exactly only at t = 1; land on the target at the end.
    transform().SetPosition(t >= 1.0f ? to : glm::mix(from, to, Ease(easing, t)));
    if (t >= 1.0f) running = false;
}

glm::vec3 PathFollower::PointAt(float fraction) const {
    // With no points the object keeps its place.
    if (points.empty()) return transform().GetPosition();
    if (points.size() == 1) return points.front();
    // Runs every frame of every flight: the segment lengths are summed twice rather than stored.
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    // Distance left to walk. With segments of 3 and 1 and fraction 0.875 this is 3.5: the first
    // segment uses up 3, and the point lies halfway along the second.
    float remaining = std::clamp(fraction, 0.0f, 1.0f) * total;
    const std::size_t last = points.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const float length = glm::length(points[i + 1] - points[i]);
        // The last segment takes whatever is left, so rounding in the subtractions cannot carry
        // the walk past the end.
        if (remaining <= length || i + 1 == last) {
            // Two equal neighbouring points make a segment of length 0; going straight to its end
            // avoids 0 / 0.
            const float local = length > 0.0f ? std::min(remaining / length, 1.0f) : 1.0f;
            return glm::mix(points[i], points[i + 1], local);
        }
        remaining -= length;
    }
    return points.back();
}

void PathFollower::Update() {
    if (!running) return;
    double elapsed = scene().Clock().time - startTime;
    // Wraps the time, so 7 s into a 3 s loop counts as 1 s.
    if (options.loop && options.duration > 0.0f) elapsed = std::fmod(elapsed, options.duration);
    float t = options.duration > 0.0f ? static_cast<float>(elapsed / options.duration) : 1.0f;
    if (!options.loop && t >= 1.0f) {
        t = 1.0f;
        running = false;
    }
    const glm::vec3 previous = transform().GetPosition();
    const glm::vec3 next = PointAt(Ease(options.easing, t));
    transform().SetPosition(next);
    const glm::vec3 travel = next - previous;
    // A step this short gives no usable direction, so the rotation is left as it was.
    if (options.orientToPath && glm::length(travel) > 1e-5f) {
        // LookAt overwrites the rotation, so the current one is saved before the wanted one is
        // read back. With a frame of 0.02 s and a lookTime of 0.1 s, a fifth of the remaining turn
        // is made.
        const glm::quat current = transform().GetRotation();
        transform().LookAt(next + travel);
        const glm::quat wanted = transform().GetRotation();
        const float dt = scene().Clock().deltaTime;
        const float blend = options.lookTime > 0.0f ? std::min(1.0f, dt / options.lookTime) : 1.0f;
        transform().SetRotation(glm::slerp(current, wanted, blend));
    }
}

namespace Tween {

void MoveTo(SceneObject& object, const glm::vec3& worldPosition, float seconds, Easing easing) {
    auto* tween = object.GetComponent<MoveTween>();
    if (!tween) tween = &object.AddComponent<MoveTween>();
    // Starting from the present position lets a call during a running move redirect it without a
    // jump.
    tween->from = object.transform().GetPosition();
    tween->to = worldPosition;
    tween->duration = seconds;
    tween->easing = easing;
    tween->startTime = object.scene().Clock().time;
    tween->running = true;
}

void FollowPath(SceneObject& object, const PathOptions& options) {
    const std::vector<glm::vec3>* path = object.scene().FindPath(options.pathName);
    if (!path) {
        Log("Tween::FollowPath: no path named \"" + options.pathName + "\"");
        return;
    }
    auto* follower = object.GetComponent<PathFollower>();
    if (!follower) follower = &object.AddComponent<PathFollower>();
    follower->options = options;
    follower->points = *path;
    follower->startTime = object.scene().Clock().time;
    follower->running = true;
}

}  // namespace Tween
}  // namespace salvo
