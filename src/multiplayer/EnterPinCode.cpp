// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/EnterPinCode.h"

#include "platform/engine/Render.h"

namespace salvo {

void EnterPinCode::AddToPin(const std::string& number) {
    if (pinText->text.size() < kMaxPinLength) pinText->text += number;
}

void EnterPinCode::DeleteNumber() {
    if (!pinText->text.empty()) pinText->text.pop_back();
}

}  // namespace salvo
