// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace salvo {

struct HttpResponse {
    // False when no answer came: no network, refused, TLS or certificate failure, time-out.
    bool completed = false;
    long status = 0;
    std::string error;
    std::string body;
    // The body was cut at the client's bound; what came first is kept.
    bool truncated = false;
};

// A blocking HTTPS client with standard server-certificate validation.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    [[nodiscard]] virtual HttpResponse Get(const std::string& url) = 0;
    // True for a client that only the thread that made it may call (a page has no other):
    // callers then ask on their own thread rather than on a worker.
    [[nodiscard]] virtual bool CallingThreadOnly() const { return false; }
};

}  // namespace salvo
