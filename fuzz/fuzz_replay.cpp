// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Feeds arbitrary bytes, as a shared or damaged file could hold them, to the replay reader. A
// replay it accepts is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/services/store/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const salvo::store::ReplayRead read = salvo::store::DecodeReplay(text, "");
    if (read.replay.has_value() == !read.error.empty()) __builtin_trap();
    if (!read.replay) return 0;
    for (const auto& shot : read.replay->shots)
        if (shot.col < 1 || shot.col > 10 || shot.row < 1 || shot.row > 10) __builtin_trap();
    const std::string again = salvo::store::EncodeReplay(*read.replay);
    const salvo::store::ReplayRead reread = salvo::store::DecodeReplay(again, "");
    if (!reread.replay || salvo::store::EncodeReplay(*reread.replay) != again) __builtin_trap();
    return 0;
}
