// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MultiplayerCubeManager.h"

#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetworkView.h"

namespace salvo {

void MultiplayerCubeManager::Awake() {
    if (IsMineNetworked(*this)) {
        LocalPlayerInstance = &gameObject();
        // Without its tag the local cube cannot be picked up by the manager's tag search for the
        // enemy's.
        gameObject().tag = kUntagged;
        CalculateRandomNumber();
    }
    scene().DontDestroyOnLoad(gameObject());
}

void MultiplayerCubeManager::OnDestroy() {
    // The service removes cubes when players leave; nothing may keep pointing at this one.
    if (LocalPlayerInstance == &gameObject()) LocalPlayerInstance = nullptr;
    if (MultiplayerGameManager::instance) MultiplayerGameManager::instance->ForgetCube(*this);
}

// Both branches must keep the same order and types, since values are read back by position alone.
void MultiplayerCubeManager::SerializeState(NetworkStream& stream, const MessageInfo&) {
    if (stream.IsWriting()) {
        stream.SendNext(placedShips);
        stream.SendNext(shipPositions);
        stream.SendNext(static_cast<int32_t>(TargetCol));
        stream.SendNext(static_cast<int32_t>(TargetRow));
        stream.SendNext(static_cast<int32_t>(randomNumber));
        stream.SendNext(wantsRematch);
        stream.SendNext(hasSurrendered);
        return;
    }
    placedShips = stream.ReceiveBool();
    shipPositions = stream.ReceiveString();
    TargetCol = stream.ReceiveInt();
    TargetRow = stream.ReceiveInt();
    randomNumber = stream.ReceiveInt();
    wantsRematch = stream.ReceiveBool();
    hasSurrendered = stream.ReceiveBool();
}

void MultiplayerCubeManager::OnStateApplied() {
    // The cube stands on the square of each shot; its return to the origin ends a match.
    const glm::vec3 position = transform().GetPosition();
    // Ticks that repeat a position add no second shot.
    if (position == lastPosition_) return;
    // The origin is remembered too, so the next match may open on the square where the last one
    // ended.
    lastPosition_ = position;
    if (position != glm::vec3(0.0f)) shotsReceived.push_back({TargetCol, TargetRow, position});
}

void MultiplayerCubeManager::CalculateRandomNumber() {
    randomNumber = Random::Range(kRandomMin, kRandomMaxExclusive);
}

}  // namespace salvo
