// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"
#include "scene/ScreenAutoHide.h"

namespace salvo {

namespace {

using namespace SceneLayout;

// The fleet frame's square spacing, as the incoming missile reads it.
constexpr float kMissileSquare = 0.1f;
// Where the missile camera stands from the middle of the fleet, before the fleet's scale.
const glm::vec3 kMissileCameraOffset(0.0f, 1.2f, -1.4f);

SceneObject& MakeParticles(SceneParts& parts, const std::string& name, SceneObject* parent,
                           const glm::vec3& position, ParticleKind kind, const glm::vec4& color,
                           float size, bool active) {
    SceneObject& object = MakeObject(parts, name, parent, position);
    auto& effect = object.AddComponent<ParticleEffect>();
    effect.kind = kind;
    effect.color = color;
    effect.size = size;
    object.SetActive(active);
    return object;
}

// The missile the player's shots ride on: it waits beside the player and flies to the square.
void BuildMainMissile(SceneParts& parts) {
    SceneObject& sam = MakeObject(parts, "SAM", nullptr, glm::vec3(0.35f, 0.4f, 1.0f));
    sam.tag = "SAM";
    SceneObject& body =
        MakeMesh(parts, "SAMBody", &sam, PrimitiveMesh::Capsule, parts.materials.missile,
                 glm::vec3(0.0f), glm::vec3(0.03f, 0.03f, 0.15f));
    auto* mesh = body.GetComponent<MeshRenderer>();
    mesh->enabled = false;
    SceneObject& afterBurn =
        MakeParticles(parts, "SAMAfterBurn", &sam, glm::vec3(0.0f, 0.0f, -0.09f),
                      ParticleKind::Trail, {1.0f, 0.7f, 0.3f, 1.0f}, 0.05f, false);
    auto& launch = sam.AddComponent<AudioSource>();
    // The launch itself is the firing cue; the missile carries only the sound of its flight.
    launch.clip = MakeClip(parts, "samFlight", "sounds/missile_flight.wav", 2.0f);
    auto& move = sam.AddComponent<MoveSamToLocation>();
    move.afterBurnParticle = &afterBurn;
    move.mesh = mesh;
    move.audioSource = &launch;
}

// The incoming missile seen from its own camera: it falls on the sea-floor fleet, whose frame
// puts square (col, row) at (col, -row) x 0.1 with the launch height along -z.
void BuildMissileCameraView(SceneParts& parts) {
    SceneObject* scenery = parts.scene.FindByName("FleetScenery");
    SceneObject& target = MakeObject(parts, "MissileTarget", scenery, glm::vec3(0.0f));
    SceneObject& explosion =
        MakeParticles(parts, "MissileSplash", &target, glm::vec3(0.0f), ParticleKind::Splash,
                      {0.8f, 0.9f, 1.0f, 1.0f}, 0.2f, false);
    SceneObject& hit =
        MakeParticles(parts, "MissileHit", &target, glm::vec3(0.0f), ParticleKind::Explosion,
                      {1.0f, 0.5f, 0.1f, 1.0f}, 0.25f, false);
    // The fleet below is small: full-reach bursts would fill the missile camera's view.
    for (SceneObject* burst : {&explosion, &hit})
        burst->GetComponent<ParticleEffect>()->spread = 0.3f;

    SceneObject& missile = MakeObject(parts, "IncomingMissile", scenery, glm::vec3(0.0f));
    SceneObject& body =
        MakeMesh(parts, "IncomingMissileBody", &missile, PrimitiveMesh::Capsule,
                 parts.materials.missile, glm::vec3(0.0f), glm::vec3(0.02f, 0.02f, 0.1f));
    auto* mesh = body.GetComponent<MeshRenderer>();
    mesh->enabled = false;
    SceneObject& afterBurn =
        MakeParticles(parts, "IncomingAfterBurn", &missile, glm::vec3(0.0f, 0.0f, -0.06f),
                      ParticleKind::Trail, {1.0f, 0.7f, 0.3f, 1.0f}, 0.03f, false);
    auto& impact = missile.AddComponent<AudioSource>();
    impact.clip = MakeClip(parts, "missileImpact", "sounds/mini_explosion.wav", 1.0f);

    // Above and in front of the sea-floor fleet, looking down at its middle.
    const glm::vec3 fleetMiddle = scenery->transform().TransformPoint(
        glm::vec3(0.5f * (kGridSize + 1), -0.5f * (kGridSize + 1), 0.0f) * kMissileSquare);
    SceneObject& cameraObject = MakeObject(parts, "MissileCamera", nullptr,
                                           fleetMiddle + kMissileCameraOffset * kSceneryScale);
    cameraObject.transform().LookAt(fleetMiddle);
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 30.0f;
    camera.renderTarget = "MissileCamera";

    // Square like the camera's picture, in the right column where the player looks for it.
    SceneObject& cameraScreen = MakeMesh(
        parts, "MissileCameraScreen", nullptr, PrimitiveMesh::Quad, parts.materials.missileView,
        glm::vec3(kRightColumnX, 1.55f, kPanelDepth), glm::vec3(0.85f, 0.85f, 1.0f));
    MakeText(parts, "MissileCameraTitle", &cameraScreen, glm::vec3(0.0f, 0.57f, -0.01f),
             "Incoming missile", 0.08f, glm::vec4(1.0f, 0.6f, 0.4f, 1.0f));
    cameraScreen.AddComponent<ScreenAutoHide>();
    cameraScreen.SetActive(false);
    auto& incoming = missile.AddComponent<MissedMissile>();
    incoming.targetObject = &target;
    incoming.afterBurnParticle = &afterBurn;
    incoming.explosionParticle = &explosion;
    incoming.hitParticle = &hit;
    incoming.missileCamera = &cameraObject;
    incoming.cameraScreen = &cameraScreen;
    incoming.missileObject = &missile;
    incoming.mesh = mesh;
    incoming.audioSource = &impact;
    parts.missedMissile = &missile;
}

// The self-play screen's own missile, which bursts a moment after the screen first shows.
void BuildSelfPlayMissile(SceneParts& parts) {
    SceneObject& missile = MakeMesh(parts, "SelfPlayMissile", parts.missile, PrimitiveMesh::Capsule,
                                    parts.materials.missile, glm::vec3(-0.5f, -0.1f, -0.02f),
                                    glm::vec3(0.15f, 0.03f, 0.03f));
    SceneObject& burst =
        MakeParticles(parts, "SelfPlayBurst", parts.missile, glm::vec3(-0.5f, -0.1f, -0.03f),
                      ParticleKind::Explosion, {1.0f, 0.5f, 0.1f, 1.0f}, 0.2f, false);
    auto& screen = parts.missile->AddComponent<SAMScreen>();
    screen.explosion = &burst;
    screen.SAM = &missile;
}

const Template* RegisterMiniExplosion(SceneParts& parts) {
    return parts.scene.RegisterTemplate("MiniExplosion", [](Scene& scene) -> SceneObject& {
        SceneObject& object = scene.CreateObject("MiniExplosion");
        object.transform().localPosition = glm::vec3(0.0f, 0.0f, -1.0f);
        auto& effect = object.AddComponent<ParticleEffect>();
        effect.kind = ParticleKind::Explosion;
        // A burst about the sunk ship's square: the squares beside it and the grid's title stay
        // in sight for the turn that follows.
        effect.size = 0.16f;
        effect.spread = 0.1f;
        effect.duration = 1.0f;
        return object;
    });
}

}  // namespace

void BuildEffects(SceneParts& parts) {
    BuildMainMissile(parts);
    BuildMissileCameraView(parts);
    BuildSelfPlayMissile(parts);
    const Template* miniExplosion = RegisterMiniExplosion(parts);
    auto* play = parts.play->GetComponent<PlayController>();
    play->miniExplosion = miniExplosion;
    play->lostScreen = parts.lost;
    play->wonScreen = parts.won;
    play->missedSam = parts.missedMissile->GetComponent<MissedMissile>();
}

}  // namespace salvo
