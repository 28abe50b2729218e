// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace salvo::server {

// A TLS connection to a server handed to a library that speaks plain sockets only (Debian 12's
// hiredis, 0.14, has no TLS), as one end of a socket pair: a thread of its own carries the bytes
// between that pair and the TLS session. The server's certificate is checked against the
// system's CAs (or one file of them) and for the host it was asked for.
class TlsTunnel {
public:
    // Nothing, and `error` says why, when the connection or the certificate fails.
    [[nodiscard]] static std::unique_ptr<TlsTunnel> Open(const std::string& host, int port,
                                                         const std::string& caFile,
                                                         std::chrono::milliseconds timeout,
                                                         std::string& error);
    // Closes the session and stops the thread.
    ~TlsTunnel();
    TlsTunnel(const TlsTunnel&) = delete;
    TlsTunnel& operator=(const TlsTunnel&) = delete;

    // The plain end, once: whoever takes it closes it.
    [[nodiscard]] int TakeLocalEnd();

private:
    struct Session;
    TlsTunnel() = default;
    void Pump();

    std::unique_ptr<Session> session_;
    int local_ = -1;
    int inner_ = -1;
    std::thread thread_;
};

}  // namespace salvo::server
