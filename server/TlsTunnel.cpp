// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "TlsTunnel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace salvo::server {

struct TlsTunnel::Session {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    int socket = -1;
    ~Session() {
        if (ssl != nullptr) SSL_free(ssl);
        if (context != nullptr) SSL_CTX_free(context);
        if (socket >= 0) ::close(socket);
    }
};

namespace {

std::string TlsError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    return what + (code != 0 ? std::string(": ") + text : std::string());
}

// A TCP connection within the time-out, left blocking with the time-out on reads and writes.
int Connect(const std::string& host, int port, std::chrono::milliseconds timeout,
            std::string& error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        error = "cannot resolve " + host;
        return -1;
    }
    int fd = -1;
    for (addrinfo* candidate = found; candidate != nullptr && fd < 0;
         candidate = candidate->ai_next) {
        fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      0);
        if (fd < 0) continue;
        pollfd ready{fd, POLLOUT, 0};
        int problem = 0;
        socklen_t length = sizeof problem;
        if ((::connect(fd, candidate->ai_addr, candidate->ai_addrlen) != 0 &&
             errno != EINPROGRESS) ||
            ::poll(&ready, 1, static_cast<int>(timeout.count())) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &length) != 0 || problem != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        error = "cannot connect to " + host + ":" + std::to_string(port);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    timeval patience{static_cast<time_t>(timeout.count() / 1000),
                     static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    return fd;
}

}  // namespace

std::unique_ptr<TlsTunnel> TlsTunnel::Open(const std::string& host, int port,
                                           const std::string& caFile,
                                           std::chrono::milliseconds timeout, std::string& error) {
    std::unique_ptr<TlsTunnel> tunnel(new TlsTunnel());
    tunnel->session_ = std::make_unique<Session>();
    Session& session = *tunnel->session_;
    session.context = SSL_CTX_new(TLS_client_method());
    if (session.context == nullptr) {
        error = TlsError("no TLS context");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(session.context, TLS1_2_VERSION);
    SSL_CTX_set_verify(session.context, SSL_VERIFY_PEER, nullptr);
    const int loaded =
        caFile.empty() ? SSL_CTX_set_default_verify_paths(session.context)
                       : SSL_CTX_load_verify_locations(session.context, caFile.c_str(), nullptr);
    if (loaded != 1) {
        error = TlsError(caFile.empty() ? "no system CA certificates" : "cannot read " + caFile);
        return nullptr;
    }
    session.socket = Connect(host, port, timeout, error);
    if (session.socket < 0) return nullptr;
    session.ssl = SSL_new(session.context);
    SSL_set_fd(session.ssl, session.socket);
    // The certificate must name the host asked for: an IP address as one, else a DNS name.
    in6_addr probe{};
    const bool numeric = inet_pton(AF_INET, host.c_str(), &probe) == 1 ||
                         inet_pton(AF_INET6, host.c_str(), &probe) == 1;
    X509_VERIFY_PARAM* param = SSL_get0_param(session.ssl);
    if (numeric) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        SSL_set_tlsext_host_name(session.ssl, host.c_str());
        SSL_set1_host(session.ssl, host.c_str());
    }
    if (SSL_connect(session.ssl) != 1) {
        const long verified = SSL_get_verify_result(session.ssl);
        error = verified != X509_V_OK ? "TLS: the certificate of " + host + " is not trusted (" +
                                            X509_verify_cert_error_string(verified) + ")"
                                      : TlsError("TLS handshake with " + host + " failed");
        return nullptr;
    }
    // A TLS 1.3 server sends its session tickets after the handshake. On a blocking socket
    // OpenSSL would read one, then wait on in SSL_read for application data that Redis sends
    // only once it has our command, which the same thread would never pass on. Without auto
    // retry, SSL_read hands back such a record as "want read" and the pump polls again.
    SSL_clear_mode(session.ssl, SSL_MODE_AUTO_RETRY);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = "no socket pair for the TLS tunnel";
        return nullptr;
    }
    tunnel->inner_ = pair[0];
    tunnel->local_ = pair[1];
    // The session's own time-outs stay for the handshake only: the thread waits on poll.
    timeval forever{0, 0};
    ::setsockopt(session.socket, SOL_SOCKET, SO_RCVTIMEO, &forever, sizeof forever);
    tunnel->thread_ = std::thread([raw = tunnel.get()] { raw->Pump(); });
    return tunnel;
}

TlsTunnel::~TlsTunnel() {
    if (inner_ >= 0) ::shutdown(inner_, SHUT_RDWR);
    if (session_ && session_->socket >= 0) ::shutdown(session_->socket, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (inner_ >= 0) ::close(inner_);
    if (local_ >= 0) ::close(local_);
}

int TlsTunnel::TakeLocalEnd() {
    const int fd = local_;
    local_ = -1;
    return fd;
}

void TlsTunnel::Pump() {
    // OpenSSL writes with write(): a peer that has gone would raise SIGPIPE and end the process.
    // Held on this thread for its life, the signal only turns the write into an error.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SSL* ssl = session_->ssl;
    char buffer[16384];
    for (;;) {
        // What TLS has decrypted already is not on the socket any more.
        if (SSL_pending(ssl) == 0) {
            pollfd ready[2] = {{session_->socket, POLLIN, 0}, {inner_, POLLIN, 0}};
            if (::poll(ready, 2, -1) < 0) return;
            if ((ready[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t got = ::recv(inner_, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                if (SSL_write(ssl, buffer, static_cast<int>(got)) <= 0) break;
            }
            if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        }
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
            if (SSL_get_error(ssl, got) == SSL_ERROR_WANT_READ) continue;
            break;
        }
        for (int sent = 0; sent < got;) {
            const ssize_t put =
                ::send(inner_, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (put <= 0) return;
            sent += static_cast<int>(put);
        }
    }
    SSL_shutdown(ssl);
    ::shutdown(inner_, SHUT_RDWR);
}

}  // namespace salvo::server
