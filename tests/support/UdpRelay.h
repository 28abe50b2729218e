// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace salvo::testing {

// A UDP relay between players and a server on loopback. It may lose and delay datagrams both
// ways, as a poor mobile link does, and keeps what the players sent, for a test that reads the
// wire. One upstream socket per player keeps their sessions apart.
class UdpRelay {
public:
    explicit UdpRelay(std::uint16_t serverPort, double loss = 0.0,
                      std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : loss_(loss), delay_(delay) {
        listen_ = Bound();
        server_.sin_family = AF_INET;
        server_.sin_port = htons(serverPort);
        server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Started last, once the listening socket, its port and the server address are set: Run()
        // uses them without a lock, and Port() may be read as soon as the constructor returns.
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpRelay() {
        // The thread must have ended before the sockets close, as Run() still uses them; after the
        // join, players_ can be walked here without a lock.
        stop_ = true;
        thread_.join();
        ::close(listen_);
        for (auto& [key, player] : players_) ::close(player.upstream);
    }
    [[nodiscard]] std::uint16_t Port() const { return port_; }
    // Every datagram a player sent towards the server so far, lost ones included.
    [[nodiscard]] std::vector<std::vector<char>> Sent() const {
        // The relay thread may be appending, so the caller gets a copy taken under the lock.
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    struct Player {
        sockaddr_in address{};
        int upstream = -1;
    };
    struct Held {
        std::chrono::steady_clock::time_point due;
        // The descriptor to send through, not an address: a player's upstream socket towards the
        // server, listen_ towards a player.
        int from;
        sockaddr_in to;
        std::vector<char> bytes;
    };

    int Bound() {
        // Non-blocking, so the receive loops in Run() end once nothing is waiting, and one quiet
        // socket does not hold up the others.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        // Only the first call, for listen_, sets the port; later upstream sockets must not replace
        // the one players send to.
        if (port_ == 0) port_ = ntohs(local.sin_port);
        return fd;
    }

    void Hold(int from, const sockaddr_in& to, const char* data, ssize_t length) {
        // The draw is at least 0 and below 1, so a loss of 0.0 drops nothing and 1.0 drops
        // everything.
        if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) < loss_) return;
        // One delay for all keeps held_ in order of due time: with 50 ms, datagrams held at 0 and
        // 10 ms fall due at 50 and 60. Run() relies on this when it checks only the front.
        held_.push_back(
            {std::chrono::steady_clock::now() + delay_, from, to, {data, data + length}});
    }

    void Run() {
        char buffer[65536];
        while (!stop_) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            for (ssize_t got; (got = ::recvfrom(listen_, buffer, sizeof buffer, 0,
                                                reinterpret_cast<sockaddr*>(&from), &length)) > 0;
                 length = sizeof from) {
                // The address sits above the 16 bits of the port, so two players on loopback
                // differ by port alone.
                const auto key = (std::uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
                Player& player = players_[key];
                if (player.upstream < 0) {
                    player.address = from;
                    player.upstream = Bound();
                }
                {
                    std::lock_guard lock(mutex_);
                    sent_.emplace_back(buffer, buffer + got);
                }
                Hold(player.upstream, server_, buffer, got);
            }
            // Replies leave through listen_, so a player sees them come from the port it sent to.
            for (auto& [key, player] : players_)
                for (ssize_t got; (got = ::recv(player.upstream, buffer, sizeof buffer, 0)) > 0;)
                    Hold(listen_, player.address, buffer, got);
            const auto now = std::chrono::steady_clock::now();
            while (!held_.empty() && held_.front().due <= now) {
                const Held& next = held_.front();
                ::sendto(next.from, next.bytes.data(), next.bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&next.to), sizeof next.to);
                // Ends the life of what next refers to, so it must follow the send.
                held_.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    double loss_;
    std::chrono::milliseconds delay_;
    std::mt19937 random_{11};
    int listen_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in server_{};
    std::map<std::uint64_t, Player> players_;
    std::deque<Held> held_;
    mutable std::mutex mutex_;
    std::vector<std::vector<char>> sent_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace salvo::testing
