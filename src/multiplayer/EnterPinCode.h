// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class TextMesh;

// A numeric PIN pad editing a text of at most four characters.
class EnterPinCode : public Component {
public:
    static constexpr std::size_t kMaxPinLength = 4;

    TextMesh* pinText = nullptr;

    // `number` is the key's digit as a one-character string.
    void AddToPin(const std::string& number);
    void DeleteNumber();
};

}  // namespace salvo
