// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Feeds arbitrary bytes, as a peer could send them, to the placement-string reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/BoardController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parse = salvo::BoardController::ParsePlacementString(text);
    for (const auto& part : parse.parts) {
        if (part.col < 1 || part.col > 10 || part.row < 1 || part.row > 10) __builtin_trap();
        if (part.partCode.size() != 2) __builtin_trap();
    }
    return 0;
}
