// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/WebHttpClient.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

namespace salvo {
namespace {

// As much of an answer as the client keeps; a probe needs its first line.
constexpr int kMaxBodyBytes = 64 * 1024;

// Writes the status (0 when no answer came) and returns the body, or the browser's reason,
// in memory the caller frees.
EM_JS(char*, salvo_web_http_get, (const char* url, int* status, int* truncated, int limit), {
    var request = new XMLHttpRequest();
    var text;
    try {
        // A page's requests may not wait on a worker here, and the probe wants its answer now.
        request.open('GET', UTF8ToString(url), false);
        request.send();
        HEAP32[status >> 2] = request.status;
        text = request.responseText || "";
    } catch (error) {
        HEAP32[status >> 2] = 0;
        text = String(error);
    }
    HEAP32[truncated >> 2] = text.length > limit ? 1 : 0;
    if (text.length > limit) text = text.substring(0, limit);
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

}  // namespace

HttpResponse WebHttpClient::Get(const std::string& url) {
    int status = 0;
    int truncated = 0;
    char* text = salvo_web_http_get(url.c_str(), &status, &truncated, kMaxBodyBytes);
    HttpResponse response;
    response.completed = status != 0;
    response.status = status;
    if (response.completed)
        response.body = text;
    else
        response.error = std::string("the browser made no request: ") + text;
    response.truncated = truncated != 0;
    std::free(text);
    return response;
}

}  // namespace salvo
