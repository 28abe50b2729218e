// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"
#include "platform/net/NetworkService.h"

namespace salvo {

class GlobalController;
class MultiplayerCubeManager;
class SceneObject;
class TextMesh;
struct Template;

// Runs a two-player match on this headset: finds the peer's network cube, applies the peer's
// fleet, settles the first move, resolves the peer's shots on the own grid and reacts to the
// peer's surrender and rematch signals.
class MultiplayerGameManager : public Component, public NetworkCallbacks {
public:
    MultiplayerGameManager();

    const Template* multiplayerCubeTemplate = nullptr;
    SceneObject* generatedCubeClone = nullptr;
    SceneObject* enemyTargetCube = nullptr;
    MultiplayerCubeManager* enemyCubeManager = nullptr;
    static inline SceneSlot<MultiplayerGameManager> instance;
    TextMesh* newGamePinCode = nullptr;
    TextMesh* passwordPin = nullptr;
    TextMesh* feedbackText = nullptr;
    bool gameStarted = false;
    // The peer's fleet has been applied to the enemy grid.
    bool havePlacedShips = false;
    bool CanPlaceShips = false;
    bool processedSurrender = false;
    glm::vec3 oldMultiplayerCubeLocation{0.0f};
    bool isFiring = false;
    GlobalController* globalController = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Invoked by name 2 s after a peer shot was seen: the peer cube's position counts as settled.
    void ContinueEnemyMove();
    void CreateMultiplayerNetworkCube();
    void LeaveRoom();
    void SetToDefaults();

    void OnPlayerEnteredRoom(const NetPlayer& player) override;

    // Called by a cube that the service removes, so no reference to it outlives it.
    void ForgetCube(const MultiplayerCubeManager& cube);

private:
    bool FindEnemyCube();
    void StartBattle();
    void ResolvePeerShot(int col, int row, const glm::vec3& peerPosition);
    [[nodiscard]] MultiplayerCubeManager* LocalCube() const;

    NetworkService* registeredWith_ = nullptr;
    // Where the peer cube stood when the shot being settled was seen.
    glm::vec3 settlingLocation_{0.0f};
    // The peer's fleet as this side took it for the last match, and whether the peer has shown
    // no fleet since: a peer that still shows that fleet has not started the next match yet.
    std::string lastPeerFleet_;
    bool peerUnplacedSince_ = true;
};

}  // namespace salvo
