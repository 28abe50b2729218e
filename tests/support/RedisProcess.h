// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    bool Start() { return StartWith({}); }

    // Starts it taking TLS connections only, with a certificate for 127.0.0.1 signed by a CA of
    // the test's own (CaFile()); openssl makes both.
    bool StartTls() {
        std::filesystem::create_directories(dir_);
        const std::string d = dir_.string();
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
        const auto run = [](const std::string& command) {
            return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
        };
        if (!run(
                "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=SalvoTestCA -keyout " +
                d + "/ca.key -out " + d + "/ca.pem") ||
            !run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d +
                 "/redis.key -out " + d + "/redis.csr") ||
            !run("openssl x509 -req -in " + d + "/redis.csr -CA " + d + "/ca.pem -CAkey " + d +
                 "/ca.key -CAcreateserial -days 1 -extfile " + d + "/ext.cnf -out " + d +
                 "/redis.pem"))
            return false;
        tls_ = true;
        return StartWith({"--tls-cert-file", d + "/redis.pem", "--tls-key-file", d + "/redis.key",
                          "--tls-ca-cert-file", d + "/ca.pem", "--tls-auth-clients", "no"});
    }
    [[nodiscard]] std::filesystem::path CaFile() const { return dir_ / "ca.pem"; }

private:
    bool StartWith(const std::vector<std::string>& extra) {
        std::filesystem::create_directories(dir_);
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreeTcpPort();
            std::vector<std::string> args{kRedisServer,   "--bind", "127.0.0.1", "--save",     "",
                                          "--appendonly", "no",     "--dir",     dir_.string()};
            // Over TLS the plain port is closed.
            args.insert(args.end(), {tls_ ? "--tls-port" : "--port", std::to_string(port_)});
            if (tls_) args.insert(args.end(), {"--port", "0"});
            args.insert(args.end(), extra.begin(), extra.end());
            child_ =
                std::make_unique<Child>(args, dir_ / ("redis" + std::to_string(attempt) + ".log"));
            if (child_->WaitForLog("Ready to accept connections", std::chrono::seconds(10)))
                return true;
        }
        return false;
    }

public:
    [[nodiscard]] std::string Url() const {
        return (tls_ ? "rediss://127.0.0.1:" : "redis://127.0.0.1:") + std::to_string(port_);
    }
    [[nodiscard]] std::string Log() const { return child_ ? child_->Output() : std::string(); }

private:
    std::filesystem::path dir_;
    std::uint16_t port_ = 0;
    bool tls_ = false;
    std::unique_ptr<Child> child_;
};

}  // namespace salvo::testing
