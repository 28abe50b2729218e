// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/ConfirmPress.h"

#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {

// Press either arms with a deadline on the scene clock or runs the action; Update disarms once
// that deadline is reached. Disarming comes first, so the action starts with the label restored.
void ConfirmPress::Press() {
    if (Armed() || (needed && !needed())) {
        Disarm();
        if (action) action();
        return;
    }
    armedUntil_ = scene().Clock().time + armedSeconds;
    if (label != nullptr) {
        idleText_ = label->text;
        label->text = prompt;
    }
}

void ConfirmPress::Update() {
    if (Armed() && scene().Clock().time >= armedUntil_) Disarm();
}

void ConfirmPress::Disarm() {
    // Must precede the reset below, which makes Armed() false.
    if (Armed() && label != nullptr) label->text = idleText_;
    armedUntil_ = -1.0;
}

}  // namespace salvo
