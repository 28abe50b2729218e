// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace salvo {

namespace {

// The first line is all the game reads; a bound keeps a hostile page from filling memory.
constexpr std::size_t kMaxBodyBytes = 1 << 20;

void GlobalInitOnce() {
    // Clients may be built on several threads at once; call_once runs the set-up a single time and
    // makes the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Past the bound the transfer stops; the start of the page is all a caller reads of it.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    const std::size_t bytes = size * count;
    // The body never grows past the bound, so the subtraction below can't wrap. With 1,048,000
    // bytes held and 1,000 arriving, 576 are kept. A body that exactly fills the bound is not
    // truncated.
    if (response->body.size() + bytes > kMaxBodyBytes) {
        response->body.append(data, kMaxBodyBytes - response->body.size());
        response->truncated = true;
        // Returning fewer bytes than were offered makes libcurl end the transfer with
        // CURLE_WRITE_ERROR, which Get recognizes by the truncated flag.
        return 0;
    }
    response->body.append(data, bytes);
    return bytes;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpSettings settings) : settings_(std::move(settings)) {
    GlobalInitOnce();
}

CurlHttpClient::~CurlHttpClient() = default;

// Each call makes and destroys its own handle, so no connection is reused. An answer with any
// status, 404 included, counts as completed.
HttpResponse CurlHttpClient::Get(const std::string& url) {
    HttpResponse response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "CurlHttpClient::Get: could not create a request";
        return response;
    }
    // libcurl writes here during the transfer, so the buffer has to outlive the handle's use.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is handed back as the answer, with its 3xx status, rather than followed.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings_.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectTimeoutSeconds);
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && response.truncated)) {
        response.completed = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.error = "CurlHttpClient::Get: " + std::string(curl_easy_strerror(code));
        if (errorBuffer[0] != '\0') response.error += ": " + std::string(errorBuffer);
        // Part of a body may have arrived before the failure; callers don't get to see it.
        response.body.clear();
    }
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace salvo
