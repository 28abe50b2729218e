// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The relay path of salvo-server: one owner's state tick decoded, checked, routed to the other
// member of its room and encoded; and a loopback run of many two-player rooms through a real
// server, reporting rooms served and relayed messages per second.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Server.h"
#include "ServerCore.h"
#include "platform/identity/Handshake.h"
#include "platform/net/NetClient.h"
#include "platform/net/protocol/MessageCodec.h"

namespace {

using namespace salvo;
using Clock = std::chrono::steady_clock;

// An ObjectState fits both the client and the server message types, so the same tick serves the
// decode, encode and relay benchmarks. The id must be that of an object already instantiated when
// the tick goes through a server.
net::ObjectState CubeTick(std::uint32_t objectId) {
    net::ObjectState tick;
    tick.objectId = objectId;
    // The explicit std::string fixes the value's type; a bare literal is a pointer, which can also
    // convert to bool.
    tick.values = {true,     std::string("T11T12T13T14T15B31B32B33B34C55C56C57S71S72S73D99D9A"),
                   4,        9,
                   -1234567, false,
                   false};
    tick.transform = net::Transform{{4.0f, 9.0f, 0.0f}, {}};
    return tick;
}

// Encodes first, so the core takes the message as bytes, just as it would from the network, and
// decoding is part of its work.
void Deliver(server::ServerCore& core, server::SessionId session, const net::ClientMessage& m) {
    core.Received(session, net::EncodeClientMessage(m), Clock::now());
}

void BM_DecodeStateTick(benchmark::State& state) {
    const net::Bytes bytes = net::EncodeClientMessage(CubeTick(1001));
    for (auto _ : state) benchmark::DoNotOptimize(net::DecodeClientMessage(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeStateTick);

void BM_EncodeStateTick(benchmark::State& state) {
    // Converted to ServerMessage here, so that the loop times the encoding alone.
    const net::ServerMessage tick = CubeTick(1001);
    for (auto _ : state) benchmark::DoNotOptimize(net::EncodeServerMessage(tick));
}
BENCHMARK(BM_EncodeStateTick);

void BM_RelayStateToPeer(benchmark::State& state) {
    // Keeps info logging out of the timed loop; the level is put back at the end for the
    // benchmarks that follow.
    spdlog::set_level(spdlog::level::warn);
    server::ServerOptions options;
    // One session sends as fast as the loop turns, so both message limits are set far beyond what
    // it can reach.
    options.messageBurst = 1e12;
    options.messagesPerSecond = 1e12;
    server::ServerCore core(options);
    core.Connected(1, "owner", Clock::now());
    core.Connected(2, "peer", Clock::now());
    // The order of this setup matters: both sessions say hello, the room exists before the peer
    // joins it, and the object exists before any tick names it. The empty last field means a hello
    // without an identity.
    Deliver(core, 1, net::Hello{"1", "ann", net::Bytes(net::kNonceBytes), {}});
    Deliver(core, 2, net::Hello{"1", "bob", net::Bytes(net::kNonceBytes), {}});
    Deliver(core, 1, net::CreateRoom{"duel", true, true, 2});
    Deliver(core, 2, net::JoinRoom{"duel"});
    Deliver(core, 1, net::Instantiate{1001, 1, "MultiplayerCube", {}});
    (void)core.TakeOutgoing();
    // The replies to the setup have just been drained, so relayed counts only what the ticks
    // produce. Encoding once here leaves the sender's share out of the timing.
    const net::Bytes tick = net::EncodeClientMessage(CubeTick(1001));
    std::size_t relayed = 0;
    for (auto _ : state) {
        core.Received(1, tick, Clock::now());
        // Emptied on each pass, so the outgoing queue cannot grow with the iteration count.
        auto out = core.TakeOutgoing();
        relayed += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["relayed"] =
        benchmark::Counter(static_cast<double>(relayed), benchmark::Counter::kIsRate);
    spdlog::set_level(spdlog::level::info);
}
BENCHMARK(BM_RelayStateToPeer);

// One session's handshake on the server's side: the challenge out, a signed hello checked, the
// welcome signed. Without an identity store, so this is the network loop's own share of a
// player's arrival (the store's binding runs on its worker).
void BM_HandshakeOfASignedHello(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const auto serverKey = identity::SigningKey::Generate();
    const auto userKey = identity::SigningKey::Generate();
    const net::Bytes user(userKey->Public().begin(), userKey->Public().end());
    const net::Bytes nonce(net::kNonceBytes, 3);
    server::ServerCore core(server::ServerOptions{}, nullptr, serverKey);
    server::SessionId id = 0;
    for (auto _ : state) {
        // Each pass is a new session under a fresh id, and it is disconnected at the end, so
        // sessions do not pile up in the core.
        core.Connected(++id, "player", Clock::now());
        const auto out = core.TakeOutgoing();
        // The challenge has to be the first message out after Connected; std::get throws if it is
        // another kind. The result is a copy, so it outlives the decoded temporary.
        const auto challenge =
            std::get<net::Challenge>(net::DecodeServerMessage(*out.front().bytes).Value());
        // Signing is the client's work and is left out of the timing. It cannot be done before the
        // loop, because the signature covers the nonce of this session's challenge.
        state.PauseTiming();
        const auto signature = userKey->Sign(
            identity::HelloTranscript(challenge.nonce, challenge.serverKey, "ann", user, nonce));
        // The name, user key and nonce must be the same values that went into the signed
        // transcript, or the signature will not match the hello.
        const net::Bytes hello = net::EncodeClientMessage(
            net::Hello{"1", "ann", nonce,
                       net::HelloIdentity{"ann", user, {signature.begin(), signature.end()}}});
        state.ResumeTiming();
        core.Received(id, hello, Clock::now());
        benchmark::DoNotOptimize(core.TakeOutgoing());
        core.Disconnected(id, net::DisconnectCause::ClientRequest);
    }
    state.counters["sessions"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    spdlog::set_level(spdlog::level::info);
}
BENCHMARK(BM_HandshakeOfASignedHello);

// Rooms of two NetClients over loopback; each owner sends ticks as fast as the bench thread
// polls, for one second.
void BM_LoopbackRooms(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const int rooms = static_cast<int>(state.range(0));
    server::ServerOptions options;
    options.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port; the clients read the real one from server.Port()
    // after Start.
    options.port = 0;
    options.messageBurst = 1e9;
    options.messagesPerSecond = 1e9;
    // Two players a room and 8 to spare: 50 rooms allow 108 peers.
    options.maxPeers = static_cast<std::size_t>(rooms) * 2 + 8;
    // Every player comes from loopback here: the per-address limits would turn most away.
    options.trustedAddresses = {"127.0.0.1"};
    server::Server server(options);
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Started only after Start succeeds, so the early return above leaves no thread behind. From
    // here on every path must reach the stop and join at the end, since destroying a joinable
    // thread terminates the program.
    std::thread serverThread([&] { server.Run(); });

    auto settings = [&](const std::string& nick) {
        net::ConnectSettings s;
        s.port = server.Port();
        s.gameVersion = "1";
        s.nickname = nick;
        return s;
    };
    auto pump = [](std::vector<std::unique_ptr<net::NetClient>>& clients, auto&& onEvent) {
        for (auto& c : clients) {
            for (auto& event : c->Poll()) onEvent(*c, event);
        }
    };
    // Room r belongs to clients 2r, its owner, and 2r + 1, its peer.
    std::vector<std::unique_ptr<net::NetClient>> clients;
    for (int i = 0; i < rooms * 2; ++i) {
        clients.push_back(std::make_unique<net::NetClient>());
        if (!clients.back()->Connect(settings("p" + std::to_string(i)), error)) {
            // No return here, because the server thread still has to be joined.
            state.SkipWithError(error.c_str());
        }
    }
    // Polls all clients about once a millisecond for up to 10 seconds, dropping their events. The
    // condition is tested once more at the end, so success on the last poll still counts.
    auto waitUntil = [&](auto&& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < deadline) {
            pump(clients, [](auto&, auto&) {});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    bool ready = waitUntil([&] {
        for (auto& c : clients) {
            if (!c->IsConnected()) return false;
        }
        return true;
    });
    for (int r = 0; ready && r < rooms; ++r) {
        (void)clients[2 * r]->Send(net::CreateRoom{"room" + std::to_string(r), false, true, 2});
    }
    // Owners must be in their rooms before the peers ask to join: the two requests travel on
    // separate connections, so a join could otherwise overtake the creation.
    ready = ready && waitUntil([&] {
                for (int r = 0; r < rooms; ++r) {
                    if (!clients[2 * r]->InRoom()) return false;
                }
                return true;
            });
    for (int r = 0; ready && r < rooms; ++r) {
        (void)clients[2 * r + 1]->Send(net::JoinRoom{"room" + std::to_string(r)});
    }
    ready = ready && waitUntil([&] {
                for (auto& c : clients) {
                    if (!c->InRoom()) return false;
                }
                return true;
            });
    std::vector<std::uint32_t> objects(rooms);
    for (int r = 0; ready && r < rooms; ++r) {
        net::NetClient& owner = *clients[2 * r];
        objects[r] = owner.AllocateObjectId();
        (void)owner.Send(net::Instantiate{objects[r], owner.LocalActor(), "MultiplayerCube", {}});
    }
    // After an error the loop below runs no passes, and control goes on to the teardown.
    if (!ready) state.SkipWithError("the rooms did not fill in time");

    std::size_t received = 0;
    for (auto _ : state) {
        const auto end = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < end) {
            // One tick per room, then one poll of every client, so the bench thread's own polling
            // sets the sending pace.
            for (int r = 0; r < rooms; ++r) (void)clients[2 * r]->Send(CubeTick(objects[r]));
            pump(clients, [&](net::NetClient&, net::NetEvent& event) {
                const auto* message = std::get_if<net::ServerMessage>(&event);
                if (message != nullptr && std::holds_alternative<net::ObjectState>(*message)) {
                    // Counts ticks that have arrived at a client, not ticks sent; other events are
                    // read and dropped.
                    ++received;
                }
            });
        }
    }
    state.counters["rooms"] = rooms;
    state.counters["relayed_per_s"] =
        benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
    // The clients go first, while the server still runs. The stop request must come before the
    // join, which waits for Run to return.
    clients.clear();
    server.RequestStop();
    serverThread.join();
    spdlog::set_level(spdlog::level::info);
}
// One iteration already lasts a full second, so one is enough. Real time makes the rate per
// wall-clock second, as the server works on another thread.
BENCHMARK(BM_LoopbackRooms)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
