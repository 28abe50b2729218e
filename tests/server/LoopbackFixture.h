// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>

#include "Server.h"
#include "platform/net/NetClient.h"

namespace salvo::server::testing {

using namespace std::chrono_literals;

// How long a test waits for what the server must send: generous, for a busy machine with two cores.
inline constexpr auto kWait = 10s;

// The value of one sample of a metrics exposition (name and labels exactly as exposed).
inline std::optional<double> MetricSample(const std::string& exposition,
                                          const std::string& series) {
    std::istringstream lines(exposition);
    // The space after the series keeps a longer name from matching: "a_sum" does not pick up
    // "a_sum_total 4". The first matching line wins, and "salvo_rooms{worker="0"} 1" gives 1.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
    return std::nullopt;
}

// A NetClient with the events it has seen, and bounded waits for the next one of a kind.
class TestClient {
public:
    explicit TestClient(std::string nickname, std::string gameVersion = "1")
        : nickname_(std::move(nickname)), gameVersion_(std::move(gameVersion)) {}

    net::ConnectSettings Settings(std::uint16_t port) const {
        net::ConnectSettings settings;
        settings.port = port;
        settings.gameVersion = gameVersion_;
        settings.nickname = nickname_;
        return settings;
    }

    [[nodiscard]] bool Connect(std::uint16_t port) { return Connect(Settings(port)); }

    // False means either that the attempt could not begin or that no ConnectedEvent came within
    // kWait. Only the first records a failure itself, so callers assert the result.
    [[nodiscard]] bool Connect(const net::ConnectSettings& settings) {
        std::string error;
        if (!net.Connect(settings, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return Next<net::ConnectedEvent>().has_value();
    }

    void Send(const net::ClientMessage& message) {
        std::string error;
        EXPECT_TRUE(net.Send(message, &error)) << error;
    }

    // Removes and returns the first event of type T, polling for up to `timeout`.
    template <class T>
    std::optional<T> Next(std::chrono::milliseconds timeout = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // Looks at stored events before the clock, so an event that came before the call, or
            // in the last poll, is still returned after the deadline.
            if (auto found = TakeSeen<T>()) return found;
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            PollOnce();
        }
    }

    // Polls for `duration`, keeping everything that arrives.
    void Settle(std::chrono::milliseconds duration = 300ms) {
        const auto deadline = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < deadline) PollOnce();
    }

    // Polls until `done` holds or `timeout` has passed; says whether it held.
    template <class Done>
    bool PollUntil(Done done, std::chrono::milliseconds timeout = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            PollOnce();
        }
        return true;
    }

    template <class T>
    bool HasSeen() const {
        // Does not poll, and does not find events that Next has already taken.
        for (const net::NetEvent& event : seen_) {
            if (Match<T>(event) != nullptr) return true;
        }
        return false;
    }

    // Joins the room (creating it if asked) and waits for the answer.
    std::optional<net::RoomJoined> Create(const std::string& name, std::int32_t maxPlayers = 2,
                                          bool visible = true, bool open = true) {
        // The message takes its fields in another order than this method's parameters: maxPlayers
        // comes last. Any answer other than RoomJoined ends in an empty result after kWait.
        Send(net::CreateRoom{name, visible, open, maxPlayers});
        return Next<net::RoomJoined>();
    }
    std::optional<net::RoomJoined> Join(const std::string& name) {
        Send(net::JoinRoom{name});
        return Next<net::RoomJoined>();
    }

    // Shares its name with the namespace. `net::` still finds the namespace, because lookup before
    // `::` passes over objects.
    net::NetClient net;

private:
    void PollOnce() {
        for (net::NetEvent& event : net.Poll(5ms)) seen_.push_back(std::move(event));
    }

    template <class T>
    static const T* Match(const net::NetEvent& event) {
        // These four are events in their own right; any other T is looked for inside a
        // ServerMessage. A new kind of client event has to be added here, or get_if will not
        // compile for it.
        if constexpr (std::is_same_v<T, net::ConnectedEvent> ||
                      std::is_same_v<T, net::DisconnectedEvent> ||
                      std::is_same_v<T, net::MessageRejectedEvent> ||
                      std::is_same_v<T, net::RedirectedEvent>) {
            return std::get_if<T>(&event);
        } else {
            const auto* message = std::get_if<net::ServerMessage>(&event);
            return message == nullptr ? nullptr : std::get_if<T>(message);
        }
    }

    template <class T>
    std::optional<T> TakeSeen() {
        for (auto it = seen_.begin(); it != seen_.end(); ++it) {
            if (const T* match = Match<T>(*it)) {
                // Copied before the erase, which destroys the element `match` points into.
                T found = *match;
                seen_.erase(it);
                return found;
            }
        }
        return std::nullopt;
    }

    std::string nickname_;
    std::string gameVersion_;
    // Oldest first, so Next returns events of one kind in the order they arrived.
    std::deque<net::NetEvent> seen_;
};

// A real salvo-server on a free loopback port, run on its own thread.
class LoopbackServerTest : public ::testing::Test {
protected:
    static ServerOptions TestOptions() {
        ServerOptions options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.shutdownGrace = 500ms;
        return options;
    }

    void StartServer(ServerOptions options = TestOptions()) {
        // Replaces the previous Server object, so a running one has to be stopped first: its
        // thread still uses it.
        server_ = std::make_unique<Server>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->Start(error)) << error;
        // Read before the thread starts, so the port is known by the time StartServer returns.
        port_ = server_->Port();
        ASSERT_NE(port_, 0);
        thread_ = std::thread([this] { server_->Run(); });
    }

    void StopServer() {
        // Makes a second call, or a call after a failed start, do nothing. The Server object stays
        // until the next start or the end of the test.
        if (thread_.joinable()) {
            server_->RequestStop();
            thread_.join();
        }
    }

    void TearDown() override { StopServer(); }

    std::unique_ptr<Server> server_;
    // Destroying a joinable std::thread terminates the process, so a fixture that overrides
    // TearDown has to call StopServer too.
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace salvo::server::testing
