// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Commons.h"
#include "LoopbackFixture.h"
#include "ServerGroup.h"
#include "platform/identity/Handshake.h"
#include "platform/net/protocol/MessageCodec.h"

namespace salvo::server::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A player speaking the protocol over WebSocket, as the browser build does: blocking, with a
// read time-out, and the handshake answered with an anonymous hello.
class WebSocketPlayer {
public:
    explicit WebSocketPlayer(std::string nickname) : nickname_(std::move(nickname)) {}

    [[nodiscard]] bool Open(std::uint16_t port, const std::string& from = "127.0.0.1") {
        beast::error_code error;
        auto& socket = beast::get_lowest_layer(ws_).socket();
        socket.open(tcp::v4(), error);
        socket.bind(tcp::endpoint(asio::ip::make_address(from), 0), error);
        if (error) return false;
        beast::get_lowest_layer(ws_).connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
        if (error) return false;
        ws_.handshake("127.0.0.1", "/", error);
        if (error) return false;
        ws_.binary(true);
        return true;
    }

    // Opens, answers the challenge and waits for the welcome.
    [[nodiscard]] bool Connect(std::uint16_t port, const std::string& from = "127.0.0.1") {
        if (!Open(port, from)) return false;
        const auto challenge = Next<net::Challenge>();
        if (!challenge) return false;
        Send(net::Hello{"1", nickname_, net::Bytes(net::kNonceBytes, 7), std::nullopt});
        return Next<net::Welcome>().has_value();
    }

    void Send(const net::ClientMessage& message) { SendBytes(net::EncodeClientMessage(message)); }
    void SendBytes(const net::Bytes& bytes, bool binary = true) {
        beast::error_code error;
        ws_.binary(binary);
        ws_.write(asio::buffer(bytes), error);
    }

    // The next message of type T, skipping others; a redirect is followed as the client does.
    template <class T>
    std::optional<T> Next(std::chrono::milliseconds patience = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            auto message = Read(deadline);
            if (!message) return std::nullopt;
            if (auto* found = std::get_if<T>(&*message)) return *found;
        }
        return std::nullopt;
    }

    // What ended the connection: the close code, once the server closed it.
    std::optional<int> ClosedWith(std::chrono::milliseconds patience = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline && !closed_) (void)Read(deadline);
        return closed_;
    }
    const std::vector<net::ServerMessage>& Seen() const { return seen_; }

private:
    std::optional<net::ServerMessage> Read(std::chrono::steady_clock::time_point deadline) {
        if (closed_) return std::nullopt;
        beast::get_lowest_layer(ws_).expires_at(deadline);
        beast::flat_buffer buffer;
        beast::error_code error;
        ws_.read(buffer, error);
        if (error == websocket::error::closed) {
            closed_ = ws_.reason().code;
            return std::nullopt;
        }
        if (error) {
            if (error != beast::error::timeout) closed_ = -1;
            return std::nullopt;
        }
        const auto data = buffer.cdata();
        const auto* bytes = static_cast<const std::uint8_t*>(data.data());
        auto decoded = net::DecodeServerMessage({bytes, data.size()});
        if (!decoded) return std::nullopt;
        seen_.push_back(decoded.Value());
        return decoded.Value();
    }

    std::string nickname_;
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_{io_};
    std::optional<int> closed_;
    std::vector<net::ServerMessage> seen_;
};

class WebSocketTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        ServerOptions options = TestOptions();
        options.webSocketPort = 0;
        options.messagesPerSecond = 20;
        options.messageBurst = 40;
        StartServer(options);
        door_ = server_->WebSocketPort();
        ASSERT_NE(door_, 0);
    }

    std::uint16_t door_ = 0;
};

