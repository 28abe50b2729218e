// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/SceneObject.h"

namespace salvo {
namespace {

// Converts between the local pose a scene object stores and the world pose derived from it. Only
// local values are kept and no matrix is cached, so a world read walks up through the ancestors
// and a moved parent shows in its children on the next read. World setters undo the parent's pose
// and store a local value. A link is held at both ends, the child's parent_ and the parent's
// children_, so reparenting changes both before the object's activity is refreshed.
constexpr glm::vec3 kAxisX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kAxisY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kAxisZ{0.0f, 0.0f, 1.0f};

// Maps an angle into 0 up to 359.9995: -30 becomes 330, and -0.0001 becomes 359.9999 and then
// snaps to 0, so rounding noise around zero doesn't read as a full turn.
float NormalizeDegrees(float degrees) {
    float result = std::fmod(degrees, 360.0f);
    if (result < 0.0f) result += 360.0f;
    if (result >= 359.9995f) result = 0.0f;
    return result;
}

}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Only a move that keeps the world pose needs it; building a grid parents hundreds of
    // objects without.
    const glm::vec3 worldPosition = worldPositionStays ? GetPosition() : glm::vec3(0.0f);
    // Both world values must be read before the detach, while the old parent still counts.
    const glm::quat worldRotation =
        worldPositionStays ? GetRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    object_->RefreshHierarchyActivity();
    if (worldPositionStays) {
        // The new parent is linked by now, so the setters solve for local values under it.
        // localScale is left as it was, so the world scale can change.
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
    object_->RefreshHierarchyActivity();
}

glm::mat4 Transform::LocalMatrix() const {
    // Translation * rotation * scale, written out: ray casts and the renderer build it for every
    // object every frame, and the general products multiply by zeros and ones.
    const glm::mat3 rotation = glm::mat3_cast(localRotation);
    // Scaling the columns of the rotation is the same as multiplying by the scale on the right: it
    // acts along the object's own axes, before the turn.
    return {glm::vec4(rotation[0] * localScale.x, 0.0f),
            glm::vec4(rotation[1] * localScale.y, 0.0f),
            glm::vec4(rotation[2] * localScale.z, 0.0f), glm::vec4(localPosition, 1.0f)};
}

glm::mat4 Transform::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::GetPosition() const {
    // The object's own position lies in its parent's space, so its own rotation and scale play no
    // part.
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

glm::quat Transform::GetRotation() const {
    return parent_ ? parent_->GetRotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    // Normalizing keeps rounding errors from building up when turns are applied again and again.
    localRotation = glm::normalize(parent_ ? glm::inverse(parent_->GetRotation()) * world : world);
}

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(glm::radians(degrees.x), kAxisX);
    const glm::quat qy = glm::angleAxis(glm::radians(degrees.y), kAxisY);
    const glm::quat qz = glm::angleAxis(glm::radians(degrees.z), kAxisZ);
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& rotation) {
    // Inverse of EulerToQuat: R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Within about 0.26 degrees of x = ±90 the y and z turns share an axis and can't be told
        // apart. z stays 0 and y takes the whole turn: (90, 30, 10) reads back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {NormalizeDegrees(glm::degrees(x)), NormalizeDegrees(glm::degrees(y)),
            NormalizeDegrees(glm::degrees(z))};
}

glm::vec3 Transform::GetLocalEulerAngles() const { return QuatToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation = EulerToQuat(degrees);
}
glm::vec3 Transform::GetEulerAngles() const { return QuatToEuler(GetRotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::Forward() const { return GetRotation() * kAxisZ; }
glm::vec3 Transform::Up() const { return GetRotation() * kAxisY; }
glm::vec3 Transform::Right() const { return GetRotation() * kAxisX; }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 direction = target - GetPosition();
    // At the target itself there is no direction, and normalizing would give NaN, so the rotation
    // stays.
    if (glm::length(direction) < 1e-6f) return;
    const glm::vec3 forward = glm::normalize(direction);
    glm::vec3 up = worldUp;
    // An up within about 0.8 degrees of the line of sight makes the cross product vanish; with the
    // default up, z is then perpendicular enough.
    if (std::abs(glm::dot(forward, glm::normalize(up))) > 0.9999f) up = kAxisZ;
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::vec3 trueUp = glm::cross(forward, right);
    SetRotation(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

void Transform::RotateAroundWorldAxis(const glm::vec3& axis, float degrees) {
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The turn goes on the left to act in world axes; on the right it would act in the object's
    // own.
    SetRotation(turn * GetRotation());
}

}  // namespace salvo
