// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// What one server of a fleet reads from Redis that another wrote, and the --redis URL: any text
// decodes to records that encode and decode back to themselves, or is skipped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FleetRecords.h"
#include "RedisClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace salvo::server;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::vector<ListedRoom>> listings;
    int skipped = 0;
    DecodeListings(text, listings, skipped);
    std::map<std::string, std::vector<ListedRoom>> again;
    int skippedAgain = 0;
    DecodeListings(EncodeListings(listings), again, skippedAgain);
    if (skippedAgain != 0 || again != listings) std::abort();

    if (const auto place = DecodePlace(text)) {
        if (place->host.empty() || place->port == 0 || place->serverKey.size() != 32) std::abort();
    }
    // A signed record: taken only whole, as its signer's, and never from this text (signed by
    // nobody the fleet trusts) unless the fuzzer forged Ed25519.
    static const auto fleet = salvo::identity::SigningKey::Generate();
    if (OpenRecord("salvo:room:1:1:0", text, {fleet->Public()})) std::abort();
    const std::string signedText = SignRecord(*fleet, "salvo:room:1:1:0", text);
    const auto opened = OpenRecord("salvo:room:1:1:0", signedText, {fleet->Public()});
    if (!opened || opened->payload != text || opened->signer != fleet->Public()) std::abort();
    if (OpenRecord("salvo:room:1:1:1", signedText, {fleet->Public()})) std::abort();

    std::string error;
    const auto address = RedisAddress::Parse(text, error);
    if (!address && error.empty()) std::abort();
    if (address && (address->host.empty() || address->port < 1 || address->port > 65535))
        std::abort();
    return 0;
}
