// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The client's handshake against whatever a server sends: a run of messages, each two bytes of
// length and its bytes. Whatever comes, the client answers only in the protocol's bounds, signs
// only the challenge it was given, trusts only a pinned or new key, and connects only on a
// welcome that proves the challenge's key.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/identity/Handshake.h"
#include "platform/net/ClientHandshake.h"
#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace {

using namespace salvo;

constexpr const char* kAddress = "fuzz.example:7777";

// The corpus' challenges show a key of bytes 7: pinned here, so both the known and the changed
// key are reached.
struct PinnedFile {
    PinnedFile()
        : file(std::filesystem::temp_directory_path() /
               ("salvo-fuzz-known-servers-" + std::to_string(::getpid()))),
          pins(std::make_shared<const store::KnownServers>(file)) {
        std::filesystem::remove(file);
        if (!pins->Remember(kAddress, net::Bytes(net::kKeyBytes, 7)).empty()) std::abort();
    }
    ~PinnedFile() { std::filesystem::remove(file); }
    std::filesystem::path file;
    std::shared_ptr<const store::KnownServers> pins;
};

std::shared_ptr<const store::KnownServers> Pins() {
    static const PinnedFile pinned;
    return pinned.pins;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto userKey = identity::SigningKey::Generate();
    net::ClientCredentials credentials{userKey, std::string(64, 'a'), Pins()};
    net::ClientHandshake handshake("1", "ann", std::string("ann"), credentials, kAddress);

    std::optional<net::Challenge> challenge;
    std::optional<net::Hello> hello;
    bool over = false;
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        at += 2;
        if (length > size - at) break;
        auto decoded = net::DecodeServerMessage({data + at, length});
        at += length;
        if (!decoded) continue;
        const net::ServerMessage& message = decoded.Value();
        const auto step = handshake.OnMessage(message);
        using Outcome = net::ClientHandshake::Outcome;
        if (over && step.outcome != Outcome::Ignored) std::abort();
        if (step.outcome == Outcome::Reply) {
            if (!step.reply || !net::DecodeClientMessage(net::EncodeClientMessage(*step.reply)))
                std::abort();
            if (const auto* sentHello = std::get_if<net::Hello>(&*step.reply)) {
                challenge = std::get<net::Challenge>(message);
                hello = *sentHello;
                if (challenge->serverKey != net::Bytes(net::kKeyBytes, 7)) std::abort();
                const auto& claim = hello->identity;
                if (!claim || !identity::Verify(userKey->Public(),
                                                identity::HelloTranscript(
                                                    challenge->nonce, challenge->serverKey, "ann",
                                                    claim->publicKey, hello->clientNonce),
                                                claim->signature)) {
                    std::abort();
                }
            }
        } else if (step.outcome == Outcome::Connected) {
            const auto* welcome = std::get_if<net::Welcome>(&message);
            if (welcome == nullptr || !challenge || !hello ||
                !identity::Verify(
                    challenge->serverKey,
                    identity::WelcomeTranscript(challenge->nonce, challenge->serverKey,
                                                hello->clientNonce, welcome->verified),
                    welcome->signature)) {
                std::abort();
            }
            over = true;
        } else if (step.outcome == Outcome::Refused) {
            if (step.message.empty() || step.message.find('\n') != std::string::npos) std::abort();
            over = true;
        }
    }
    return 0;
}
