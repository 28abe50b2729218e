// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MultiplayerRoomListObject.h"

#include "control/GlobalController.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Render.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetworkService.h"

namespace salvo {

void MultiplayerRoomListObject::CallConectToLobbyGame() {
    GlobalController::Instance->multiplayerLauncher->ConnectToLobbyGame(roomName->text);
}

void MultiplayerRoomListObject::Show(const std::string& name, bool ownerVerified) {
    if (roomName) roomName->text = name;
    if (shownName) shownName->text = ShownPlayerName(name, ownerVerified);
    if (checkMark) checkMark->SetActive(ownerVerified);
}

}  // namespace salvo
