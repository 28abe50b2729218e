// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/GameHud.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using namespace SceneLayout;

// Builds the score, sinkings and fleet panels under one parent and connects their texts and blocks
// to the controllers that change them during play. The objects in parts.texts and
// parts.fleetIndicators must already carry those controllers. BuildStatusPanels runs both builders
// before it gathers the panels by name for the GameHud. Within a panel a smaller z is nearer the
// player, so the dark bands at -0.005 lie behind the texts at -0.01.
const glm::vec4 kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const glm::vec4 kHeading(0.85f, 0.93f, 1.0f, 1.0f);

// The status texts: last scoring event and running score on the left, sinkings on the right.
void BuildTextPanels(SceneParts& parts, SceneObject* hud) {
    SceneObject& left =
        MakeScreen(parts, "LeftStatusPanel", hud, glm::vec3(kLeftColumnX, 2.2f, kPanelDepth),
                   {kColumnWidth, 0.45f}, "");
    // The losses and a score below zero are pure red, which reads only on near black.
    MakeMesh(parts, "LeftStatusBand", &left, PrimitiveMesh::Quad, parts.materials.nameBand,
             glm::vec3(0.0f, 0.0f, -0.005f), glm::vec3(kColumnWidth - 0.08f, 0.37f, 1.0f));
    TextMesh& left1 =
        MakeText(parts, "Left1Text", &left, glm::vec3(0.0f, 0.11f, -0.01f), "", 0.1f);
    // The running score starts at "0", while the event and sinking texts start empty.
    TextMesh& left2 =
        MakeText(parts, "Left2Text", &left, glm::vec3(0.0f, -0.08f, -0.01f), "0", 0.14f);
    SceneObject& right =
        MakeScreen(parts, "RightStatusPanel", hud, glm::vec3(kRightColumnX, 2.25f, kPanelDepth),
                   {kColumnWidth, 0.35f}, "");
    TextMesh& right1 =
        MakeText(parts, "Right1Text", &right, glm::vec3(0.0f, -0.07f, -0.01f), "", 0.075f);
    // Whose turn it is, above the sinkings.
    parts.turnText = &MakeText(parts, "TurnText", &right, glm::vec3(0.0f, 0.08f, -0.01f), "",
                               0.075f, glm::vec4(1.0f, 0.9f, 0.35f, 1.0f));
    auto* texts = parts.texts->GetComponent<TextScreensController>();
    texts->left1 = &left1;
    texts->left2 = &left2;
    texts->right1 = &right1;
}

// The fleet panel: one block per part of the player's ships, and the opponent's ship names.
void BuildFleetPanel(SceneParts& parts, SceneObject* hud) {
    SceneObject& panel =
        MakeScreen(parts, "FleetIndicatorPanel", hud, glm::vec3(kLeftColumnX, 1.3f, kPanelDepth),
                   {kColumnWidth, 1.1f}, "Fleet");
    MakeText(parts, "FleetPanelOwnHeading", &panel, glm::vec3(-0.27f, 0.36f, -0.01f), "Yours",
             0.072f, kHeading);
    MakeText(parts, "FleetPanelEnemyHeading", &panel, glm::vec3(0.24f, 0.36f, -0.01f), "Theirs",
             0.072f, kHeading);
    // The sunk ships' names turn pure red, which reads only on near black.
    MakeMesh(parts, "FleetPanelNameBand", &panel, PrimitiveMesh::Quad, parts.materials.nameBand,
             glm::vec3(0.24f, -0.08f, -0.005f), glm::vec3(0.52f, 0.8f, 1.0f));
    // Filled in fleet order, ship by ship and part by part, which the field list further down
    // relies on.
    MeshRenderer* indicators[kFleetSquares] = {};
    TextMesh* enemyNames[kFleet.size()] = {};
    int next = 0;
    for (std::size_t ship = 0; ship < kFleet.size(); ++ship) {
        // One line per ship, shared by its blocks and the opponent's name: the first at 0.24, the
        // fifth at -0.40. The name band reaches from 0.32 down to -0.48 and so covers all five.
        const float y = 0.24f - ship * 0.16f;
        // Parts count from 1 to match the block names, such as "T1Indicator". Part 1 is centred at
        // -0.435 and part 5 at -0.095; with a width of 0.07 the last block ends at -0.06, just
        // short of the name band's edge at -0.02.
        for (int part = 1; part <= kFleet[ship].length; ++part) {
            SceneObject& block = MakeMesh(
                parts, std::string(kFleet[ship].initial) + std::to_string(part) + "Indicator",
                &panel, PrimitiveMesh::Cube, parts.materials.indicatorBase,
                glm::vec3(-0.52f + part * 0.085f, y, -0.01f), glm::vec3(0.07f, 0.1f, 0.01f));
            // The index runs on across ships instead of starting again: the Transport fills 0 to
            // 4, so the Battleship's first block is 5.
            indicators[next++] = block.GetComponent<MeshRenderer>();
        }
        enemyNames[ship] =
            &MakeText(parts, "Enemy" + std::string(kFleet[ship].name) + "Text", &panel,
                      glm::vec3(0.24f, y, -0.01f), std::string(kFleet[ship].name), 0.1f, kGreen);
    }
    auto* fleet = parts.fleetIndicators->GetComponent<FleetIndicatorController>();
    // Must follow the order in which the blocks were made: 5 is B1, 9 is C1, 12 is S1 and 15 is
    // D1. If an entry were left out, the last pointer would be null and the loop below would write
    // through it. A change to the fleet or its ship lengths has to be made here too.
    MeshRenderer** fields[kFleetSquares] = {
        &fleet->T1, &fleet->T2, &fleet->T3, &fleet->T4, &fleet->T5, &fleet->B1,
        &fleet->B2, &fleet->B3, &fleet->B4, &fleet->C1, &fleet->C2, &fleet->C3,
        &fleet->S1, &fleet->S2, &fleet->S3, &fleet->D1, &fleet->D2};
    for (int i = 0; i < kFleetSquares; ++i) *fields[i] = indicators[i];
    // The material the blocks were built with, so a block set back to it looks as it did at the
    // start.
    fleet->baseMaterial = parts.materials.indicatorBase;
    fleet->hitMaterial = parts.materials.indicatorHit;
    // The numbers are positions in kFleet, so reordering the fleet would put names in the wrong
    // fields.
    fleet->EnemyTransport = enemyNames[0];
    fleet->EnemyBattleship = enemyNames[1];
    fleet->EnemyCruiser = enemyNames[2];
    fleet->EnemySubmarine = enemyNames[3];
    fleet->EnemyDestroyer = enemyNames[4];
}

}  // namespace

void BuildStatusPanels(SceneParts& parts) {
    SceneObject& hud = MakeObject(parts, "StatusPanels", nullptr, glm::vec3(0.0f));
    BuildTextPanels(parts, &hud);
    BuildFleetPanel(parts, &hud);
    parts.statusHud = &hud.AddComponent<GameHud>();
    // The lookup is by name, so these strings must match those given to MakeScreen above. The
    // GameHud sits on the parent, which is not among its own panels.
    parts.statusHud->panels = {parts.scene.FindByName("LeftStatusPanel"),
                               parts.scene.FindByName("RightStatusPanel"),
                               parts.scene.FindByName("FleetIndicatorPanel")};
}

}  // namespace salvo
