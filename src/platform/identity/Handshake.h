// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/identity/Crypto.h"

namespace salvo::identity {

// What the two ends of a session sign. Each names its purpose and prefixes every field with its
// length, so a signature made for one purpose or one split of the fields proves nothing else.
// Every one includes the server's fresh challenge: nothing signed for a session is worth
// anything in another.

// The player's proof that the hello comes from the holder of `userKey`, made for this server.
[[nodiscard]] std::vector<std::uint8_t> HelloTranscript(std::span<const std::uint8_t> challenge,
                                                        std::span<const std::uint8_t> serverKey,
                                                        std::string_view userName,
                                                        std::span<const std::uint8_t> userKey,
                                                        std::span<const std::uint8_t> clientNonce);

// The server's proof that it holds `serverKey`, fresh for the client's nonce.
[[nodiscard]] std::vector<std::uint8_t> WelcomeTranscript(std::span<const std::uint8_t> challenge,
                                                          std::span<const std::uint8_t> serverKey,
                                                          std::span<const std::uint8_t> clientNonce,
                                                          bool verified);

// A name bound to a secret by an older client moves to a key: the client proves it knows the
// secret with an HMAC keyed by the salted hash the server keeps, over this transcript. The
// secret itself never crosses the wire.
[[nodiscard]] std::vector<std::uint8_t> LegacyTranscript(std::span<const std::uint8_t> challenge,
                                                         std::span<const std::uint8_t> serverKey,
                                                         std::string_view userName,
                                                         std::span<const std::uint8_t> userKey);
// The hash an older server stored for a secret: SHA-256 of the salt and the secret's text.
[[nodiscard]] Digest LegacySecretHash(std::span<const std::uint8_t> salt, std::string_view secret);

}  // namespace salvo::identity
