// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "MetricsEndpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "ServerMetrics.h"

namespace salvo::server {

namespace {
// A loop that has not run for this long is stalled: it polls at least every 50 ms.
constexpr auto kStalledAfter = std::chrono::seconds(5);
// A reader has this long to take the answer.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);

// The length counts the body's bytes only. Each answer announces that the connection closes, which
// matches Write ending it after the last byte.
std::string Response(int status, const char* reason, const char* type, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// A peer of another family gives an empty string, so all such peers would share one entry in the
// count per address.
std::string AddressOf(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text,
                  sizeof text);
    return text;
}

}  // namespace

// Keeps only the pointers, which the serving thread reads for each answer, so the metrics must
// outlive this endpoint or at least its Stop.
MetricsEndpoint::MetricsEndpoint(std::vector<const ServerMetrics*> workers)
    : workers_(std::move(workers)) {}

MetricsEndpoint::~MetricsEndpoint() { Stop(); }

// Parses the address, binds the first candidate that works and starts the serving thread. When it
// returns false, no thread is running and no socket is left open.
bool MetricsEndpoint::Start(const std::string& where, std::string& error) {
    // The last colon splits off the port, since an IPv6 host has colons of its own: "[::1]:9100"
    // gives "[::1]" and 9100.
    const auto colon = where.rfind(':');
    int port = -1;
    if (colon != std::string::npos && colon > 0) {
        const char* first = where.data() + colon + 1;
        const char* last = where.data() + where.size();
        const auto [end, problem] = std::from_chars(first, last, port);
        // The whole rest has to be a number: "80x" stops early and an empty port does not parse,
        // and both end up as -1.
        if (problem != std::errc{} || end != last || port < 0 || port > 65535) port = -1;
    }
    if (port < 0) {
        error = "--metrics " + where + ": give ADDRESS:PORT, the port from 0 to 65535";
        return false;
    }
    std::string host = where.substr(0, colon);
    // An IPv6 address comes in brackets, as in a URL.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        error = "--metrics " + where + ": cannot listen there";
        return false;
    }
    for (addrinfo* candidate = found; candidate != nullptr && listener_ < 0;
         candidate = candidate->ai_next) {
        // The listener must not block, because Accept calls accept4 until it fails.
        const int fd = ::socket(candidate->ai_family,
                                candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // Rebinding after a restart, but never sharing the port with another listener.
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 && ::listen(fd, 128) == 0)
            listener_ = fd;
        else
            ::close(fd);
    }
    freeaddrinfo(found);
    if (listener_ < 0) {
        error = "--metrics " + where + ": cannot listen there";
        return false;
    }
    // Port 0 lets the system choose one, so the real port is read back from the socket.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                          : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    // A byte in this pipe wakes the poll in Serve, so Stop need not wait for its timeout.
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = "--metrics " + where + ": no pipe to stop the listener with";
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    thread_ = std::thread([this] { Serve(); });
    spdlog::info("metrics on http://{}:{}/metrics", host, port_);
    return true;
}

// Does nothing when no thread runs, so a second call, such as the destructor's, is harmless. The
// descriptors are closed only after the join, as the thread uses them until then.
void MetricsEndpoint::Stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    const char byte = 0;
    (void)::write(wake_[1], &byte, 1);
    thread_.join();
    // Backwards, because Close erases the entry from the vector.
    for (std::size_t i = connections_.size(); i-- > 0;) Close(i);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    listener_ = -1;
}

void MetricsEndpoint::Serve() {
    std::vector<pollfd> ready;
    while (!stopping_) {
        // The order is fixed: the pipe is entry 0, the listener 1 and connection i is entry i + 2.
        ready.assign({{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const Connection& connection : connections_)
            ready.push_back({connection.fd,
                             static_cast<short>(connection.response.empty() ? POLLIN : POLLOUT),
                             0});
        // Wakes for the next deadline too: a second at most.
        (void)::poll(ready.data(), ready.size(), 100);
        if (stopping_) break;
        const auto now = Clock::now();
        // Connections first: those accepted now have no entry of theirs in `ready`.
        for (std::size_t i = connections_.size(); i-- > 0;) {
            Connection& connection = connections_[i];
            const short events = ready[i + 2].revents;
            bool keep = true;
            if (events & (POLLERR | POLLHUP | POLLNVAL))
                keep = false;
            else if ((events & POLLIN) && connection.response.empty())
                keep = Read(connection);
            else if (events & POLLOUT)
                keep = Write(connection);
            // The time starts at the accept and again when the answer is ready, so reading and
            // answering each have a limit of their own.
            const auto age = now - connection.since;
            if (connection.response.empty() ? age > kRequestTimeout : age > kAnswerTimeout)
                keep = false;
            if (!keep) Close(i);
        }
        if (ready[1].revents & POLLIN) Accept();
    }
}

// Takes all waiting connections until accept4 fails, which on this non-blocking socket includes
// the case that none is left.
void MetricsEndpoint::Accept() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        std::string address = AddressOf(peer);
        // The lookup creates a count of 0 for a new address; a refusal removes it again, so
        // turned-away addresses do not pile up in the map.
        std::size_t& held = perAddress_[address];
        if (held >= kMaxConnectionsPerAddress || connections_.size() >= kMaxConnections) {
            if (held == 0) perAddress_.erase(address);
            ::close(fd);
            continue;
        }
        ++held;
        connections_.push_back(Connection{fd, std::move(address), Clock::now(), {}, {}, 0});
    }
}

