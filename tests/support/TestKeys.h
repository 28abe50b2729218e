// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <string_view>

#include "platform/identity/Crypto.h"

namespace salvo::testing {

// The same key for the same label in every run and process, so a test can name its players'
// keys as it named their secrets.
inline std::shared_ptr<const identity::SigningKey> TestKey(std::string_view label) {
    return std::make_shared<const identity::SigningKey>(identity::Sha256(identity::AsBytes(label)));
}

}  // namespace salvo::testing
