// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/SalvoProcess.h"
#include "support/TestPaths.h"

namespace salvo::testing {

// A UDP port on loopback that was free a moment ago.
inline std::uint16_t FreeUdpPort() {
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A UDP port on loopback for a server that will be stopped and started again on it. Ports the
// kernel hands out on its own (every client socket, every probe above) come from its ephemeral
// range, so one of those could take the port while the server is down; this one lies below that
// range, where only another test's pick like this one can meet it.
inline std::uint16_t FreeRestartableUdpPort() {
    unsigned low = 32768;
    if (std::FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(range, "%u", &low) != 1) low = 32768;
        std::fclose(range);
    }
    constexpr unsigned kFirst = 10000;
    if (low <= kFirst + 1000) return FreeUdpPort();
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<unsigned> port(kFirst, low - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port(pick)));
        const bool free =
            ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(probe);
        if (free) return ntohs(address.sin_port);
    }
    return FreeUdpPort();
}

// A child process with its output in a file; killed when the test lets go of it.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::filesystem::path& output,
          const std::map<std::string, std::string>& environment = {})
        : output_(output) {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            const int file = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(file, STDOUT_FILENO);
            ::dup2(file, STDERR_FILENO);
            std::vector<char*> args;
            for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Child() { Kill(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Sends the signal and returns at once.
    void Signal(int signal) {
        if (pid_ > 0 && !exitCode_) ::kill(pid_, signal);
    }
    // Sends the signal and waits for the child to end.
    void Kill(int signal) {
        if (pid_ <= 0 || exitCode_) return;
        ::kill(pid_, signal);
        Wait(std::chrono::seconds(10));
    }
    // The exit code, or nothing when the child has not ended within `patience`.
    std::optional<int> Wait(std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!exitCode_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return exitCode_;
    }
    [[nodiscard]] std::string Output() const { return ReadFile(output_); }
    [[nodiscard]] bool Logged(const std::string& text) const {
        return Output().find(text) != std::string::npos;
    }
    bool WaitForLog(const std::string& text, std::chrono::milliseconds patience) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!Logged(text)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// A salvo-server process on loopback, on a port of its own that stays the same across restarts;
// its data and logs are in `dir`.
class SalvoServerProcess {
public:
    explicit SalvoServerProcess(std::filesystem::path dir, std::vector<std::string> extraArgs = {})
        : dir_(std::move(dir)), extraArgs_(std::move(extraArgs)), port_(FreeRestartableUdpPort()) {}

    // Starts (or starts again) and waits until it listens. The port was free when it was picked,
    // but a test running alongside may take it first: a first start moves to another, a restart
    // (whose clients know the port) tries the same one again.
    bool Start() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) {
                if (listened_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                else
                    port_ = FreeRestartableUdpPort();
            }
            switch (StartOnce()) {
                case Outcome::Listening:
                    listened_ = true;
                    return true;
                case Outcome::PortTaken:
                    continue;
                case Outcome::Failed:
                    return false;
            }
        }
        return false;
    }
    void Signal(int signal) { child_->Signal(signal); }
    void Kill() { child_.reset(); }
    [[nodiscard]] std::uint16_t Port() const { return port_; }
    [[nodiscard]] std::string Log() const { return child_ ? child_->Output() : std::string(); }

private:
    enum class Outcome { Listening, PortTaken, Failed };

    Outcome StartOnce() {
        child_.reset();
        std::vector<std::string> args{TestBinaryDir() + "/server/salvo-server",
                                      "--bind",
                                      "127.0.0.1",
                                      "--port",
                                      std::to_string(port_),
                                      "--data-dir",
                                      (dir_ / "data").string()};
        // Two workers unless the test says: a room request is sent on half the time.
        if (std::find(extraArgs_.begin(), extraArgs_.end(), "--workers") == extraArgs_.end())
            args.insert(args.end(), {"--workers", "2"});
        args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
        child_ =
            std::make_unique<Child>(args, dir_ / ("server" + std::to_string(++starts_) + ".log"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (child_->Logged("salvo-server listening")) return Outcome::Listening;
            if (child_->Logged("cannot bind")) return Outcome::PortTaken;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Outcome::Failed;
    }

    std::filesystem::path dir_;
    std::vector<std::string> extraArgs_;
    std::uint16_t port_;
    int starts_ = 0;
    bool listened_ = false;
    std::unique_ptr<Child> child_;
};

}  // namespace salvo::testing
