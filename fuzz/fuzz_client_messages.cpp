// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// What salvo-server receives from a peer: the decoder, and then the server's handling of the
// message from a session sitting in a room with another one, so that whatever is accepted is
// applied whole and whatever is refused ends the session.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ServerCore.h"
#include "platform/net/protocol/MessageCodec.h"

namespace {

using namespace salvo;

void Deliver(server::ServerCore& core, server::SessionId session, const net::ClientMessage& m,
             server::ServerCore::Clock::time_point now) {
    const net::Bytes bytes = net::EncodeClientMessage(m);
    core.Received(session, bytes, now);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    spdlog::set_level(spdlog::level::off);
    auto decoded = net::DecodeClientMessage({data, size});
    if (decoded) {
        auto again = net::DecodeClientMessage(net::EncodeClientMessage(decoded.Value()));
        if (!again || !(again.Value() == decoded.Value())) std::abort();
    } else if (decoded.Error().empty()) {
        std::abort();
    }

    const auto now = server::ServerCore::Clock::now();
    server::ServerCore core(server::ServerOptions{});
    core.Connected(1, "fuzz", now);
    core.Connected(2, "peer", now);
    Deliver(core, 1, net::Hello{"1", "fuzz", net::Bytes(net::kNonceBytes), {}}, now);
    Deliver(core, 2, net::Hello{"1", "peer", net::Bytes(net::kNonceBytes), {}}, now);
    Deliver(core, 2, net::CreateRoom{"room", true, true, 2}, now);
    Deliver(core, 1, net::JoinRoom{"room"}, now);
    Deliver(core, 2, net::Instantiate{1001, 1, "Cube", {}}, now);
    (void)core.TakeOutgoing();
    (void)core.TakeKicks();

    core.Received(1, {data, size}, now);
    const auto kicks = core.TakeKicks();
    // Refused bytes end the session; accepted ones never do by themselves here.
    if (!decoded && (kicks.size() != 1 || kicks[0].session != 1)) std::abort();
    for (const auto& out : core.TakeOutgoing()) {
        if (!net::DecodeServerMessage(*out.bytes)) std::abort();
    }
    return 0;
}
