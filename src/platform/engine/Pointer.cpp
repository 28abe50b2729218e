// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Pointer.h"

#include "platform/engine/Scene.h"

namespace salvo {
namespace {

// Climbs from the hit object through its parents, so a collider on a child still reaches its
// panel's trigger. The nearest trigger wins even when disabled.
PointerTrigger* TriggerOf(SceneObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->Parent())
        if (auto* trigger = t->Object().GetComponent<PointerTrigger>()) return trigger;
    return nullptr;
}

}  // namespace

void PointerSystem::SetRay(const glm::vec3& origin, const glm::vec3& direction) {
    origin_ = origin;
    direction_ = direction;
}

// Dropping the origin alone means no ray; the next Process then sends the exit to whatever was
// hovered.
void PointerSystem::ClearRay() { origin_.reset(); }

void PointerSystem::Click() { ++pendingClicks_; }

void PointerSystem::AimAt(const SceneObject& object) {
    const Transform& t = object.transform();
    glm::vec3 target = t.GetPosition();
    // The box's center is in the object's own frame, so it has to be taken to world space.
    if (auto* box = object.GetComponent<BoxCollider>()) target = t.TransformPoint(box->center);
    // Panels face the player, who sits on the -z side of the scene.
    SetRay(target - glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 1.0f));
}

void PointerSystem::Process() {
    PointerTrigger* now = nullptr;
    lastHit_.reset();
    if (origin_) {
        lastHit_ = scene_.PhysicsWorld().Raycast(*origin_, direction_);
        if (lastHit_) now = TriggerOf(lastHit_->object);
    }
    if (now != hovered_) {
        PointerTrigger* previous = hovered_;
        // Set before the callbacks, so a handler that asks Hovered() already sees the new trigger.
        hovered_ = now;
        if (previous && previous->enabled && previous->onPointerExit) previous->onPointerExit();
        if (hovered_ && hovered_->enabled && hovered_->onPointerEnter) hovered_->onPointerEnter();
    }
    // Clicks that find no enabled trigger are dropped, not saved. The test repeats per click
    // because a handler may disable its trigger: of two pending clicks, the second is then lost.
    for (; pendingClicks_ > 0; --pendingClicks_) {
        if (hovered_ && hovered_->enabled && hovered_->onPointerClick) {
            // Recorded first, so the handler finds its own press already counted.
            lastPressed_ = hovered_;
            ++presses_;
            hovered_->onPointerClick();
        }
    }
}

void PointerSystem::Forget(Component* component) {
    if (hovered_ == component) hovered_ = nullptr;
    if (lastPressed_ == component) lastPressed_ = nullptr;
}

}  // namespace salvo
