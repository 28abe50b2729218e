// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/engine/ScenePool.h"

namespace salvo {

class SceneObject;

// Position, rotation and scale of a scene object relative to its parent. The world is y up with
// z pointing away from a seated player; Euler angles are degrees, applied z, then x, then y.
class Transform {
public:
    using ChildList = std::vector<Transform*, PoolAllocator<Transform*>>;

    Transform(SceneObject& owner, ScenePool& pool)
        : object_(&owner), children_(PoolAllocator<Transform*>(pool)) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& Object() const { return *object_; }
    [[nodiscard]] Transform* Parent() const { return parent_; }
    [[nodiscard]] const ChildList& Children() const { return children_; }

    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    [[nodiscard]] glm::vec3 GetPosition() const;
    void SetPosition(const glm::vec3& world);
    [[nodiscard]] glm::quat GetRotation() const;
    void SetRotation(const glm::quat& world);

    [[nodiscard]] glm::vec3 GetLocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    [[nodiscard]] glm::vec3 GetEulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);

    [[nodiscard]] glm::vec3 Forward() const;
    [[nodiscard]] glm::vec3 Up() const;
    [[nodiscard]] glm::vec3 Right() const;

    // Turns the object so that its forward axis points at the target.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    // Rotates about an axis given in world space, through the object's own position.
    void RotateAroundWorldAxis(const glm::vec3& axis, float degrees);

    [[nodiscard]] glm::mat4 LocalMatrix() const;
    [[nodiscard]] glm::mat4 LocalToWorld() const;
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& local) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    [[nodiscard]] static glm::quat EulerToQuat(const glm::vec3& degrees);
    [[nodiscard]] static glm::vec3 QuatToEuler(const glm::quat& rotation);

private:
    friend class Scene;
    void DetachFromParent();

    SceneObject* object_;
    Transform* parent_ = nullptr;
    // Some children here are destroyed and wait to leave the list (see Scene::DestroyNow).
    bool losingChildren_ = false;
    ChildList children_;
};

}  // namespace salvo
