// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <array>

#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Scene.h"
#include "presentation/GridWreck.h"
#include "rules/GameRules.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using namespace SceneLayout;

// Scenery ships stand 0.1 apart per square in their frame, which is scaled up and stands over the
// sea floor to the right of the panels, where the player sees it past the right column.
constexpr float kSceneryStep = 0.1f;
// Laid flat: rows run towards the player and the frame's -z points up, so the incoming missile
// of the missile-camera view falls onto the ships from above.
const glm::vec3 kSceneryOrigin(3.0f, kGroundHeight + 0.4f, 8.5f);
const glm::vec3 kSceneryTilt(90.0f, 0.0f, 0.0f);
const glm::vec3 kParked(-100.0f, -100.0f, -100.0f);

// Where each ship's middle lies from its model's pivot, in squares along the ship, in fleet
// order: the pivot stands on the pointed part while placing and on the anchor part on the
// player's grid.
struct ShipCentres {
    float placement;
    float player;
};

constexpr std::array<ShipCentres, kFleet.size()> kCentres{{
    {0.0f, 0.0f},   // Transport: pivot on T3 in both
    {-0.5f, 0.5f},  // Battleship: pointed square holds B3; anchor B2
    {0.0f, 0.0f},   // Cruiser: C2 in both
    {0.0f, 0.0f},   // Submarine: S2 in both
    {0.5f, -0.5f},  // Destroyer: pointed square holds D1; anchor D2
}};

// A ship model on a grid screen, in grid units; the pivot is the object's own origin.
SceneObject& MakeGridModel(SceneParts& parts, const std::string& name, SceneObject* screen,
                           const ShipKind& ship, float centre, const std::string& file) {
    SceneObject& model = MakeObject(parts, name, screen, glm::vec3(0.0f));
    const float middle = centre * kSquareSpacing;
    SceneObject& hull = MakeModel(parts, name + "Hull", &model, file, PrimitiveMesh::Capsule,
                                  parts.materials.model, glm::vec3(middle, 0.0f, -0.6f),
                                  glm::vec3(ship.length * kSquareSpacing - 0.2f, 0.75f, 0.8f));
    model.AddComponent<ShipManager>().partList = {&hull};
    model.SetActive(false);
    return model;
}

SceneObject& MakeHull(SceneParts& parts, const std::string& name, SceneObject* parent,
                      const ShipKind& ship) {
    SceneObject& hull = MakeObject(parts, name, parent, glm::vec3(0.0f));
    // Up from the hull is the frame's -z.
    MakeModel(parts, name + "Body", &hull, ShipModelName(ship), PrimitiveMesh::Capsule,
              parts.materials.model, glm::vec3(0.0f, 0.0f, -0.02f),
              glm::vec3(ship.length * kSceneryStep - 0.01f, 0.07f, 0.08f));
    return hull;
}

// The sea-floor ship of the scenery: a physics body that thuds when it meets the ground.
SceneObject& MakeSceneryShip(SceneParts& parts, SceneObject* scenery, const ShipKind& ship,
                             AudioClip* groundThud) {
    SceneObject& hull = MakeHull(parts, std::string(ship.name) + "Enviroment", scenery, ship);
    auto& collider = hull.AddComponent<BoxCollider>();
    collider.size = glm::vec3(ship.length * kSceneryStep, 0.05f, 0.05f);
    auto& body = hull.AddComponent<Rigidbody>();
    body.isKinematic = true;
    auto& source = hull.AddComponent<AudioSource>();
    source.clip = groundThud;
    hull.AddComponent<SoundOnCollission>();
    hull.transform().SetPosition(kParked);
    return hull;
}

