// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MakePrivateSelection.h"

#include "platform/engine/SceneObject.h"

namespace salvo {

void MakePrivateSelection::ChangeSelection() {
    isTicked = !isTicked;
    tick->SetActive(isTicked);
}

}  // namespace salvo
