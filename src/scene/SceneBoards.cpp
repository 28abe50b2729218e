// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "presentation/ButtonFeedback.h"
#include "presentation/LandingSound.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using namespace SceneLayout;

// A world position in the right column, in the units of a grid screen's frame.
glm::vec3 RightColumnInGrid(float worldY, float inFront) {
    const glm::vec2 origin(kGridCentreX - kGridHalfSpan * kGridScale,
                           kGridCentreY + kGridHalfSpan * kGridScale);
    return {(kRightColumnX - origin.x) / kGridScale, (worldY - origin.y) / kGridScale, inFront};
}
// Tiles are thin slabs; pins stand out in front of them, towards the player.
constexpr float kTileThickness = 0.2f;
constexpr float kPinSize = 0.45f;
constexpr float kPinDepth = -0.6f;

enum class GridKind { Placement, Player, Enemy };

struct SquareLooks {
    Material* base;
    Material* placedOK;
    Material* placedError;
    Material* shipPlaced;
    Material* hitPin;
    Material* missedPin;
    // An enemy square the player can fire at, under the pointer.
    Material* lit = nullptr;
    // What a shot landing on the square sounds like; none where another sound tells it.
    AudioClip* hitSound = nullptr;
    AudioClip* missSound = nullptr;
};

// A hit is an X and a miss a round peg, so they differ in shape as well as in colour.
SceneObject& MakePin(Scene& scene, SceneObject& square, const char* name, Material* material,
                     PrimitiveMesh shape) {
    SceneObject& pin = scene.CreateObject(name, &square.transform());
    // Undo the tile's flat scale so the pin stays round.
    pin.transform().localScale = glm::vec3(kPinSize, kPinSize, kPinSize / kTileThickness);
    pin.transform().localPosition = glm::vec3(0.0f, 0.0f, kPinDepth / kTileThickness);
    auto& renderer = pin.AddComponent<MeshRenderer>();
    renderer.mesh = shape;
    renderer.material = material;
    pin.SetActive(false);
    return pin;
}

SceneObject& MakeEffect(Scene& scene, SceneObject& square, const char* name, ParticleKind kind,
                        const glm::vec4& color, AudioClip* sound) {
    SceneObject& effect = scene.CreateObject(name, &square.transform());
    effect.transform().localPosition = glm::vec3(0.0f, 0.0f, kPinDepth / kTileThickness);
    auto& particles = effect.AddComponent<ParticleEffect>();
    particles.kind = kind;
    particles.color = color;
    // A burst the size of a few squares: the squares around it stay readable and aimable.
    particles.size = 0.3f;
    particles.spread = 0.3f;
    // The effect starts when the shot lands, and with it the sound of the landing.
    if (sound != nullptr) effect.AddComponent<LandingSound>().clip = sound;
    effect.SetActive(false);
    return effect;
}

// One square of a grid: tile, collider and trigger, pins and effects, and the bindings of its grid.
SceneObject& BuildSquare(Scene& scene, const std::string& name, GridKind kind,
                         const SquareLooks& looks) {
    SceneObject& square = scene.CreateObject(name);
    square.transform().localScale = glm::vec3(1.0f, 1.0f, kTileThickness);
    auto& tile = square.AddComponent<MeshRenderer>();
    tile.mesh = PrimitiveMesh::Cube;
    tile.material = looks.base;
    // The player's own grid is never pointed at; without colliders it costs the rays nothing.
    if (kind != GridKind::Player) square.AddComponent<BoxCollider>();
    auto& trigger = square.AddComponent<PointerTrigger>();
    SceneObject& hitPin = MakePin(scene, square, "HitPin", looks.hitPin, PrimitiveMesh::Cross);
    SceneObject& missedPin =
        MakePin(scene, square, "MissedPin", looks.missedPin, PrimitiveMesh::Sphere);
    SceneObject& explosion = MakeEffect(scene, square, "ExplosionParticle", ParticleKind::Explosion,
                                        {1.0f, 0.5f, 0.1f, 1.0f}, looks.hitSound);
    SceneObject& splash = MakeEffect(scene, square, "MissedParticle", ParticleKind::Splash,
                                     {0.8f, 0.9f, 1.0f, 1.0f}, looks.missSound);
    auto& boardSquare = square.AddComponent<BoardSquare>();
    boardSquare.explosionParticle = &explosion;
    boardSquare.missedParticle = &splash;
    boardSquare.baseMaterial = looks.base;
    boardSquare.placedOK = looks.placedOK;
    boardSquare.placedError = looks.placedError;
    boardSquare.shipPlaced = looks.shipPlaced;
    boardSquare.hitPin = &hitPin;
    boardSquare.missedPin = &missedPin;
    boardSquare.player = kind == GridKind::Player;
    boardSquare.rend = &tile;
    switch (kind) {
        case GridKind::Enemy: {
            trigger.onPointerClick = [&boardSquare] { boardSquare.CheckHit(); };
            // Lit only while it takes a shot: a square already fired at, or out of turn, has its
            // trigger off and shows nothing under the pointer.
            auto& feedback = square.AddComponent<ButtonFeedback>();
            feedback.trigger = &trigger;
            feedback.face = &tile;
            feedback.idle = looks.base;
            feedback.lit = looks.lit;
            break;
        }
        case GridKind::Placement:
            trigger.onPointerEnter = [&boardSquare] { boardSquare.CheckPosition(); };
            trigger.onPointerClick = [&boardSquare] { boardSquare.PlaceShip(); };
            break;
        case GridKind::Player:
            break;
    }
    return square;
}

