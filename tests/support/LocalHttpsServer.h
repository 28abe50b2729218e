// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/http/CurlHttpClient.h"

namespace salvo::testing {

// A local HTTPS server (openssl s_server) with a certificate for "localhost" signed by a CA made
// for the test, in a folder of the test's own, removed with it; a client trusts it through
// CaFile().
class LocalHttpsServer {
public:
    // With `files`, the server sends the files of its folder by name instead of a status page.
    explicit LocalHttpsServer(std::filesystem::path dir, bool files = false)
        : dir_(std::move(dir)) {
        std::filesystem::create_directories(dir_);
        ok_ = MakeCertificates() && Start(files);
    }

    ~LocalHttpsServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    // The certificates were made and the server answers.
    [[nodiscard]] bool Ready() const { return ok_; }
    [[nodiscard]] std::string Url(const std::string& host = "localhost") const {
        return "https://" + host + ":" + std::to_string(port_) + "/";
    }
    [[nodiscard]] std::string CaFile() const { return (dir_ / "ca.pem").string(); }
    [[nodiscard]] const std::filesystem::path& Folder() const { return dir_; }

private:
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    bool MakeCertificates() const {
        const std::string d = dir_.string();
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=DNS:localhost\n";
        return Run("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=SalvoTestCA"
                   " -keyout " +
                   d + "/ca.key -out " + d + "/ca.pem") &&
               Run("openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + d +
                   "/server.key -out " + d + "/server.csr") &&
               Run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                   "/ca.key -CAcreateserial -days 1 -extfile " + d + "/ext.cnf -out " + d +
                   "/server.pem");
    }

    // A TCP port on loopback that was free a moment ago.
    static std::uint16_t FreeTcpPort() {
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

    bool Start(bool files) {
        port_ = FreeTcpPort();
        const std::string d = dir_.string();
        const std::string accept = std::to_string(port_);
        const std::string cert = d + "/server.pem";
        const std::string key = d + "/server.key";
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            if (files && ::chdir(d.c_str()) != 0) ::_exit(127);
            ::execlp("openssl", "openssl", "s_server", "-quiet", files ? "-WWW" : "-www", "-accept",
                     accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) return false;
        // s_server needs a moment to bind; a request tells when it answers.
        for (int i = 0; i < 50; ++i) {
            if (CurlHttpClient({CaFile(), 2, 1}).Get(Url()).completed) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::filesystem::path dir_;
    bool ok_ = false;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace salvo::testing
