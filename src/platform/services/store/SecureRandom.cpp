// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/SecureRandom.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace salvo::store {

// Fills the caller's span from the system's random source and reports trouble as text, so an empty
// result means every byte was written, while after an error the span may be only partly filled.
std::string SecureRandom::Fill(std::span<std::uint8_t> bytes) {
#ifdef __EMSCRIPTEN__
    // The browser's crypto.getRandomValues, at most 256 bytes at a time.
    constexpr std::size_t kMostPerCall = 256;
    for (std::size_t at = 0; at < bytes.size(); at += kMostPerCall) {
        if (getentropy(bytes.data() + at, std::min(kMostPerCall, bytes.size() - at)) != 0)
            return std::string("getentropy failed: ") + std::strerror(errno);
    }
    return {};
#else
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            // A signal that arrives before any byte is delivered is no failure, so the same
            // remainder is asked for again.
            if (errno == EINTR) continue;
            return std::string("getrandom failed: ") + std::strerror(errno);
        }
        // A call may deliver less than asked: 20 of 32 bytes leaves the next round 12, written
        // from offset 20.
        filled += static_cast<std::size_t>(got);
    }
    return {};
#endif
}

}  // namespace salvo::store
