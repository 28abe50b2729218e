// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The known servers file is outside input (the player edits it by hand): any text gives pins of
// whole keys under addresses without spaces, each other line skipped with its number, and the
// pins written back out read in again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/identity/Crypto.h"
#include "platform/services/store/KnownServers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace salvo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = store::KnownServers::Parse(text);
    std::string written;
    std::size_t lastLine = 0;
    for (const auto& [address, pin] : parsed.keys) {
        const auto& key = pin.key;
        if (address.empty() || key.size() != identity::kPublicKeyBytes) std::abort();
        if (pin.line == 0) std::abort();
        if (address.find_first_of(" \t\r\n#") != std::string::npos) std::abort();
        written += address + " " + identity::ToHex(key) + "\n";
    }
    for (const auto& skipped : parsed.skipped) {
        if (skipped.rfind("line ", 0) != 0 || skipped.find('\n') != std::string::npos) std::abort();
    }
    const auto again = store::KnownServers::Parse(written);
    // Written one per line in address order: the same keys, on lines 1, 2, ...
    if (again.keys.size() != parsed.keys.size() || !again.skipped.empty()) std::abort();
    for (auto it = again.keys.begin(), was = parsed.keys.begin(); it != again.keys.end();
         ++it, ++was) {
        if (it->first != was->first || it->second.key != was->second.key) std::abort();
        if (it->second.line != ++lastLine) std::abort();
    }
    return 0;
}