// A browser's player and a desktop's meet in one room through the two doors.
TEST_F(WebSocketTest, APlayerOverWebSocketAndOneOverEnetShareARoom) {
    WebSocketPlayer web("web");
    ASSERT_TRUE(web.Connect(door_));
    web.Send(net::CreateRoom{"4321", false, true, 2});
    ASSERT_TRUE(web.Next<net::RoomJoined>());
    TestClient desk("desk");
    ASSERT_TRUE(desk.Connect(port_));
    desk.Send(net::JoinRoom{"4321"});
    const auto joined = desk.Next<net::RoomJoined>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->members.size(), 2u);
    ASSERT_TRUE(web.Next<net::PlayerEntered>());

    web.Send(net::Instantiate{1001, 1, "MultiplayerCube", {}});
    web.Send(net::ObjectState{1001, {std::int32_t{3}}, std::nullopt});
    const auto fromWeb = desk.Next<net::ObjectState>();
    ASSERT_TRUE(fromWeb);
    EXPECT_EQ(fromWeb->values, std::vector<StreamValue>{std::int32_t{3}});
    desk.Send(net::Instantiate{2001, 2, "MultiplayerCube", {}});
    desk.Send(net::ObjectState{2001, {std::int32_t{4}}, std::nullopt});
    const auto fromDesk = web.Next<net::ObjectState>();
    ASSERT_TRUE(fromDesk);
    EXPECT_EQ(fromDesk->values, std::vector<StreamValue>{std::int32_t{4}});
}

