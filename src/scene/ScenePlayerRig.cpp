// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Scene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

// Sets up what the player sees from, is lit by and points with, as objects without a parent. The
// camera goes on the head and the light on the sun, while the pointer carries both its line and
// the ray caster that is given that line, the end marker and the reticle. Only the pointer is
// handed on, through parts.headsetPointer.
void BuildPlayerRig(SceneParts& parts) {
    SceneObject& head =
        MakeObject(parts, "HeadCamera", nullptr, glm::vec3(0.0f, SceneLayout::kEyeHeight, 0.0f));
    auto& camera = head.AddComponent<Camera>();
    camera.fieldOfView = SceneLayout::kFieldOfView;

    SceneObject& sun = MakeObject(parts, "DirectionalLight", nullptr, glm::vec3(0.0f, 10.0f, 0.0f));
    sun.transform().SetLocalEulerAngles(glm::vec3(50.0f, -30.0f, 0.0f));
    auto& light = sun.AddComponent<Light>();
    light.color = glm::vec3(0.75f, 0.9f, 1.0f);
    light.intensity = 1.1f;

    // The controller held at the right hand, pointing ahead, with its visible ray.
    SceneObject& pointer =
        MakeObject(parts, "HeadsetPointer", nullptr, glm::vec3(0.2f, 0.9f, 0.3f));
    auto& line = pointer.AddComponent<LineRenderer>();
    line.material = parts.materials.pointerLine;
    SceneObject& end =
        MakeMesh(parts, "PointerEnd", nullptr, PrimitiveMesh::Sphere, parts.materials.pointerEnd,
                 glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.02f));
    // The end marker and reticle are made without a parent, so they don't move along with the
    // pointer; the caster reaches them through these pointers.
    auto& caster = pointer.AddComponent<CustomRayCaster>();
    caster.line = &line;
    caster.pointerEnd = &end;
    caster.reticle = &MakeMesh(parts, "PointerReticle", nullptr, PrimitiveMesh::Torus,
                               parts.materials.pointerEnd, glm::vec3(0.0f, 0.0f, 3.0f),
                               glm::vec3(CustomRayCaster::kReticleIdleSize));
    // The same material the torus was built with, so the reticle starts out in its idle look and
    // idle size.
    caster.reticleIdle = parts.materials.pointerEnd;
    caster.reticleLive = parts.materials.tick;
    caster.reticle->SetActive(false);
    parts.headsetPointer = &pointer;
}

}  // namespace salvo
