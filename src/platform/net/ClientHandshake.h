// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/identity/Crypto.h"
#include "platform/net/protocol/Messages.h"
#include "platform/services/store/KnownServers.h"

namespace salvo::net {

// A server at a known address that shows another key than the one pinned for it: what the
// player needs to decide whether to trust it again.
struct ChangedServerIdentity {
    std::string address;
    Bytes shownKey;
    Bytes pinnedKey;
    std::string file;
    std::size_t line = 0;
    bool operator==(const ChangedServerIdentity&) const = default;
};

// What a client proves and trusts, beside the name it gives.
struct ClientCredentials {
    // Signs the server's challenge; nothing of it that could be used again crosses the wire.
    std::shared_ptr<const identity::SigningKey> userKey;
    // The secret of an older client (64 hex digits), which moves its name to the key; empty
    // when there is none.
    std::string legacySecret;
    // Where servers' keys are pinned per address; null pins nothing.
    std::shared_ptr<const store::KnownServers> knownServers;
};

// The client's half of a session's handshake, free of the transport: the server's challenge
// is answered with a hello (signed when there is an identity), a request for an older secret's
// proof with that proof, and the welcome is taken only when it proves the key the challenge
// showed, which is pinned per server address on first use.
class ClientHandshake {
public:
    enum class Outcome {
        Reply,      // send `reply`, then wait for more
        Connected,  // the welcome proved the server's key
        Refused,    // the server is not trusted: end the session; `message` says why
        Ignored,    // nothing the handshake expects now
    };
    struct Step {
        Outcome outcome = Outcome::Ignored;
        std::optional<ClientMessage> reply;
        std::string message;
        // For a refusal of a server whose key changed.
        std::optional<ChangedServerIdentity> changedIdentity{};
    };

    // `userName` and the credentials' key come together or not at all. A session a server
    // redirected the client to takes only the key that server named (`expectedServerKey`).
    ClientHandshake(std::string gameVersion, std::string nickname,
                    std::optional<std::string> userName, ClientCredentials credentials,
                    std::string serverAddress, Bytes expectedServerKey = {});

    [[nodiscard]] Step OnMessage(const ServerMessage& message);

    // After Connected: the server owns to the identity's name.
    [[nodiscard]] bool Verified() const { return verified_; }

private:
    [[nodiscard]] Step OnChallenge(const Challenge& challenge);
    [[nodiscard]] Step OnLegacyProofRequest(const LegacyProofRequest& request) const;
    [[nodiscard]] Step OnWelcome(const Welcome& welcome);

    std::string gameVersion_;
    std::string nickname_;
    std::optional<std::string> userName_;
    ClientCredentials credentials_;
    std::string serverAddress_;
    Bytes expectedServerKey_;
    std::optional<Challenge> challenge_;
    identity::Nonce clientNonce_{};
    bool pinIsNew_ = false;
    bool done_ = false;
    bool verified_ = false;
};

}  // namespace salvo::net