const Template* RegisterSquareTemplate(SceneParts& parts, const std::string& name, GridKind kind) {
    const SceneMaterials& m = parts.materials;
    SquareLooks looks{m.tileBase, m.tilePlacedOK, m.tilePlacedError, m.tileShipPlaced,
                      m.hitPin,   m.missedPin,    m.tileLit};
    // The opponent's shots are heard in the missile camera; the player's land here.
    if (kind == GridKind::Enemy) {
        MakeObject(parts, LandingSound::kSourceName, nullptr, glm::vec3(0.0f, kGridCentreY, 2.5f))
            .AddComponent<AudioSource>();
        looks.hitSound = MakeClip(parts, "shotHits", "sounds/hit_impact.wav", 0.8f);
        looks.missSound = MakeClip(parts, "shotMisses", "sounds/miss_splash.wav", 0.72f);
    }
    return parts.scene.RegisterTemplate(name, [name, kind, looks](Scene& scene) -> SceneObject& {
        return BuildSquare(scene, name, kind, looks);
    });
}

// A grid screen: its frame has square (1, 1) at the origin and is scaled to a comfortable size;
// everything else on it is placed in grid units.
SceneObject& MakeGridScreen(SceneParts& parts, const std::string& name, const std::string& title) {
    const glm::vec3 origin(kGridCentreX - kGridHalfSpan * kGridScale,
                           kGridCentreY + kGridHalfSpan * kGridScale, kPanelDepth);
    SceneObject& screen = MakeObject(parts, name, nullptr, origin, glm::vec3(kGridScale));
    MakeMesh(parts, name + "Backdrop", &screen, PrimitiveMesh::Cube, parts.materials.panel,
             glm::vec3(kGridHalfSpan, -kGridHalfSpan, 0.5f), glm::vec3(12.0f, 12.4f, 0.2f));
    MakeText(parts, name + "Title", &screen, glm::vec3(kGridHalfSpan, 1.25f, -0.2f), title, 0.7f,
             glm::vec4(0.85f, 0.95f, 1.0f, 1.0f));
    screen.SetActive(false);
    return screen;
}

template <typename Builder>
void AddGridBuilder(SceneObject& screen, const Template* square) {
    auto& builder = screen.AddComponent<Builder>();
    builder.square = square;
    builder.rows = kGridSize;
    builder.cols = kGridSize;
    builder.space = kSquareSpacing;
}

