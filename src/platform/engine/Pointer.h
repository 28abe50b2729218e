// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Physics.h"

namespace salvo {

class Scene;

// The bindings an object reacts to when the controller's ray points at it or selects it. A
// disabled trigger receives nothing; it still stops the ray, as the collider is still there.
class PointerTrigger : public Component {
public:
    std::function<void()> onPointerEnter;
    std::function<void()> onPointerExit;
    std::function<void()> onPointerClick;
};

// The pointer event system. An input source (mouse, autoplay bot, test) sets the ray and presses
// the trigger; events are dispatched during the next event pump, on the main thread.
class PointerSystem {
public:
    explicit PointerSystem(Scene& scene) : scene_(scene) {}

    void SetRay(const glm::vec3& origin, const glm::vec3& direction);
    void ClearRay();
    void Click();

    // The hit of the latest ray, for drawing the pointer line.
    [[nodiscard]] const std::optional<RaycastHit>& LastHit() const { return lastHit_; }
    [[nodiscard]] std::optional<glm::vec3> RayOrigin() const { return origin_; }
    [[nodiscard]] glm::vec3 RayDirection() const { return direction_; }
    [[nodiscard]] PointerTrigger* Hovered() const { return hovered_; }
    // The trigger the last click reached, and how many clicks reached a trigger so far: a
    // button tells a fresh press of its own by the count.
    [[nodiscard]] PointerTrigger* LastPressed() const { return lastPressed_; }
    [[nodiscard]] unsigned long long Presses() const { return presses_; }

    // Aims the ray straight at the object's collider from a point in front of it, as a player
    // points at a thing before pulling the trigger (Click).
    void AimAt(const SceneObject& object);

    void Process();
    void Forget(Component* component);

private:
    Scene& scene_;
    std::optional<glm::vec3> origin_;
    glm::vec3 direction_{0.0f, 0.0f, 1.0f};
    int pendingClicks_ = 0;
    std::optional<RaycastHit> lastHit_;
    PointerTrigger* hovered_ = nullptr;
    PointerTrigger* lastPressed_ = nullptr;
    unsigned long long presses_ = 0;
};

}  // namespace salvo
