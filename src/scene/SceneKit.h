// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/AudioMix.h"
#include "platform/engine/Render.h"
#include "rules/GameRules.h"

namespace salvo {

class Scene;
class SceneObject;
class Transform;
struct SceneOptions;
struct AudioClip;
class GameHud;

// The looks shared by the areas of the scene.
struct SceneMaterials {
    Material* panel = nullptr;
    Material* textBand = nullptr;
    Material* nameBand = nullptr;
    // Lit and white: a model's own vertex colours show as they are.
    Material* model = nullptr;
    Material* gridShade = nullptr;
    Material* button = nullptr;
    Material* buttonDanger = nullptr;
    Material* buttonRim = nullptr;
    // A button the pointer is on: a lighter face and a white outline.
    Material* buttonLit = nullptr;
    Material* buttonDangerLit = nullptr;
    Material* buttonOutline = nullptr;
    // An enemy square the player can fire at, under the pointer.
    Material* tileLit = nullptr;
    Material* tileBase = nullptr;
    Material* tilePlacedOK = nullptr;
    Material* tilePlacedError = nullptr;
    Material* tileShipPlaced = nullptr;
    Material* hitPin = nullptr;
    Material* missedPin = nullptr;
    Material* missile = nullptr;
    Material* indicatorBase = nullptr;
    Material* indicatorHit = nullptr;
    Material* tick = nullptr;
    // The check mark beside a name its owner's key proved.
    Material* proven = nullptr;
    Material* water = nullptr;
    Material* caustics = nullptr;
    Material* ground = nullptr;
    Material* pointerLine = nullptr;
    Material* pointerEnd = nullptr;
    Material* missileView = nullptr;
};

// The objects one area of the scene makes and another one wires; filled in build order.
struct SceneParts {
    Scene& scene;
    const SceneOptions& options;
    SceneMaterials materials;

    // Controller objects, each tagged as the game looks it up.
    SceneObject* global = nullptr;
    SceneObject* board = nullptr;
    SceneObject* play = nullptr;
    SceneObject* sound = nullptr;
    SceneObject* texts = nullptr;
    SceneObject* score = nullptr;
    SceneObject* leaderboard = nullptr;
    SceneObject* fleetIndicators = nullptr;
    SceneObject* menuController = nullptr;
    SceneObject* screenController = nullptr;
    SceneObject* buttonController = nullptr;
    SceneObject* launcher = nullptr;
    SceneObject* gameManager = nullptr;
    // The game recorder, the replay player and the list of kept games.
    SceneObject* replays = nullptr;

    // Screens of the screen controller and the grids.
    SceneObject* menu = nullptr;
    SceneObject* mainMenu = nullptr;
    SceneObject* multiplayerMenu = nullptr;
    SceneObject* multiplayerCreateGame = nullptr;
    SceneObject* multiplayerJoin = nullptr;
    SceneObject* newGame = nullptr;
    SceneObject* credits = nullptr;
    SceneObject* testGame = nullptr;
    SceneObject* highScores = nullptr;
    SceneObject* lost = nullptr;
    SceneObject* won = nullptr;
    SceneObject* placement = nullptr;
    SceneObject* player = nullptr;
    SceneObject* enemy = nullptr;
    SceneObject* missile = nullptr;
    SceneObject* multiplayerWon = nullptr;
    SceneObject* multiplayerLost = nullptr;
    SceneObject* noConnection = nullptr;
    SceneObject* lostConnection = nullptr;
    SceneObject* serverIdentity = nullptr;
    SceneObject* backButtonPanel = nullptr;
    SceneObject* nameScreen = nullptr;
    SceneObject* replayScreen = nullptr;

