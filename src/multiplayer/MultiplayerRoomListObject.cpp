// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MultiplayerRoomListObject.h"

#include "control/GlobalController.h"
#include "multiplayer/MatchWatcher.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Render.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetworkService.h"

namespace salvo {

// Show stores whether the row is for watching, and a later press reads that flag: a watch row
// passes its room name to the match watcher, if there is one, and any other row passes it to the
// launcher to join.
void MultiplayerRoomListObject::CallConectToLobbyGame() {
    if (watch) {
        if (MatchWatcher::Instance) MatchWatcher::Instance->Watch(roomName->text);
        return;
    }
    GlobalController::Instance->multiplayerLauncher->ConnectToLobbyGame(roomName->text);
}

void MultiplayerRoomListObject::Show(const std::string& name, bool ownerVerified, bool watchOnly) {
    watch = watchOnly;
    // Kept without the "Watch: " prefix, because CallConectToLobbyGame sends this text on as the
    // room's name.
    if (roomName) roomName->text = name;
    if (shownName)
        shownName->text = (watchOnly ? "Watch: " : "") + ShownPlayerName(name, ownerVerified);
    if (checkMark) checkMark->SetActive(ownerVerified);
}

}  // namespace salvo
