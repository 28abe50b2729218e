// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace salvo::store {

// Bytes from the kernel's random source, fit for secrets and salts.
class SecureRandom {
public:
    // Fills all of `bytes`; returns the reason for a failure, or "".
    [[nodiscard]] static std::string Fill(std::span<std::uint8_t> bytes);
};

}  // namespace salvo::store
