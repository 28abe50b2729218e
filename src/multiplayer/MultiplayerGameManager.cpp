// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MultiplayerGameManager.h"

#include <string>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "presentation/ButtonController.h"
#include "presentation/ScreenController.h"
#include "presentation/SoundController.h"

namespace salvo {

namespace {

constexpr const char* kEnemyCubeTag = "EnemyTargetCube";
constexpr double kShotSettleSeconds = 2.0;
constexpr float kSamePositionDistanceSquared = 1e-10f;

// The limit applies to the squared distance, so points closer than 0.00001 apart count as the
// same, since 0.00001 squared is 1e-10.
bool SamePosition(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < kSamePositionDistanceSquared;
}

// Takes a pointer to the member, so one helper serves each button and does nothing while the
// controller or that button is absent.
void SetButtonActive(SceneObject* ButtonController::*button, bool active) {
    if (ButtonController::Instance && ButtonController::Instance->*button)
        (ButtonController::Instance->*button)->SetActive(active);
}

}  // namespace

MultiplayerGameManager::MultiplayerGameManager() {
    RegisterInvokable("ContinueEnemyMove", [this] { ContinueEnemyMove(); });
}

void MultiplayerGameManager::Awake() {
    if (!instance) instance = this;
    if (NetworkService* network = scene().seams.network) {
        network->AddCallbackTarget(this);
        // Kept so that OnDestroy unregisters from the very service that was joined, whatever the
        // scene holds by then. It also stops Start from registering twice.
        registeredWith_ = network;
    }
}

void MultiplayerGameManager::Start() {
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
    if (!instance) instance = this;
    // The program may hand the scene its networking service after building it.
    if (!registeredWith_ && scene().seams.network) {
        registeredWith_ = scene().seams.network;
        registeredWith_->AddCallbackTarget(this);
    }
}

void MultiplayerGameManager::OnDestroy() {
    if (registeredWith_) registeredWith_->RemoveCallbackTarget(this);
    if (instance == this) instance = nullptr;
}

void MultiplayerGameManager::Update() {
    if (!enemyTargetCube) {
        // The peer's cube only exists in a room; outside one, a scan of the scene every frame
        // would be the most expensive thing a self-play frame does.
        if (scene().seams.network && !scene().seams.network->InRoom()) return;
        FindEnemyCube();
        return;
    }
    if (!enemyCubeManager) return;
    if (enemyCubeManager->wantsRematch && feedbackText)
        feedbackText->text = "Enemy requests a rematch";
    if (!enemyCubeManager->placedShips) peerUnplacedSince_ = true;
    if (!CanPlaceShips) return;
    if (!havePlacedShips) {
        // The winner knows the match is over a missile's flight before the loser does, and can
        // be placing for the rematch while the loser still shows the finished match's fleet:
        // taken, it would be the wrong fleet. A fleet is the next match's once the peer has
        // shown none since, or when it differs from the last one.
        const bool fresh = peerUnplacedSince_ || enemyCubeManager->shipPositions != lastPeerFleet_;
        if (enemyCubeManager->placedShips && fresh) {
            havePlacedShips = true;
            lastPeerFleet_ = enemyCubeManager->shipPositions;
            peerUnplacedSince_ = false;
            globalController->boardController->SetMultiPlayerEnemyShipPositions(
                enemyCubeManager->shipPositions);
        }
        return;
    }
    if (!gameStarted) {
        MultiplayerCubeManager* local = LocalCube();
        if (local && local->placedShips) StartBattle();
        return;
    }
    if (enemyCubeManager->hasSurrendered && !processedSurrender) {
        processedSurrender = true;
        if (feedbackText) feedbackText->text = "Enemy has surrendered";
        globalController->playController->PlayerWins();
        return;
    }
    if (isFiring) return;
    if (!enemyCubeManager->shotsReceived.empty()) {
        const MultiplayerCubeManager::Shot shot = enemyCubeManager->shotsReceived.front();
        enemyCubeManager->shotsReceived.pop_front();
        ResolvePeerShot(shot.col, shot.row, shot.position);
        return;
    }
    const glm::vec3 peerPosition = enemyTargetCube->transform().GetPosition();
    if (!SamePosition(peerPosition, oldMultiplayerCubeLocation))
        ResolvePeerShot(enemyCubeManager->TargetCol, enemyCubeManager->TargetRow, peerPosition);
}

bool MultiplayerGameManager::FindEnemyCube() {
    enemyTargetCube = scene().FindWithTag(kEnemyCubeTag);
    if (!enemyTargetCube) return false;
    // Another peer, or the same one in another room: no fleet of its is known.
    lastPeerFleet_.clear();
    peerUnplacedSince_ = true;
    enemyCubeManager = enemyTargetCube->GetComponent<MultiplayerCubeManager>();
    if (!enemyCubeManager)
        Log("MultiplayerGameManager::Update: the enemy target cube has no match state");
    return true;
}

// Runs once per match, when both fleets are placed. Update has already checked that both cubes
// exist, which the direct uses of LocalCube and enemyCubeManager below rely on.
void MultiplayerGameManager::StartBattle() {
    gameStarted = true;
    // Shots still on their way from the last match belong to it.
    enemyCubeManager->shotsReceived.clear();
    SetButtonActive(&ButtonController::surrender, true);
    SetButtonActive(&ButtonController::leaveGame, false);

    // Both headsets compare the same two numbers from opposite sides. With lots 500 and -20, the
    // owner of 500 sees 500 > -20 and fires first, while the other sees -20 > 500 fail and
    // watches.
    const int localLot = LocalCube()->randomNumber;
    const int peerLot = enemyCubeManager->randomNumber;
    // Equal lots would leave both players watching; the room's master client, which exactly one
    // of the two headsets is, fires first then.
    bool firesFirst = localLot > peerLot;
    if (localLot == peerLot) {
        firesFirst = scene().seams.network && scene().seams.network->IsMasterClient();
        Log("MultiplayerGameManager::StartBattle: equal first-move lots; the master client fires "
            "first");
    }
    BoardController* board = globalController->boardController;
    // The player who fires sees the enemy grid, the one who waits sees their own; exactly one of
    // the two is shown.
    board->enemyScreen->SetActive(firesFirst);
    board->playerScreen->SetActive(!firesFirst);
    board->UpdatePlayerEventTriggers(firesFirst);
}

void MultiplayerGameManager::ResolvePeerShot(int col, int row, const glm::vec3& peerPosition) {
    // A return to the origin is the peer's match reset, never a shot: shots stand on squares
    // from (1, 1) up. Read as a shot it would repeat the last target.
    if (SamePosition(peerPosition, glm::vec3(0.0f))) {
        oldMultiplayerCubeLocation = peerPosition;
        return;
    }
    // Holds off further shots in Update until ContinueEnemyMove runs.
    isFiring = true;
    // The window settles the shot resolved now; a later movement that arrives within it is
    // resolved once the window ends instead of being lost.
    settlingLocation_ = peerPosition;

    BoardSquare* target = nullptr;
    for (const auto& record : globalController->boardController->playerSquares) {
        if (record.col == col && record.row == row) {
            target = record.BoardSquare;
            break;
        }
    }
    if (target) {
        target->CheckHit();
        globalController->sound->EnemyFiring();
    } else {
        Log("MultiplayerGameManager::ResolvePeerShot: the peer's target (" + std::to_string(col) +
            ", " + std::to_string(row) + ") names no square; the shot is ignored");
    }
    // Scheduled for an unknown target as well, because otherwise isFiring would stay set and
    // Update would take no more shots until a reset.
    Invoke("ContinueEnemyMove", kShotSettleSeconds);
}

void MultiplayerGameManager::ContinueEnemyMove() {
    isFiring = false;
    // Takes the position stored when the shot was seen, not the cube's present one, so a move made
    // during the window still shows up as a difference.
    oldMultiplayerCubeLocation = settlingLocation_;
}

void MultiplayerGameManager::CreateMultiplayerNetworkCube() {
    if (!multiplayerCubeTemplate) {
        Log("MultiplayerGameManager::CreateMultiplayerNetworkCube: the multiplayer cube template "
            "is missing");
        return;
    }
    // A player has one cube at most; an existing one is kept instead of adding another.
    if (MultiplayerCubeManager::LocalPlayerInstance) return;
    Log("We are Instantiating LocalPlayer");
    NetworkService* network = scene().seams.network;
    if (!network) {
        Log("MultiplayerGameManager::CreateMultiplayerNetworkCube: no networking service");
        return;
    }
    generatedCubeClone = network->Instantiate(multiplayerCubeTemplate->name, glm::vec3(0.0f),
                                              glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// The launcher's OnDisconnected returns early for a disconnect the player asked for, so the screen
// change and the message are made here.
void MultiplayerGameManager::LeaveRoom() {
    if (scene().seams.network) scene().seams.network->Disconnect();
    if (ScreenController::Instance) ScreenController::Instance->BackToMain();
    if (feedbackText) feedbackText->text = "Disconnected from multiplayer";
}

void MultiplayerGameManager::SetToDefaults() {
    isFiring = false;
    gameStarted = false;
    havePlacedShips = false;
    // While this is false, Update goes no further than the rematch message.
    CanPlaceShips = false;
    processedSurrender = false;
    SetButtonActive(&ButtonController::surrender, false);
    SetButtonActive(&ButtonController::leaveGame, false);
    oldMultiplayerCubeLocation = glm::vec3(0.0f);
    // Zeroed along with the old location, so a ContinueEnemyMove left over from the last match
    // does not bring back the square of an old shot.
    settlingLocation_ = glm::vec3(0.0f);
    if (enemyCubeManager) enemyCubeManager->shotsReceived.clear();
    // Moving the own cube to the origin is what the peer reads as the end of the match, not as a
    // shot.
    if (SceneObject* local = MultiplayerCubeManager::LocalPlayerInstance)
        local->transform().SetPosition(glm::vec3(0.0f));
}

void MultiplayerGameManager::OnPlayerEnteredRoom(const NetPlayer& player) {
    Log("Player " + player.nickName + " entered the room");
    if (scene().seams.network && scene().seams.network->IsMasterClient())
        Log("We are the master client");
}

void MultiplayerGameManager::ForgetCube(const MultiplayerCubeManager& cube) {
    // Either pointer is enough to recognise the cube, since a target may have no match state.
    // Clearing both sends Update back to searching for a peer.
    if (enemyCubeManager == &cube || enemyTargetCube == &cube.gameObject()) {
        enemyCubeManager = nullptr;
        enemyTargetCube = nullptr;
    }
    if (generatedCubeClone == &cube.gameObject()) generatedCubeClone = nullptr;
}

MultiplayerCubeManager* MultiplayerGameManager::LocalCube() const {
    SceneObject* local = MultiplayerCubeManager::LocalPlayerInstance;
    return local ? local->GetComponent<MultiplayerCubeManager>() : nullptr;
}

}  // namespace salvo