    // Objects referenced across areas.
    SceneObject* headsetPointer = nullptr;
    SceneObject* missedMissile = nullptr;
    SceneObject* wonRankText = nullptr;
    SceneObject* surrenderButton = nullptr;
    SceneObject* leaveGameButton = nullptr;
    SceneObject* enemyGridShade = nullptr;
    TextMesh* turnText = nullptr;
    // The watchers that show the side panels and the back button with the screens they serve.
    GameHud* statusHud = nullptr;
    GameHud* backButtonHud = nullptr;
    // The soft tick of the pointer coming onto a button, made with the first button.
    AudioClip* hoverTick = nullptr;
};

// Every world position below is for a seated player at the origin looking along +z. The active
// screen stands centred in front of the eyes; the in-game panels stand in a column either side.
namespace SceneLayout {
inline constexpr float kPanelDepth = 2.5f;
inline constexpr float kEyeHeight = 1.2f;
// The head camera's vertical field of view; with the depth above it sets how big panels look.
inline constexpr float kFieldOfView = 60.0f;
// Menus and notices are authored at a base size and scaled up together, labels included.
inline constexpr float kScreenScale = 1.3f;
// Centres of the side columns, beside a grid.
inline constexpr float kLeftColumnX = -1.9f;
inline constexpr float kRightColumnX = 1.9f;
inline constexpr float kColumnWidth = 1.1f;
// Grid frames are scaled so that ten squares 1.15 apart make a grid about 2.2 m wide.
inline constexpr float kGridScale = 0.19f;
inline constexpr float kSquareSpacing = 1.15f;
// Only one grid shows at a time, so all three stand in the middle of the view at eye height.
inline constexpr float kGridCentreY = kEyeHeight;
inline constexpr float kGridCentreX = 0.0f;
// Half the distance between the first and the last square's centre, in grid units.
inline constexpr float kGridHalfSpan = (kGridSize - 1) * kSquareSpacing * 0.5f;
// The sea-floor fleet is authored at 0.1 per square and scaled up by this.
inline constexpr float kSceneryScale = 3.0f;
inline constexpr float kGroundHeight = -1.0f;
// The in-game buttons stand in the left column, below the fleet panel.
inline constexpr glm::vec3 kGameButtonSize(0.8f, 0.16f, 0.04f);
inline constexpr glm::vec3 kBackButtonPosition(kLeftColumnX, 0.55f, kPanelDepth);
// Surrender keeps well away from the back button, so one slip cannot reach the other.
inline constexpr glm::vec3 kSurrenderButtonPosition(kLeftColumnX, 0.11f, kPanelDepth);
inline constexpr glm::vec3 kLeaveButtonPosition(kLeftColumnX, 0.33f, kPanelDepth);
// A result shown beside a grid, in the right column's lower half.
inline constexpr glm::vec3 kSideResultPosition(kRightColumnX, 0.6f, kPanelDepth);
}  // namespace SceneLayout

SceneObject& MakeObject(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& localPosition,
                        const glm::vec3& localScale = glm::vec3(1.0f));

// A visible primitive under the parent.
SceneObject& MakeMesh(SceneParts& parts, const std::string& name, SceneObject* parent,
                      PrimitiveMesh mesh, Material* material, const glm::vec3& localPosition,
                      const glm::vec3& localScale);

// A model from the assets' models/ folder, sized like a primitive; the primitive stands in when
// the model cannot be read.
SceneObject& MakeModel(SceneParts& parts, const std::string& name, SceneObject* parent,
                       const std::string& model, PrimitiveMesh fallback, Material* material,
                       const glm::vec3& localPosition, const glm::vec3& localScale);

// The file name of a ship's model: its name in lower case.
[[nodiscard]] std::string ShipModelName(const ShipKind& ship);

// An in-world text panel under the parent.
TextMesh& MakeText(SceneParts& parts, const std::string& name, SceneObject* parent,
                   const glm::vec3& localPosition, const std::string& text, float characterSize,
                   const glm::vec4& color = glm::vec4(1.0f),
                   TextAnchor anchor = TextAnchor::MiddleCenter);

// A pressable box with a label: collider and pointer trigger so the ray finds it.
// A text that stands on a dark band while it has something to say, readable over any water.
TextMesh& MakeBandedText(SceneParts& parts, const std::string& name, SceneObject* parent,
                         const glm::vec3& localPosition, float characterSize);

SceneObject& MakeButton(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& localPosition, const glm::vec3& size,
                        const std::string& label, std::function<void()> onClick,
                        Material* material = nullptr);

// A backdrop panel: an upright screen object facing the player, without a collider.
SceneObject& MakeScreen(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& position, const glm::vec2& size, const std::string& title);

// A centred screen at the layout's screen scale, its contents in base units.
SceneObject& MakeCentreScreen(SceneParts& parts, const std::string& name, const glm::vec2& size,
                              const std::string& title);

// A clip whose length comes from its file (the given length when the file is missing).
AudioClip* MakeClip(SceneParts& parts, const std::string& name, const std::string& file,
                    float lengthSeconds, AudioCategory category = AudioCategory::Effects,
                    const std::string& caption = {});

// A check mark `size` high, of two strokes, centred at `localPosition`: the font has no glyph
// for one.
SceneObject& MakeCheckMark(Scene& scene, const std::string& name, Transform* parent,
                           const glm::vec3& localPosition, float size, Material* material);

// A name shown as players see it, the opponent's in a two-player game: "<prefix><name>", with a
// check mark before it when the name is proven. Left-aligned at `localPosition`.
void MakeOpponentLabel(SceneParts& parts, const std::string& name, SceneObject* parent,
                       const glm::vec3& localPosition, const std::string& prefix, float size);

// The exit button of the main menu (the back panel carries another).
SceneObject& MakeMenuExitButton(SceneParts& parts, SceneObject* parent, const glm::vec3& position);

// The areas, in build order.
void BuildControllers(SceneParts& parts);
void BuildScreens(SceneParts& parts);
void BuildMenus(SceneParts& parts);
void BuildBoards(SceneParts& parts);
void BuildShips(SceneParts& parts);
void BuildEffects(SceneParts& parts);
void BuildStatusPanels(SceneParts& parts);
void BuildLeaderboard(SceneParts& parts);
void BuildMultiplayer(SceneParts& parts);
// The replays screen and the controls of a replay; after the menus and the game buttons.
void BuildReplays(SceneParts& parts);
// A watcher's panel and the players' count of watchers; after the multiplayer screens.
void BuildWatch(SceneParts& parts);
void BuildSounds(SceneParts& parts);
void BuildAmbient(SceneParts& parts);
void BuildPlayerRig(SceneParts& parts);
void WireControllers(SceneParts& parts);

}  // namespace salvo
