// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/ExitGame.h"

#include "platform/engine/Scene.h"
#include "platform/vr/VrRuntime.h"

namespace salvo {

void ExitGame::ProcessExitGame() {
    if (VrRuntime* vr = scene().seams.vr) vr->Quit();
    scene().SetQuitRequested();
}

}  // namespace salvo
