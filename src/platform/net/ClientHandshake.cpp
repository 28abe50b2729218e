// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/ClientHandshake.h"

#include "platform/identity/Handshake.h"

namespace salvo::net {

// Answers the server's messages one at a time: OnMessage routes each to its handler, and the
// returned Step tells the caller what to send or whether to stop. The challenge comes first, then
// possibly a legacy proof request, then the welcome. The stored challenge and client nonce link
// these steps, because the welcome's signature is checked against both. A key seen for the first
// time is only noted at the challenge and is pinned once the welcome has proved it. After a
// refusal or a welcome done_ is set, and later messages yield Ignored.
ClientHandshake::ClientHandshake(std::string gameVersion, std::string nickname,
                                 std::optional<std::string> userName, ClientCredentials credentials,
                                 std::string serverAddress, Bytes expectedServerKey)
    : gameVersion_(std::move(gameVersion)),
      nickname_(std::move(nickname)),
      userName_(std::move(userName)),
      credentials_(std::move(credentials)),
      serverAddress_(std::move(serverAddress)),
      expectedServerKey_(std::move(expectedServerKey)) {}

ClientHandshake::Step ClientHandshake::OnMessage(const ServerMessage& message) {
    if (done_) return {};
    if (const auto* challenge = std::get_if<Challenge>(&message)) return OnChallenge(*challenge);
    if (const auto* request = std::get_if<LegacyProofRequest>(&message)) {
        return OnLegacyProofRequest(*request);
    }
    if (const auto* welcome = std::get_if<Welcome>(&message)) return OnWelcome(*welcome);
    return {};
}

ClientHandshake::Step ClientHandshake::OnChallenge(const Challenge& challenge) {
    // A second challenge is ignored, so the welcome is checked against the same nonce and key the
    // hello was built on.
    if (challenge_) return {};
    // An empty expected key sets no condition. A mismatch ends the handshake before the pins are
    // consulted.
    if (!expectedServerKey_.empty() && challenge.serverKey != expectedServerKey_) {
        done_ = true;
        return {Outcome::Refused, std::nullopt,
                "the server at " + serverAddress_ +
                    " does not hold the key of the server that sent us there"};
    }
    if (credentials_.knownServers) {
        const auto pin = credentials_.knownServers->Look(serverAddress_, challenge.serverKey);
        using Verdict = store::KnownServers::Verdict;
        // A failed lookup refuses just as a changed key does; it must not pass for an unknown
        // server. Only Changed fills changedIdentity, since only then are there two keys to
        // compare.
        if (pin.verdict == Verdict::Changed || pin.verdict == Verdict::Error) {
            done_ = true;
            Step refused{Outcome::Refused, std::nullopt, pin.message, std::nullopt};
            if (pin.verdict == Verdict::Changed) {
                refused.changedIdentity =
                    ChangedServerIdentity{serverAddress_, challenge.serverKey,
                                          Bytes(pin.pinnedKey.begin(), pin.pinnedKey.end()),
                                          credentials_.knownServers->File().string(), pin.line};
            }
            return refused;
        }
        // The key has only been shown so far, so nothing is written yet; OnWelcome stores the pin.
        pinIsNew_ = pin.verdict == Verdict::New;
    }
    challenge_ = challenge;
    clientNonce_ = identity::RandomNonce();
    Hello hello{gameVersion_, nickname_, Bytes(clientNonce_.begin(), clientNonce_.end()),
                std::nullopt};
    // Without both a name and a key the hello carries no identity. The signature covers this
    // challenge's nonce and key, which binds it to this session.
    if (userName_ && credentials_.userKey) {
        const auto& userKey = credentials_.userKey->Public();
        const auto signature = credentials_.userKey->Sign(identity::HelloTranscript(
            challenge.nonce, challenge.serverKey, *userName_, userKey, clientNonce_));
        hello.identity = HelloIdentity{*userName_, Bytes(userKey.begin(), userKey.end()),
                                       Bytes(signature.begin(), signature.end())};
    }
    return {Outcome::Reply, std::move(hello), {}};
}

ClientHandshake::Step ClientHandshake::OnLegacyProofRequest(
    const LegacyProofRequest& request) const {
    if (!challenge_ || !userName_ || !credentials_.userKey) return {};
    LegacyProof answer;
    // Without a legacy secret the answer still goes out, with its proof left empty, so the request
    // does not stay unanswered.
    if (!credentials_.legacySecret.empty()) {
        const auto key = identity::LegacySecretHash(request.salt, credentials_.legacySecret);
        const auto proof = identity::HmacSha256(
            key, identity::LegacyTranscript(challenge_->nonce, challenge_->serverKey, *userName_,
                                            credentials_.userKey->Public()));
        answer.proof.assign(proof.begin(), proof.end());
    }
    return {Outcome::Reply, std::move(answer), {}};
}

ClientHandshake::Step ClientHandshake::OnWelcome(const Welcome& welcome) {
    done_ = true;
    if (!challenge_) {
        return {Outcome::Refused, std::nullopt,
                "the server at " + serverAddress_ + " welcomed the session without a challenge"};
    }
    // The transcript includes the verified flag, so a flag changed on the way fails the check
    // along with the signature.
    if (!identity::Verify(challenge_->serverKey,
                          identity::WelcomeTranscript(challenge_->nonce, challenge_->serverKey,
                                                      clientNonce_, welcome.verified),
                          welcome.signature)) {
        return {Outcome::Refused, std::nullopt,
                "the server at " + serverAddress_ + " did not prove the key it showed"};
    }
    if (pinIsNew_ && credentials_.knownServers) {
        // Not pinning only costs the check next time; the session itself is sound.
        (void)credentials_.knownServers->Remember(serverAddress_, challenge_->serverKey);
    }
    // The server's flag counts only when a name was given; a session without one stays unverified.
    verified_ = welcome.verified && userName_.has_value();
    return {Outcome::Connected, std::nullopt, {}};
}

}  // namespace salvo::net