// Returns whether to keep the connection. The request is complete at the blank line after its
// headers; a body is not waited for.
bool MetricsEndpoint::Read(Connection& connection) {
    char buffer[2048];
    const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
    // Zero means the peer has closed its side; of the errors, only "nothing to read yet" keeps the
    // connection.
    if (got <= 0) return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    connection.request.append(buffer, static_cast<std::size_t>(got));
    if (connection.request.size() > kMaxRequestBytes) return false;
    if (connection.request.find("\r\n\r\n") == std::string::npos) return true;
    connection.response = Answer(connection.request);
    connection.since = Clock::now();
    // Sends at once, so an answer the socket takes whole needs no further round of polling.
    return Write(connection);
}

// True means only that the socket is full and the rest has to wait for POLLOUT. Both a finished
// answer and an error give false, and the caller closes.
bool MetricsEndpoint::Write(Connection& connection) {
    while (connection.sent < connection.response.size()) {
        // Without MSG_NOSIGNAL, a reader that has gone away would raise SIGPIPE, which by default
        // ends the process.
        const ssize_t put = ::send(connection.fd, connection.response.data() + connection.sent,
                                   connection.response.size() - connection.sent, MSG_NOSIGNAL);
        if (put < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        connection.sent += static_cast<std::size_t>(put);
    }
    // Answered; the reader closes, or the close here does.
    return false;
}

// Reads only the request line: "GET /metrics?x=1 HTTP/1.1" gives the method "GET" and, with the
// query cut off, the path "/metrics". A line without two spaces is answered with 400.
std::string MetricsEndpoint::Answer(const std::string& request) const {
    const std::string line = request.substr(0, request.find("\r\n"));
    const auto space = line.find(' ');
    const auto second = space == std::string::npos ? space : line.find(' ', space + 1);
    if (second == std::string::npos)
        return Response(400, "Bad Request", "text/plain; charset=utf-8", "bad request\n");
    const std::string method = line.substr(0, space);
    std::string path = line.substr(space + 1, second - space - 1);
    path = path.substr(0, path.find('?'));
    if (method != "GET" && method != "HEAD")
        return Response(405, "Method Not Allowed", "text/plain; charset=utf-8", "GET only\n");
    std::string response;
    if (path == "/metrics") {
        response = Response(200, "OK", "text/plain; version=0.0.4; charset=utf-8",
                            ServerMetrics::Exposition(workers_));
    } else if (path == "/healthz") {
        const auto now = ServerMetrics::Clock::now();
        // One stalled worker is enough for a 503; with no workers at all the answer is "ok".
        const bool healthy = std::all_of(workers_.begin(), workers_.end(), [&](const auto* m) {
            return m->Healthy(now, kStalledAfter);
        });
        response = healthy ? Response(200, "OK", "text/plain; charset=utf-8", "ok\n")
                           : Response(503, "Service Unavailable", "text/plain; charset=utf-8",
                                      "stalled\n");
    } else {
        response = Response(404, "Not Found", "text/plain; charset=utf-8", "not found\n");
    }
    // Cut just after the blank line, so HEAD still reports the length the GET body would have.
    if (method == "HEAD") response.resize(response.find("\r\n\r\n") + 4);
    return response;
}

// The address is needed for the count before the entry is erased. References to this connection or
// later ones are invalid afterwards.
void MetricsEndpoint::Close(std::size_t index) {
    Connection& connection = connections_[index];
    ::close(connection.fd);
    if (auto it = perAddress_.find(connection.address);
        it != perAddress_.end() && --it->second == 0)
        perAddress_.erase(it);
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace salvo::server
