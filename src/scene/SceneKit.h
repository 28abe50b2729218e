#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Render.h"

namespace salvo {

class Scene;
class SceneObject;
class Transform;
struct SceneOptions;
struct AudioClip;

// The looks shared by the areas of the scene.
struct SceneMaterials {
    Material* panel = nullptr;
    Material* button = nullptr;
    Material* buttonDanger = nullptr;
    Material* tileBase = nullptr;
    Material* tilePlacedOK = nullptr;
    Material* tilePlacedError = nullptr;
    Material* tileShipPlaced = nullptr;
    Material* hitPin = nullptr;
    Material* missedPin = nullptr;
    Material* shipHull = nullptr;
    Material* shipDeck = nullptr;
    Material* wreck = nullptr;
    Material* missile = nullptr;
    Material* indicatorBase = nullptr;
    Material* indicatorHit = nullptr;
    Material* tick = nullptr;
    Material* water = nullptr;
    Material* caustics = nullptr;
    Material* ground = nullptr;
    Material* rock = nullptr;
    Material* coral = nullptr;
    Material* animal = nullptr;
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
    SceneObject* backButtonPanel = nullptr;

    // Objects referenced across areas.
    SceneObject* headsetPointer = nullptr;
    SceneObject* missedMissile = nullptr;
    SceneObject* wonRankText = nullptr;
    SceneObject* surrenderButton = nullptr;
    SceneObject* leaveGameButton = nullptr;
};

// Every world position below is for a seated player at the origin looking along +z.
namespace SceneLayout {
inline constexpr float kPanelDepth = 3.0f;
inline constexpr float kEyeHeight = 1.2f;
// Grid frames are scaled so that ten squares 1.15 apart make a grid about 1.3 m wide.
inline constexpr float kGridScale = 0.12f;
inline constexpr float kSquareSpacing = 1.15f;
inline constexpr int kGridSize = 10;
}  // namespace SceneLayout

SceneObject& MakeObject(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& localPosition,
                        const glm::vec3& localScale = glm::vec3(1.0f));

// A visible primitive under the parent.
SceneObject& MakeMesh(SceneParts& parts, const std::string& name, SceneObject* parent,
                      PrimitiveMesh mesh, Material* material, const glm::vec3& localPosition,
                      const glm::vec3& localScale);

// An in-world text panel under the parent.
TextMesh& MakeText(SceneParts& parts, const std::string& name, SceneObject* parent,
                   const glm::vec3& localPosition, const std::string& text, float characterSize,
                   const glm::vec4& color = glm::vec4(1.0f),
                   TextAnchor anchor = TextAnchor::MiddleCenter);

// A pressable box with a label: collider and pointer trigger so the ray finds it.
SceneObject& MakeButton(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& localPosition, const glm::vec3& size,
                        const std::string& label, std::function<void()> onClick,
                        Material* material = nullptr);

// A backdrop panel: an upright screen object facing the player, without a collider.
SceneObject& MakeScreen(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& position, const glm::vec2& size, const std::string& title);

AudioClip* MakeClip(SceneParts& parts, const std::string& name, const std::string& file,
                    float lengthSeconds);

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
void BuildSounds(SceneParts& parts);
void BuildAmbient(SceneParts& parts);
void BuildPlayerRig(SceneParts& parts);
void WireControllers(SceneParts& parts);

}  // namespace salvo
