// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scene/SalvoScene.h"

#include "platform/engine/Scene.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

// Assembles the whole scene by making the shared materials once, then running a fixed series of
// builders over one SceneParts. The parts carry the scene, the options and the materials, and
// builders also leave objects in them for later steps, as BuildBoards does with the grid screens.
// The order of the calls therefore matters. Two small lookups at the end help input sources find
// objects by name.
SceneMaterials MakeMaterials(Scene& scene) {
    SceneMaterials m;
    m.panel = scene.CreateMaterial("Panel", "Unlit", {0.08f, 0.24f, 0.38f, 0.9f});
    // Deep enough that white labels on it read at better than 4.5:1.
    m.button = scene.CreateMaterial("Button", "Unlit", {0.07f, 0.3f, 0.6f, 1.0f});
    m.buttonDanger = scene.CreateMaterial("ButtonDanger", "Unlit", {0.6f, 0.12f, 0.08f, 1.0f});
    m.buttonRim = scene.CreateMaterial("ButtonRim", "Unlit", {0.7f, 0.88f, 1.0f, 1.0f});
    // Lighter than their idle faces, still 4.5:1 under a white label.
    m.buttonLit = scene.CreateMaterial("ButtonLit", "Unlit", {0.12f, 0.38f, 0.72f, 1.0f});
    m.buttonDangerLit =
        scene.CreateMaterial("ButtonDangerLit", "Unlit", {0.72f, 0.16f, 0.12f, 1.0f});
    m.buttonOutline = scene.CreateMaterial("ButtonOutline", "Unlit", {1.0f, 1.0f, 1.0f, 1.0f});
    // The squares of all three grids start with this same material, so changing its colour at run
    // time would recolour every square still showing it.
    m.tileBase = scene.CreateMaterial("TileBase", "Standard", {0.2f, 0.45f, 0.7f, 1.0f});
    m.tileLit = scene.CreateMaterial("TileLit", "Standard", {0.45f, 0.75f, 1.0f, 1.0f});
    m.tilePlacedOK = scene.CreateMaterial("TilePlacedOK", "Standard", {0.2f, 0.8f, 0.3f, 1.0f});
    m.tilePlacedError =
        scene.CreateMaterial("TilePlacedError", "Standard", {0.85f, 0.2f, 0.15f, 1.0f});
    m.tileShipPlaced =
        scene.CreateMaterial("TileShipPlaced", "Standard", {0.55f, 0.55f, 0.6f, 1.0f});
    m.hitPin = scene.CreateMaterial("HitPin", "Standard", {0.9f, 0.1f, 0.1f, 1.0f});
    m.missedPin = scene.CreateMaterial("MissedPin", "Standard", {0.95f, 0.95f, 0.95f, 1.0f});
    m.missile = scene.CreateMaterial("Missile", "Standard", {0.85f, 0.85f, 0.8f, 1.0f});
    m.indicatorBase = scene.CreateMaterial("IndicatorBase", "Unlit", {0.2f, 0.8f, 0.3f, 1.0f});
    m.indicatorHit = scene.CreateMaterial("IndicatorHit", "Unlit", {0.9f, 0.1f, 0.1f, 1.0f});
    // Set on this indicator material and not on indicatorBase, so the two differ by more than red
    // against green.
    m.indicatorHit->crossMark = true;
    m.tick = scene.CreateMaterial("Tick", "Unlit", {0.95f, 0.95f, 0.2f, 1.0f});
    m.proven = scene.CreateMaterial("Proven", "Unlit", {0.35f, 0.95f, 0.45f, 1.0f});
    m.textBand = scene.CreateMaterial("TextBand", "Unlit", {0.0f, 0.04f, 0.08f, 0.75f});
    m.model = scene.CreateMaterial("Model", "Standard", {1.0f, 1.0f, 1.0f, 1.0f});
    m.nameBand = scene.CreateMaterial("NameBand", "Unlit", {0.0f, 0.0f, 0.0f, 1.0f});
    // The alpha of 0.45 lets the tiles show through when BuildBoards lays this over the enemy
    // grid.
    m.gridShade = scene.CreateMaterial("GridShade", "Unlit", {0.0f, 0.02f, 0.05f, 0.45f});
    m.water = scene.CreateMaterial("Water", "Water", {0.05f, 0.3f, 0.45f, 0.6f});
    m.caustics = scene.CreateMaterial("Caustics", "Caustics", {0.6f, 0.9f, 1.0f, 0.3f});
    m.ground = scene.CreateMaterial("Ground", "Standard", {0.75f, 0.68f, 0.5f, 1.0f});
    m.pointerLine =
        scene.CreateMaterial("PointerLine", "Sprites/Default", {1.0f, 1.0f, 1.0f, 1.0f});
    m.pointerEnd = scene.CreateMaterial("PointerEnd", "Unlit", {1.0f, 1.0f, 1.0f, 1.0f});
    m.missileView = scene.CreateMaterial("MissileView", "Unlit", {1.0f, 1.0f, 1.0f, 1.0f});
    m.missileView->texture = "MissileCamera";
    return m;
}

}  // namespace

void BuildSalvoScene(Scene& scene, const SceneOptions& options) {
    // The parts last only until this function returns. A callback that outlives it must copy the
    // pointers it needs, as the square templates do with their looks.
    SceneParts parts{scene, options, MakeMaterials(scene)};
    // Controllers first: several look the global controller up when they are created.
    BuildControllers(parts);
    BuildScreens(parts);
    // Needs parts.board with its BoardController already in place, and fills in the placement,
    // player, enemy and missile screens.
    BuildBoards(parts);
    BuildShips(parts);
    BuildEffects(parts);
    BuildStatusPanels(parts);
    BuildLeaderboard(parts);
    BuildMenus(parts);
    BuildMultiplayer(parts);
    BuildReplays(parts);
    BuildWatch(parts);
    BuildSounds(parts);
    BuildAmbient(parts);
    BuildPlayerRig(parts);
    // Last, once the other builders have filled in the parts.
    WireControllers(parts);
}

// A number other than 1 or 2 takes the default branch, so 0 gives the Hard button just as 3 does.
// The result is a string constant: it is never null and the caller does not free it.
const char* DifficultyButtonName(int difficulty) {
    switch (difficulty) {
        case 1:
            return SceneNames::kEasyButton;
        case 2:
            return SceneNames::kRegularButton;
        default:
            return SceneNames::kHardButton;
    }
}

SceneObject* FindSceneObject(const Scene& scene, const std::string& name) {
    return scene.FindByName(name);
}

}  // namespace salvo
