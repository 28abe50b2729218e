// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// What a client decodes from the server: any bytes either decode to a message that encodes back
// to an equal one, or are refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/protocol/MessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace salvo::net;
    auto decoded = DecodeServerMessage({data, size});
    if (!decoded) {
        if (decoded.Error().empty()) std::abort();
        return 0;
    }
    auto again = DecodeServerMessage(EncodeServerMessage(decoded.Value()));
    if (!again || !(again.Value() == decoded.Value())) std::abort();
    return 0;
}
