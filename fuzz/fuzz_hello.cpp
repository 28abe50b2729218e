// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// salvo-server's first look at a new session: whatever a peer sends first is either a hello,
// answered with one welcome whose signature proves the server's key for that hello's nonce, or
// the end of the session.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ServerCore.h"
#include "platform/identity/Handshake.h"
#include "platform/net/protocol/MessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace salvo;
    spdlog::set_level(spdlog::level::off);
    static const auto key = identity::SigningKey::Generate();
    const auto now = server::ServerCore::Clock::now();
    server::ServerCore core(server::ServerOptions{}, nullptr, key);
    core.Connected(1, "fuzz", now);
    const auto greeting = core.TakeOutgoing();
    if (greeting.size() != 1) std::abort();
    auto challenge = net::DecodeServerMessage(*greeting[0].bytes);
    if (!challenge || !std::holds_alternative<net::Challenge>(challenge.Value())) std::abort();
    const auto& sent = std::get<net::Challenge>(challenge.Value());

    core.Received(1, {data, size}, now);
    const auto decoded = net::DecodeClientMessage({data, size});
    const auto kicks = core.TakeKicks();
    const auto out = core.TakeOutgoing();
    if (!decoded || !std::holds_alternative<net::Hello>(decoded.Value())) {
        if (kicks.size() != 1) std::abort();
        return 0;
    }
    // Without an identity store nobody is verified, whatever the hello claims.
    const auto& hello = std::get<net::Hello>(decoded.Value());
    if (!kicks.empty() || out.size() != 1) std::abort();
    auto answer = net::DecodeServerMessage(*out[0].bytes);
    if (!answer || !std::holds_alternative<net::Welcome>(answer.Value())) std::abort();
    const auto& welcome = std::get<net::Welcome>(answer.Value());
    if (welcome.verified) std::abort();
    if (!identity::Verify(
            key->Public(),
            identity::WelcomeTranscript(sent.nonce, sent.serverKey, hello.clientNonce, false),
            welcome.signature)) {
        std::abort();
    }
    return 0;
}
