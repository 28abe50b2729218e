// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/store/Database.h"
#include "platform/services/store/Statement.h"

namespace salvo::store {

enum class IdentityCheck {
    Bound,     // first sight of the name: it now belongs to this key
    Accepted,  // the name's own key
    Refused,   // the name belongs to another key
    // The name was bound to a secret by an older client: it may move to this key with a proof
    // that its holder knows the secret (MoveToKey).
    Legacy,
    Error,  // nothing could be decided; treat as refused
};

struct IdentityResult {
    IdentityCheck outcome = IdentityCheck::Error;
    // Set for Refused and Error; never contains a secret.
    std::string errorMessage;
    // For Legacy: the salt the secret was hashed with, which the proof needs.
    std::vector<std::uint8_t> salt;

    [[nodiscard]] bool IsAllowed() const {
        return outcome == IdentityCheck::Bound || outcome == IdentityCheck::Accepted;
    }
};

// The server's record of which public key owns which user name. Names bound by older clients
// keep a salted SHA-256 of their secret until they move to a key. Synchronous; use it from one
// thread at a time.
class IdentityStore {
public:
    static constexpr std::string_view kFileName = "identities.sqlite";

    // Opens or creates <dataDir>/identities.sqlite; a failure is kept in OpenError() and every
    // check then returns an Error result.
    explicit IdentityStore(const std::filesystem::path& dataDir);

    [[nodiscard]] bool IsOpen() const { return database_.IsOpen(); }
    [[nodiscard]] const std::string& OpenError() const { return openError_; }

    // Binds the name to the key on first sight; afterwards accepts only that key. The caller
    // has checked that the hello's signature is the key's.
    [[nodiscard]] IdentityResult Check(std::string_view name, std::span<const std::uint8_t> key);
    // Moves a name bound to a secret to `key` when `proof` is the HMAC of `transcript` keyed by
    // the secret's stored hash (identity::LegacyTranscript); Bound then, else Refused.
    [[nodiscard]] IdentityResult MoveToKey(std::string_view name, std::span<const std::uint8_t> key,
                                           std::span<const std::uint8_t> transcript,
                                           std::span<const std::uint8_t> proof);

private:
    struct Row {
        bool found = false;
        std::vector<std::uint8_t> salt;
        std::vector<std::uint8_t> secretHash;
        std::vector<std::uint8_t> publicKey;
    };

    template <class F>
    [[nodiscard]] IdentityResult InWriteTransaction(std::string_view name, F&& decide);
    [[nodiscard]] IdentityResult Find(std::string_view name, Row& row);

    std::filesystem::path file_;
    std::string openError_;
    // Declared first so that it is closed after the statements below are finalised.
    Database database_;
    Statement find_;
    Statement insert_;
    Statement move_;
};

}  // namespace salvo::store
