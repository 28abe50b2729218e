// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Every datagram that reaches the server is read by the oversize check before ENet sees it; it
// must never read past the datagram, and whatever it announces must be over the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "OversizePacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t kLimit = 4096;
    const std::span<const std::uint8_t> datagram(data, size);
    for (bool checksummed : {false, true}) {
        const auto found = salvo::server::FindOversizePacket(datagram, kLimit, checksummed);
        if (found && found->announcedBytes <= kLimit) std::abort();
    }
    return 0;
}