const Template* RegisterWreck(SceneParts& parts, const ShipKind& ship) {
    const std::string name = "Destroyed" + std::string(ship.name);
    Material* material = parts.materials.model;
    const int length = ship.length;
    const std::string model = ShipModelName(ship) + "_wreck";
    return parts.scene.RegisterTemplate(
        name, [name, material, length, model](Scene& scene) -> SceneObject& {
            SceneObject& wreck = scene.CreateObject(name);
            SceneObject& body = scene.CreateObject(name + "Body", &wreck.transform());
            // Wrecks stand in the world, not in the fleet's frame: they take its scale here.
            body.transform().localScale =
                glm::vec3(length * kSceneryStep, 0.07f, 0.07f) * kSceneryScale;
            // It takes the rotation of the fleet frame's ship it replaces, and lists.
            body.transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, 12.0f));
            auto& renderer = body.AddComponent<MeshRenderer>();
            renderer.mesh = PrimitiveMesh::Capsule;
            renderer.model = model;
            renderer.material = material;
            auto& smoke = wreck.AddComponent<ParticleEffect>();
            smoke.kind = ParticleKind::Bubbles;
            smoke.loop = true;
            smoke.size = 0.05f * kSceneryScale;
            return wreck;
        });
}

}  // namespace

void BuildShips(SceneParts& parts) {
    constexpr std::size_t kShips = kFleet.size();
    SceneObject* placementModels[kShips] = {};
    SceneObject* playerModels[kShips] = {};
    SceneObject* scenery[kShips] = {};
    const Template* wrecks[kShips] = {};
    SceneObject& seaFloorFleet =
        MakeObject(parts, "FleetScenery", nullptr, kSceneryOrigin, glm::vec3(kSceneryScale));
    seaFloorFleet.transform().SetLocalEulerAngles(kSceneryTilt);
    AudioClip* groundThud = MakeClip(parts, "shipHitsGround", "sounds/ship_hits_ground.wav", 1.0f);
    for (std::size_t i = 0; i < kShips; ++i) {
        const ShipKind& ship = kFleet[i];
        placementModels[i] =
            &MakeGridModel(parts, std::string(ship.name) + "Model", parts.placement, ship,
                           kCentres[i].placement, ShipModelName(ship));
        playerModels[i] =
            &MakeGridModel(parts, std::string(ship.name) + "ModelPlayer", parts.player, ship,
                           kCentres[i].player, ShipModelName(ship));
        // Where the player's sunk ship stood, its wreck.
        auto& wreck = parts.scene.CreateObject(std::string(ship.name) + "GridWreck")
                          .AddComponent<GridWreck>();
        wreck.ship = playerModels[i];
        wreck.wreck = &MakeGridModel(parts, std::string(ship.name) + "WreckPlayer", parts.player,
                                     ship, kCentres[i].player, ShipModelName(ship) + "_wreck");
        wreck.kind = &ship;
        scenery[i] = &MakeSceneryShip(parts, &seaFloorFleet, ship, groundThud);
        wrecks[i] = RegisterWreck(parts, ship);
    }
    auto* board = parts.board->GetComponent<BoardController>();
    SceneObject** models[] = {&board->transportModel, &board->battleshipModel, &board->cruiserModel,
                              &board->submarineModel, &board->destroyerModel};
    SceneObject** modelsPlayer[] = {&board->transportModelPlayer, &board->battleshipModelPlayer,
                                    &board->cruiserModelPlayer, &board->submarineModelPlayer,
                                    &board->destroyerModelPlayer};
    SceneObject** enviroments[] = {&board->transportEnviroment, &board->battleshipEnviroment,
                                   &board->cruiserEnviroment, &board->submarineEnviroment,
                                   &board->destroyerEnviroment};
    for (std::size_t i = 0; i < kShips; ++i) {
        *models[i] = placementModels[i];
        *modelsPlayer[i] = playerModels[i];
        *enviroments[i] = scenery[i];
    }
    auto* play = parts.play->GetComponent<PlayController>();
    Rigidbody** bodies[] = {&play->transport, &play->battleship, &play->cruiser, &play->submarine,
                            &play->destroyer};
    const Template** wreckFields[] = {
        &play->destroyedTransportTemplate, &play->destroyedBattleshipTemplate,
        &play->destroyedCruiserTemplate, &play->destroyedSubmarineTemplate,
        &play->destroyedDestroyerTemplate};
    for (std::size_t i = 0; i < kShips; ++i) {
        *bodies[i] = scenery[i]->GetComponent<Rigidbody>();
        *wreckFields[i] = wrecks[i];
    }
}

}  // namespace salvo
