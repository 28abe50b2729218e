// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/CreateMultiplayerGameSelection.h"

#include "multiplayer/MakePrivateSelection.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "presentation/ScreenController.h"

namespace salvo {

// The tick box decides: ticked hands over to ScreenController and creates no room here, unticked
// has the launcher create one immediately. All three objects must exist by then.
void CreateMultiplayerGameSelection::CreateGame() {
    if (privateSelection->isTicked)
        ScreenController::Instance->MultiplayerNewGame();
    else
        MultiplayerLauncher::Instance->CreateRoom();
}

}  // namespace salvo
