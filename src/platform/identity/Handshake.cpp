// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/identity/Handshake.h"

#include <algorithm>
#include <initializer_list>

namespace salvo::identity {
namespace {

// Lays out the bytes that the handshake's proofs are made over. Transcript measures its input,
// then writes the purpose and each field in order, each behind a four-byte length, high byte
// first: the field {7, 9} becomes 0, 0, 0, 2, 7, 9. The functions that call it differ in purpose
// text and field list. Both ends must build identical bytes, so a changed label or field order
// makes proofs fail between peers.
std::vector<std::uint8_t> Transcript(std::string_view purpose,
                                     std::initializer_list<std::span<const std::uint8_t>> fields) {
    constexpr std::size_t kLengthBytes = 4;
    std::size_t total = kLengthBytes + purpose.size();
    for (const auto field : fields) total += kLengthBytes + field.size();
    // Allocated at full size and then filled by index, so the sum above must count exactly what
    // append writes.
    std::vector<std::uint8_t> out(total);
    std::size_t at = 0;
    auto append = [&](std::span<const std::uint8_t> field) {
        // The length has 32 bits, so a field must be shorter than 4 GiB.
        const auto size = static_cast<std::uint32_t>(field.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            out[at++] = static_cast<std::uint8_t>(size >> shift);
        }
        std::copy(field.begin(), field.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += field.size();
    };
    append(AsBytes(purpose));
    for (const auto field : fields) append(field);
    return out;
}

}  // namespace

std::vector<std::uint8_t> HelloTranscript(std::span<const std::uint8_t> challenge,
                                          std::span<const std::uint8_t> serverKey,
                                          std::string_view userName,
                                          std::span<const std::uint8_t> userKey,
                                          std::span<const std::uint8_t> clientNonce) {
    return Transcript("salvo hello 1",
                      {challenge, serverKey, AsBytes(userName), userKey, clientNonce});
}

std::vector<std::uint8_t> WelcomeTranscript(std::span<const std::uint8_t> challenge,
                                            std::span<const std::uint8_t> serverKey,
                                            std::span<const std::uint8_t> clientNonce,
                                            bool verified) {
    const std::uint8_t flag = verified ? 1 : 0;
    // The flag is part of the signed bytes, so a changed result no longer fits the signature. The
    // span refers to a local, which is fine because Transcript copies it before returning.
    return Transcript("salvo welcome 1", {challenge, serverKey, clientNonce, {&flag, 1}});
}

std::vector<std::uint8_t> LegacyTranscript(std::span<const std::uint8_t> challenge,
                                           std::span<const std::uint8_t> serverKey,
                                           std::string_view userName,
                                           std::span<const std::uint8_t> userKey) {
    return Transcript("salvo legacy secret 1", {challenge, serverKey, AsBytes(userName), userKey});
}

Digest LegacySecretHash(std::span<const std::uint8_t> salt, std::string_view secret) {
    // The salt comes first and no lengths are added, unlike in a transcript; any other layout
    // would not match the stored hashes.
    return Sha256(salt, AsBytes(secret));
}

}  // namespace salvo::identity
