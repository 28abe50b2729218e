// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/CustomRayCaster.h"

#include <glm/gtx/quaternion.hpp>
#include <limits>

#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace salvo {

namespace {

// Draws the pointer ray and marks where it meets a collider. Start finds or adds the line renderer
// and sets its look; Update then picks the ray's origin and direction and passes them to
// ShootPointer. That casts the ray through the physics world, moves the end marker and reticle,
// and rewrites the line's two points.
constexpr glm::vec4 kRayStartColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kRayEndColour{1.0f, 1.0f, 1.0f, 0.0f};

}  // namespace

void CustomRayCaster::Start() {
    line = gameObject().GetComponent<LineRenderer>();
    if (line == nullptr) line = &gameObject().AddComponent<LineRenderer>();
    SetLineRenderer();
}

void CustomRayCaster::SetLineRenderer() {
    // Two points to match the two colours below; ShootPointer replaces them each frame.
    line->positions = {glm::vec3(0.0f), glm::vec3(0.0f)};
    line->width = kLineWidth;
    line->enabled = true;
    line->material = scene().CreateMaterial("PointerRay", "Sprites/Default", glm::vec4(1.0f));
    line->colors = {kRayStartColour, kRayEndColour};
}

void CustomRayCaster::Update() {
    // The platform's pointer system owns the controller ray; without one (no input source yet)
    // the ray follows this object's own pose.
    const PointerSystem& pointer = scene().Pointer();
    if (const std::optional<glm::vec3> origin = pointer.RayOrigin())
        ShootPointer(*origin, pointer.RayDirection());
    else
        ShootPointer(transform().GetPosition(), transform().Forward());
}

void CustomRayCaster::ShootPointer(const glm::vec3& targetPosition, const glm::vec3& direction) {
    // The cast has no length limit, so the reticle can sit far beyond the end of the short visible
    // line.
    const auto hit = scene().PhysicsWorld().Raycast(targetPosition, direction,
                                                    std::numeric_limits<float>::infinity());
    // On a miss, endPosition and the marker keep the last hit.
    if (hit) {
        endPosition = hit->point;
        if (pointerEnd != nullptr) pointerEnd->transform().SetPosition(endPosition);
    }
    if (reticle != nullptr) {
        if (reticle->activeSelf() != hit.has_value()) reticle->SetActive(hit.has_value());
        if (hit) {
            // The look depends on the pointer system's hovered trigger, not on the collider hit
            // here; a disabled trigger counts as idle.
            const PointerTrigger* over = scene().Pointer().Hovered();
            const bool live = over != nullptr && over->enabled;
            const float size = live ? kReticleLiveSize : kReticleIdleSize;
            Transform& ring = reticle->transform();
            // Just in front of the surface, its axis (the torus's y) along the ray.
            ring.SetPosition(hit->point - glm::normalize(direction) * 0.01f);
            // glm::rotation expects unit vectors, hence the normalised direction.
            ring.SetRotation(
                glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), -glm::normalize(direction)));
            // The ring is flattened along its axis: a live size of 0.06 gives a y scale of 0.024.
            ring.localScale = glm::vec3(size, size * 0.4f, size);
            if (auto* look = reticle->GetComponent<MeshRenderer>())
                look->material = live ? reticleLive : reticleIdle;
        }
    }
    if (line == nullptr) return;
    // The direction is used as given, so the line is kLineLength long only when it has unit
    // length.
    line->positions = {targetPosition, targetPosition + kLineLength * direction};
}

}  // namespace salvo
