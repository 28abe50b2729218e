// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/http/HttpClient.h"

namespace salvo {

// The browser's HTTP: a request the browser makes (and checks, certificates and cross-origin
// rules alike) while the page waits for it. A relative URL is the page's own server's.
class WebHttpClient : public HttpClient {
public:
    [[nodiscard]] HttpResponse Get(const std::string& url) override;
    [[nodiscard]] bool CallingThreadOnly() const override { return true; }
};

}  // namespace salvo
