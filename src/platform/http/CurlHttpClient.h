// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/http/HttpClient.h"

namespace salvo {

struct CurlHttpSettings {
    // A PEM bundle of trusted roots used instead of the system store; empty for the system store.
    std::string caFile;
    // Whole-request time-out in seconds.
    long timeoutSeconds = 10;
    long connectTimeoutSeconds = 5;
};

// Blocking HTTPS GETs through libcurl, with peer and host-name verification always on.
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpSettings settings = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    [[nodiscard]] HttpResponse Get(const std::string& url) override;

private:
    CurlHttpSettings settings_;
};

}  // namespace salvo
