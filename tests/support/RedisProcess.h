// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/ChildProcess.h"

namespace salvo::testing {

inline constexpr const char* kRedisServer = "/usr/bin/redis-server";

// A TCP port on loopback that was free a moment ago.
inline std::uint16_t FreeTcpPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A redis-server of the test's own on loopback, keeping nothing on disk; killed by its process
// id when the test lets go of it.
class RedisProcess {
public:
    explicit RedisProcess(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Whether the machine has redis-server (scripts/setup installs it).
    static bool Available() { return std::filesystem::exists(kRedisServer); }

    // Starts it and waits until it takes connections.
    bool Start() {
        std::filesystem::create_directories(dir_);
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreeTcpPort();
            child_ = std::make_unique<Child>(
                std::vector<std::string>{kRedisServer, "--port", std::to_string(port_), "--bind",
                                         "127.0.0.1", "--save", "", "--appendonly", "no", "--dir",
                                         dir_.string()},
                dir_ / ("redis" + std::to_string(attempt) + ".log"));
            if (child_->WaitForLog("Ready to accept connections", std::chrono::seconds(10)))
                return true;
        }
        return false;
    }
    [[nodiscard]] std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] std::string Log() const { return child_ ? child_->Output() : std::string(); }

private:
    std::filesystem::path dir_;
    std::uint16_t port_ = 0;
    std::unique_ptr<Child> child_;
};

}  // namespace salvo::testing
