// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "board/GridBuilder.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/FleetIndicatorController.h"
#include "presentation/MoveSamToLocation.h"
#include "presentation/ScreenController.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"

namespace salvo {
namespace {

// Clears the last battle away and sets the scene up for the next one: an ordinary game, a
// self-play game, a rematch or a watcher's pair of grids. The square lists are shared by all of
// them, so the old grids are torn down before new ones are built. An ordinary game stops at manual
// placement, while self-play places both fleets at random and hands over to ReadyToPlayTest. A
// rematch raises a flag on the local network cube, lowers it by a delayed call and runs the
// ordinary start.
constexpr int kColourWhite = 1;
// The delay before TurnOffWantsRematch runs, and so how long the rematch flag stays raised.
constexpr double kRematchPulse = 2.0;
const glm::vec3 kUpsideDown{0.0f, 0.0f, 180.0f};
const glm::vec3 kUpright{0.0f, 0.0f, 0.0f};
// Where the scenery pieces wait until the battle places them under the ships.
const glm::vec3 kParkedScenery{-100.0f, -100.0f, -100.0f};

// Gives nullptr both when there is no local cube and when the cube lacks the component, so callers
// need one check.
MultiplayerCubeManager* LocalCube() {
    SceneObject* cube = MultiplayerCubeManager::LocalPlayerInstance;
    return cube ? cube->GetComponent<MultiplayerCubeManager>() : nullptr;
}

}  // namespace

// Leaves all three lists empty: until a grid is built again FindSquare returns nullptr for every
// position, and record pointers taken earlier dangle.
void BoardController::TearDownGrids() {
    for (auto* squares : {&playerSquares, &placementSquares, &enemnySquares}) {
        for (BoardSquareList& record : *squares) {
            // The objects go at the end of the frame; a shot still in flight on one of them
            // must not report into the game that replaces it.
            if (BoardSquare* square = record.BoardSquare) {
                square->retired_ = true;
                // A missile still flying at the square would follow a destroyed object.
                if (square->SAM && square->SAM->targetObject == record.GO)
                    square->SAM->targetObject = nullptr;
            }
            scene().Destroy(record.GO);
        }
        *squares = std::vector<BoardSquareList>();
    }
}

// The list is emptied along with the wrecks, so a second call does not destroy the same objects
// again.
void BoardController::TearDownWrecks() {
    PlayController* playController = globalController->playController;
    for (SceneObject* wreck : playController->destroyedShips) scene().Destroy(wreck);
    playController->destroyedShips = {};
}

void BoardController::MakeShipBodiesKinematic() {
    PlayController* playController = globalController->playController;
    for (Rigidbody* body :
         {playController->transport, playController->battleship, playController->cruiser,
          playController->submarine, playController->destroyer})
        body->isKinematic = true;
}

// Leaves the scene waiting for the player's first ship. The empty titles put the grids' own back,
// in case a watcher's titles were set before.
void BoardController::StartNewGame() {
    ScreenController::Instance->TurnOffAllScreens();
    SetGridTitles("", "");
    globalController->fleetIndicators->SetPlayerFleetIndicatorsToBase();
    globalController->fleetIndicators->SetEnemyShipTextToBase();
    // Both totals are zeroed before UpdateScore, which would otherwise run on the last game's
    // numbers.
    globalController->score->score = 0;
    globalController->score->finalScore = 0;
    globalController->text->UpdateScore();
    globalController->text->SetLeft1Text("", kColourWhite);
    globalController->text->SetRight1Text("", kColourWhite);
    TearDownGrids();
    MultiplayerGameManager::instance->CanPlaceShips = true;
    // In multiplayer no computer fleet is drawn, and enemnySquares stays empty at this point.
    if (!globalController->isMultiplayer) BuildEnemyBoard();
    globalController->playController->firstShotsCount = 0;
    globalController->playController->consecutiveHits = 0;
    TearDownWrecks();
    MakeShipBodiesKinematic();

    const auto scenery = {transportEnviroment, battleshipEnviroment, cruiserEnviroment,
                          submarineEnviroment, destroyerEnviroment};
    for (SceneObject* piece : scenery) piece->transform().SetLocalEulerAngles(kUpsideDown);
    for (SceneObject* piece : scenery) piece->transform().SetPosition(kParkedScenery);
    for (SceneObject* piece : scenery) piece->SetActive(true);

    const auto playerModels = {transportModelPlayer, battleshipModelPlayer, cruiserModelPlayer,
                               submarineModelPlayer, destroyerModelPlayer};
    const auto placementModels = {transportModel, battleshipModel, cruiserModel, submarineModel,
                                  destroyerModel};
    for (SceneObject* model : playerModels) model->transform().SetLocalEulerAngles(kUpright);
    // PlaceShip gives a model a quarter turn for a ship along a column and does not turn it back
    // for one along a row, so the upright angle has to be restored before placement starts.
    for (SceneObject* model : placementModels) model->transform().SetLocalEulerAngles(kUpright);

    shipPlacementScreen->SetActive(true);
    rotateButton->SetActive(true);
    // Stays hidden until SelectNextShip has run past the last ship.
    readyButton->SetActive(false);
    for (SceneObject* model : placementModels) model->SetActive(false);
    // The empty initial tells SelectNextShip to begin with the first ship of the fleet; a leftover
    // initial would make it carry on from the middle.
    currentShipInitial = "";
    transportScreen->SetActive(true);
    SelectNextShip();
    shipPlacementScreen->GetComponent<BuildPlacementBoard>()->BuildGrid();
}

// Places both fleets without the player. It sets testmode and does not clear it again.
void BoardController::StartTestGame(int difficulty) {
    globalController->testmode = true;
    TearDownGrids();
    // The previous test game's wrecks go too: a long run would otherwise pile up thousands of
    // them, and every frame and memory with them.
    TearDownWrecks();
    BuildEnemyBoard();
    globalController->playController->firstShotsCount = 0;
    MakeShipBodiesKinematic();

    const auto scenery = {transportEnviroment, battleshipEnviroment, cruiserEnviroment,
                          submarineEnviroment, destroyerEnviroment};
    for (SceneObject* piece : scenery) piece->transform().SetLocalEulerAngles(kUpsideDown);
    for (SceneObject* piece : scenery) piece->SetActive(true);

    const auto playerModels = {transportModelPlayer, battleshipModelPlayer, cruiserModelPlayer,
                               submarineModelPlayer, destroyerModelPlayer};
    const auto placementModels = {transportModel, battleshipModel, cruiserModel, submarineModel,
                                  destroyerModel};
    for (SceneObject* model : playerModels) model->SetActive(true);
    for (SceneObject* model : playerModels) model->transform().SetLocalEulerAngles(kUpright);
    for (SceneObject* model : placementModels) model->transform().SetLocalEulerAngles(kUpright);
    for (SceneObject* piece : scenery) piece->transform().SetPosition(kParkedScenery);
    for (SceneObject* model : placementModels) model->SetActive(false);

    // The grid has to stand before the fleet is placed: CanFit counts a missing square as free and
    // WriteShip skips it, so on an empty list every ship would vanish without an error.
    shipPlacementScreen->GetComponent<BuildPlacementBoard>()->BuildGrid();
    BuildPlayerBoard();
    // Comes last, when both grids hold their fleets and the models are reset.
    ReadyToPlayTest();
}

void BoardController::PrepareWatchGrids(const std::string& firstTitle,
                                        const std::string& secondTitle) {
    ScreenController::Instance->TurnOffAllScreens();
    TearDownGrids();
    TearDownWrecks();
    // BuildGrid is called on the components directly, because this class's BuildEnemyBoard would
    // also place a fleet. The salvo:: prefix is needed since member functions of the same names
    // hide the component types here.
    playerScreen->GetComponent<salvo::BuildPlayerBoard>()->BuildGrid();
    enemyScreen->GetComponent<salvo::BuildEnemyBoard>()->BuildGrid();
    for (auto* squares : {&playerSquares, &enemnySquares})
        for (BoardSquareList& record : *squares) {
            // The part is cleared before RunStart, so the square starts with no ship on it.
            record.BoardSquare->hasPart = false;
            record.BoardSquare->shipPart.clear();
            record.BoardSquare->RunStart();
        }
    // Has to follow the building of the enemy grid: it walks enemnySquares, and with an empty list
    // no trigger would be switched off.
    UpdatePlayerEventTriggers(false);
    // Nobody's ships stand on a watcher's grids. The grid's ship models stay afloat, out of
    // sight: a model gone from its grid is what a wreck shows for.
    for (SceneObject* model : {transportModelPlayer, battleshipModelPlayer, cruiserModelPlayer,
                               submarineModelPlayer, destroyerModelPlayer})
        if (model) {
            model->transform().SetPosition(kParkedScenery);
            model->SetActive(true);
        }
    for (SceneObject* model : {transportModel, battleshipModel, cruiserModel, submarineModel,
                               destroyerModel, transportEnviroment, battleshipEnviroment,
                               cruiserEnviroment, submarineEnviroment, destroyerEnviroment})
        if (model) model->SetActive(false);
    SetGridTitles(firstTitle, secondTitle);
}

// Finds each title as a child named after its screen, so a screen called Grid needs a child called
// GridTitle. The scene's text is saved before the first overwrite: a call with "Blue" stores the
// original and shows Blue, and a later call with an empty string shows the original again.
void BoardController::SetGridTitles(const std::string& playerTitle, const std::string& enemyTitle) {
    const std::pair<SceneObject*, const std::string*> grids[] = {{playerScreen, &playerTitle},
                                                                 {enemyScreen, &enemyTitle}};
    for (std::size_t i = 0; i < 2; ++i) {
        SceneObject* text = grids[i].first->FindChild(grids[i].first->name + "Title");
        auto* mesh = text ? text->GetComponent<TextMesh>() : nullptr;
        // A screen without such a text is passed over, and the other one still gets its title.
        if (!mesh) continue;
        // The scene's own titles come back for the player's next game.
        if (ownTitles_[i].empty()) ownTitles_[i] = mesh->text;
        mesh->text = grids[i].second->empty() ? ownTitles_[i] : *grids[i].second;
    }
}

// Removes squares and wrecks only; models, scores and titles stay as they are.
void BoardController::ClearBoards() {
    TearDownGrids();
    TearDownWrecks();
}

// Checks the cube before changing anything, so an ended session leads back to the menu with no
// flag raised and no grid torn down.
void BoardController::StartRematch() {
    MultiplayerCubeManager* cube = LocalCube();
    if (!cube) {
        // The session ended while the result screen was up: there is nobody to play again.
        Log("BoardController::StartRematch: no local network cube; the session has ended");
        if (ScreenController::Instance) ScreenController::Instance->BackToMain();
        return;
    }
    cube->wantsRematch = true;
    MultiplayerGameManager::instance->processedSurrender = false;
    // The string must match the name registered in the constructor, which is how the delayed call
    // finds its method.
    Invoke("TurnOffWantsRematch", kRematchPulse);
    StartNewGame();
}

void BoardController::TurnOffWantsRematch() {
    // The peer may have left meanwhile, and the service removes the cubes with the room.
    if (MultiplayerCubeManager* cube = LocalCube()) cube->wantsRematch = false;
}

}  // namespace salvo