// What an ENet peer is refused for, a WebSocket peer is too, each with the cause in the close
// code; meanwhile an ENet pair's room goes on relaying.
TEST_F(WebSocketTest, AHostileWebSocketPeerIsRefusedLikeAnEnetOneAndTheRestPlayOn) {
    TestClient alice("alice"), bob("bob");
    ASSERT_TRUE(alice.Connect(port_));
    ASSERT_TRUE(bob.Connect(port_));
    alice.Send(net::CreateRoom{"1111", false, true, 2});
    ASSERT_TRUE(alice.Next<net::RoomJoined>());
    bob.Send(net::JoinRoom{"1111"});
    ASSERT_TRUE(bob.Next<net::RoomJoined>());
    alice.Send(net::Instantiate{1001, 1, "MultiplayerCube", {}});
    ASSERT_TRUE(bob.Next<net::Instantiate>());

    const int violation = 4000 + static_cast<int>(net::DisconnectCause::ProtocolViolation);
    const int rateLimited = 4000 + static_cast<int>(net::DisconnectCause::RateLimited);
    const struct {
        const char* name;
        std::function<void(WebSocketPlayer&)> attack;
        int closeCode;
    } cases[] = {
        {"garbage bytes",
         [](WebSocketPlayer& p) {
             p.SendBytes({0xc1, 0x00, 0xff});
         },
         violation},
        {"a text message",
         [](WebSocketPlayer& p) {
             const std::string text = "{\"join\": \"lobby\"}";
             p.SendBytes(net::Bytes(text.begin(), text.end()), false);
         },
         violation},
        // WebSocket's own rules, which the library closes on with the standard's codes.
        {"a text message that is not UTF-8",
         [](WebSocketPlayer& p) { p.SendBytes(net::EncodeClientMessage(net::JoinLobby{}), false); },
         1007},
        {"a message over the size limit",
         [](WebSocketPlayer& p) { p.SendBytes(net::Bytes(net::kMaxPacketBytes + 1, 0x90)); }, 1009},
        {"a flood of lobby joins",
         [](WebSocketPlayer& p) {
             for (int i = 0; i < 200; ++i) p.Send(net::JoinLobby{});
         },
         rateLimited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketPlayer attacker("mallory");
        ASSERT_TRUE(attacker.Connect(door_));
        c.attack(attacker);
        EXPECT_EQ(attacker.ClosedWith(), c.closeCode);
        const bool told = std::any_of(
            attacker.Seen().begin(), attacker.Seen().end(),
            [](const net::ServerMessage& m) { return std::holds_alternative<net::Disconnect>(m); });
        // Past WebSocket's own rules nothing more can be said on the connection.
        EXPECT_EQ(told, c.closeCode >= 4000);
        alice.Send(net::ObjectState{1001, {std::int32_t{1}}, std::nullopt});
        EXPECT_TRUE(bob.Next<net::ObjectState>());
    }

    // A peer that never says hello is ended at the deadline like any other: here it is one of
    // many upgrades under way at once from one address, past which connections are cut.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<std::unique_ptr<tcp::socket>> idle;
    for (int i = 0; i < 12; ++i) {
        contexts.push_back(std::make_unique<asio::io_context>());
        idle.push_back(std::make_unique<tcp::socket>(*contexts.back()));
        beast::error_code error;
        idle.back()->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), door_), error);
        ASSERT_FALSE(error);
    }
    // The four past the share are cut as they come; the others wait for the hello deadline.
    int cut = 0;
    std::vector<bool> closed(idle.size(), false);
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         cut < 12 - 8 && std::chrono::steady_clock::now() < deadline;) {
        for (std::size_t i = 0; i < idle.size(); ++i) {
            if (closed[i]) continue;
            idle[i]->non_blocking(true);
            char byte;
            beast::error_code error;
            idle[i]->read_some(asio::buffer(&byte, 1), error);
            closed[i] = error == asio::error::eof || error == asio::error::connection_reset;
            if (closed[i]) ++cut;
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(cut, 12 - 8);
    alice.Send(net::ObjectState{1001, {std::int32_t{2}}, std::nullopt});
    EXPECT_TRUE(bob.Next<net::ObjectState>());
}

// A WebSocket player asking the first worker for a room of another is sent to that worker's
// WebSocket door, not its UDP port.
// One address upgrading thousands of connections, and keeping them, once filled the door for
// everyone: an innocent browser had half its upgrades refused while it ran.
TEST_F(WebSocketTest, AnUpgradeFloodFromOneAddressLeavesTheDoorOpenToOthers) {
    StopServer();
    ServerOptions options = TestOptions();
    options.webSocketPort = 0;
    // The door holds as many connections as the server has peers: fewer here, for a short flood.
    options.maxPeers = 400;
    StartServer(options);
    door_ = server_->WebSocketPort();
    int upgraded = 0;
    std::vector<std::unique_ptr<WebSocketPlayer>> held;
    for (int i = 0; i < 600; ++i) {
        held.push_back(std::make_unique<WebSocketPlayer>("flood"));
        upgraded += held.back()->Open(door_, "127.0.0.20");
    }
    int joined = 0;
    for (int i = 0; i < 10; ++i) {
        WebSocketPlayer innocent("innocent" + std::to_string(i));
        joined += innocent.Connect(door_, "127.0.0.21");
    }
    EXPECT_EQ(joined, 10) << "beside " << upgraded << " upgrades from one address, all kept open";
    EXPECT_LT(upgraded, 100);
}

TEST(WebSocketWorkersTest, ARedirectOverWebSocketLeadsToTheWorkersDoor) {
    ServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.workers = 2;
    options.webSocketPort = 0;
    options.shutdownGrace = 300ms;
    ServerGroup group(options);
    std::string error;
    ASSERT_TRUE(group.Start(error)) << error;
    std::thread running([&] { group.Run(); });
    const Commons commons(ServerOptions{}, 2);
    std::string name = "room";
    for (int i = 0; commons.WorkerFor("1", name) != 1; ++i) name = "room" + std::to_string(i);

    WebSocketPlayer web("web");
    ASSERT_TRUE(web.Connect(group.WebSocketPorts()[0]));
    web.Send(net::CreateRoom{name, false, true, 2});
    const auto redirect = web.Next<net::Redirect>();
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->port, group.WebSocketPorts()[1]);
    group.RequestStop();
    running.join();
}

}  // namespace
}  // namespace salvo::server::testing
