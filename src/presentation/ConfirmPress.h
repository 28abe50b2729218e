// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class TextMesh;

// Guards a button whose press ends something: while `needed` says so (always, when it is empty),
// the first press only arms it and shows `prompt` on its label, and a second press within
// `armedSeconds` runs the action; at other times a press runs it at once.
class ConfirmPress : public Component {
public:
    TextMesh* label = nullptr;
    std::string prompt = "Press again";
    double armedSeconds = 3.0;
    // Whether a press now asks first; empty: always.
    std::function<bool()> needed;
    std::function<void()> action;

    void Press();
    void Update() override;
    [[nodiscard]] bool Armed() const { return armedUntil_ >= 0.0; }

private:
    void Disarm();

    std::string idleText_;
    double armedUntil_ = -1.0;
};

}  // namespace salvo
