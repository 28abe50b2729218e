// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "MetricsEndpoint.h"

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "ServerMetrics.h"

namespace salvo::server {

namespace {
// A loop that has not run for this long is stalled: it polls at least every 50 ms.
constexpr auto kStalledAfter = std::chrono::seconds(5);
}  // namespace

struct MetricsEndpoint::Http {
    httplib::Server server;
};

MetricsEndpoint::MetricsEndpoint(std::vector<const ServerMetrics*> workers)
    : workers_(std::move(workers)), http_(std::make_unique<Http>()) {
    // The library's default shares the port with any other listener (SO_REUSEPORT): a second
    // server would quietly answer for half the scrapes. Rebinding after a restart is enough.
    http_->server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->server.Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(ServerMetrics::Exposition(workers_),
                             "text/plain; version=0.0.4; charset=utf-8");
    });
    http_->server.Get("/healthz", [this](const httplib::Request&, httplib::Response& response) {
        const auto now = ServerMetrics::Clock::now();
        const bool healthy = std::all_of(workers_.begin(), workers_.end(), [&](const auto* m) {
            return m->Healthy(now, kStalledAfter);
        });
        response.status = healthy ? 200 : 503;
        response.set_content(healthy ? "ok\n" : "stalled\n", "text/plain; charset=utf-8");
    });
}

MetricsEndpoint::~MetricsEndpoint() { Stop(); }

bool MetricsEndpoint::Start(const std::string& where, std::string& error) {
    const auto colon = where.rfind(':');
    int port = -1;
    if (colon != std::string::npos && colon > 0) {
        const char* first = where.data() + colon + 1;
        const char* last = where.data() + where.size();
        const auto [end, problem] = std::from_chars(first, last, port);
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
    const int bound = port == 0 ? http_->server.bind_to_any_port(host)
                                : (http_->server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        error = "--metrics " + where + ": cannot listen there";
        return false;
    }
    port_ = static_cast<std::uint16_t>(bound);
    thread_ = std::thread([this] { http_->server.listen_after_bind(); });
    spdlog::info("metrics on http://{}:{}/metrics", host, port_);
    return true;
}

void MetricsEndpoint::Stop() {
    if (!thread_.joinable()) return;
    http_->server.stop();
    thread_.join();
}

}  // namespace salvo::server
