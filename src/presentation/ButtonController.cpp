// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/ButtonController.h"

namespace salvo {

// Registered as soon as it exists so that the room handlers find it in any order of starts.
void ButtonController::Awake() {
    if (Instance == nullptr) Instance = this;
}

void ButtonController::Start() {
    if (Instance == nullptr) Instance = this;
}

void ButtonController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace salvo