void BuildPlacementControls(SceneParts& parts) {
    // Ship to place, then the two buttons, then the help, down the right column.
    constexpr float kUnits = 1.0f / kGridScale;
    SceneObject* panels[kFleet.size()] = {};
    for (std::size_t i = 0; i < kFleet.size(); ++i) {
        const char* name = SceneNames::kShipPanels[i];
        panels[i] = &MakeScreen(parts, name, parts.placement, RightColumnInGrid(1.8f, 0.0f),
                                {kColumnWidth * kUnits, 2.6f}, "");
        const std::string text = "Place your " + std::string(kFleet[i].name) + "\n" +
                                 std::to_string(kFleet[i].length) + " squares";
        MakeText(parts, std::string(name) + "Text", panels[i], glm::vec3(0.0f, 0.0f, -0.2f), text,
                 0.5f);
        panels[i]->SetActive(false);
    }
    // On a panel of its own: over the open sea floor the lines would not read. No taller than
    // its lines, so that it stays clear of the ready button above it.
    SceneObject& help =
        MakeScreen(parts, "PlacementHelpPanel", parts.placement, RightColumnInGrid(0.3f, 0.0f),
                   {kColumnWidth * kUnits, 1.75f}, "");
    MakeText(parts, "PlacementHelp", &help, glm::vec3(0.0f, 0.0f, -0.2f),
             "Point at a square to preview,\npull the trigger to place.\nRotate turns the "
             "ship;\nRandom fleet places all five.",
             0.37f);
    auto* board = parts.board->GetComponent<BoardController>();
    std::function<void()> rotate = [board] { board->RotateShip(); };
    std::function<void()> ready = [board] { board->ReadyToPlay(); };
    std::function<void()> randomFleet = [board] { board->PlaceRandomFleet(); };
    board->transportScreen = panels[0];
    board->battleshipScreen = panels[1];
    board->cruiserScreen = panels[2];
    board->submarineScreen = panels[3];
    board->destroyerScreen = panels[4];
    const glm::vec3 buttonSize(0.8f * kUnits, 0.18f * kUnits, 0.3f);
    SceneObject& rotateButton =
        MakeButton(parts, SceneNames::kRotateButton, parts.placement,
                   RightColumnInGrid(1.2f, -0.3f), buttonSize, "Rotate", std::move(rotate));
    SceneObject& randomFleetButton = MakeButton(parts, SceneNames::kRandomFleetButton,
                                                parts.placement, RightColumnInGrid(0.9f, -0.3f),
                                                buttonSize, "Random fleet", std::move(randomFleet));
    // Apart from the random fleet button: a quick second press must not start the battle.
    SceneObject& readyButton =
        MakeButton(parts, SceneNames::kReadyButton, parts.placement, RightColumnInGrid(0.6f, -0.3f),
                   buttonSize, "Ready", std::move(ready));
    readyButton.SetActive(false);
    board->rotateButton = &rotateButton;
    board->readyButton = &readyButton;
    board->randomFleetButton = &randomFleetButton;
}

}  // namespace

void BuildBoards(SceneParts& parts) {
    const Template* placementSquare =
        RegisterSquareTemplate(parts, "PlacementSquare", GridKind::Placement);
    const Template* playerSquare = RegisterSquareTemplate(parts, "PlayerSquare", GridKind::Player);
    const Template* enemySquare = RegisterSquareTemplate(parts, "EnemySquare", GridKind::Enemy);

    parts.placement = &MakeGridScreen(parts, SceneNames::kPlacementScreen, "Place your fleet");
    parts.player = &MakeGridScreen(parts, SceneNames::kPlayerScreen, "Your fleet");
    parts.enemy = &MakeGridScreen(parts, SceneNames::kEnemyScreen, "Enemy waters");
    // Laid over the enemy grid while it takes no shots.
    parts.enemyGridShade = &MakeMesh(
        parts, "EnemyGridShade", parts.enemy, PrimitiveMesh::Quad, parts.materials.gridShade,
        glm::vec3(kGridHalfSpan, -kGridHalfSpan, -0.8f), glm::vec3(10.9f, 10.9f, 1.0f));
    parts.enemyGridShade->SetActive(false);
    AddGridBuilder<BuildPlacementBoard>(*parts.placement, placementSquare);
    AddGridBuilder<BuildPlayerBoard>(*parts.player, playerSquare);
    AddGridBuilder<BuildEnemyBoard>(*parts.enemy, enemySquare);
    BuildPlacementControls(parts);

    // Shown only while the computer plays itself, beside the player's grid it fires at: in front
    // of the grid its pins would cover it.
    constexpr float kUnits = 1.0f / kGridScale;
    parts.missile = &MakeScreen(parts, SceneNames::kMissileScreen, parts.player,
                                RightColumnInGrid(1.8f, 0.0f), {kColumnWidth * kUnits, 2.6f}, "");
    MakeText(parts, "MissileScreenText", parts.missile, glm::vec3(0.0f, 0.0f, -0.2f),
             "Self-play\n\nThe computer is firing\nat a random fleet", 0.45f);
    parts.missile->SetActive(false);

    auto* board = parts.board->GetComponent<BoardController>();
    board->shipPlacementScreen = parts.placement;
    board->playerScreen = parts.player;
    board->enemyScreen = parts.enemy;
    board->missileScreen = parts.missile;
}

}  // namespace salvo
