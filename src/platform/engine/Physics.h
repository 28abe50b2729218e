// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class Scene;
class SceneObject;

// An oriented box in its object's frame; ray casts and contacts use it.
class BoxCollider final : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    bool isTrigger = false;
};

// A physics body: kinematic bodies stay where the game puts them; the others fall under gravity
// and report contacts with colliders through OnCollisionEnter.
class Rigidbody final : public Component {
public:
    bool isKinematic = true;
    bool useGravity = true;
    glm::vec3 velocity{0.0f};
};

struct Collision {
    SceneObject* other = nullptr;
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    float distance = 0.0f;
    SceneObject* object = nullptr;
    BoxCollider* collider = nullptr;
};

class Physics {
public:
    explicit Physics(Scene& scene) : scene_(scene) {}
    static constexpr float kGravity = -9.81f;

    // The nearest enabled collider of an active object along the ray.
    [[nodiscard]] std::optional<RaycastHit> Raycast(const glm::vec3& origin,
                                                    const glm::vec3& direction,
                                                    float maxDistance = 1000.0f) const;
    void Step(float seconds);
    void Forget(Component* component);

private:
    struct Contact {
        Rigidbody* body;
        BoxCollider* collider;
    };
    Scene& scene_;
    std::vector<Contact> contacts_;
};

}  // namespace salvo
