// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "multiplayer/ConnectivityProbe.h"
#include "platform/engine/Log.h"
#include "platform/http/CurlHttpClient.h"
#include "support/LocalHttpsServer.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;
using testing::LocalHttpsServer;

// The process id and the running test's name make the path unique, so two tests, or two runs side
// by side, never share a folder. Call it only from inside a test: outside one, current_test_info()
// is null.
fs::path ServerFolder() {
    return fs::temp_directory_path() /
           ("salvo-probe-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Answers with a fixed response, so each status and body case of the probe can be set up.
class ScriptedHttpClient : public HttpClient {
public:
    HttpResponse response;
    std::string requestedUrl;
    HttpResponse Get(const std::string& url) override {
        requestedUrl = url;
        return response;
    }
};

// A row is online only if its status lies in 200 to 298 and its first line is not empty. The
// logged length is that of the first line, so "<!doctype html>" gives 15 and the text after the
// line break does not count. Offline rows log 0, even 299, whose body has four characters.
TEST(ConnectivityProbeTest, OnlineExactlyForStatus200To298WithAFirstLine) {
    struct Case {
        long status;
        std::string body;
        bool online;
        const char* loggedLength;
    };
    const Case cases[] = {
        {200, "<!doctype html>\n<html>", true, "15"},
        {298, "x", true, "1"},
        {299, "page", false, "0"},
        {404, "not found", false, "0"},
        {204, "", false, "0"},
        {200, "", false, "0"},
        {200, "\nsecond line", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedHttpClient http;
        http.response = {true, c.status, "", c.body};
        // Client and capture are new for each row, so a length logged for one row cannot satisfy
        // the check of the next.
        LogCapture log;
        EXPECT_EQ(ProbeHasInternet(&http, "https://probe.test/"), c.online);
        EXPECT_EQ(http.requestedUrl, "https://probe.test/");
        EXPECT_TRUE(log.Contains(c.loggedLength));
    }
}

TEST(ConnectivityProbeTest, FailedRequestLogsItsMessage) {
    ScriptedHttpClient http;
    // A request that did not complete has status 0, and its error text is what the probe puts
    // after its own prefix.
    http.response = {false, 0, "CurlHttpClient::Get: SSL peer certificate was not OK", ""};
    LogCapture log;
    EXPECT_FALSE(ProbeHasInternet(&http, "https://probe.test/"));
    EXPECT_TRUE(log.ContainsPrefix("ConnectivityProbe::HasInternet: CurlHttpClient::Get: SSL"));
}

TEST(CurlHttpClientTest, ValidatesTheServerCertificate) {
    LocalHttpsServer server(ServerFolder());
    ASSERT_TRUE(server.Ready());

    CurlHttpClient trusting({server.CaFile(), 5, 2});
    LogCapture log;
    EXPECT_TRUE(ProbeHasInternet(&trusting, server.Url("localhost")));

    // The same server without its CA: the chain does not reach a trusted root.
    CurlHttpClient systemStore({"", 5, 2});
    // Get is called directly first, because the probe returns only a bool and would hide whether
    // the request failed or the answer was rejected.
    const HttpResponse untrusted = systemStore.Get(server.Url("localhost"));
    EXPECT_FALSE(untrusted.completed);
    EXPECT_FALSE(untrusted.error.empty());
    EXPECT_FALSE(ProbeHasInternet(&systemStore, server.Url("localhost")));

    // A trusted certificate for another name than the host asked for.
    const HttpResponse wrongName = trusting.Get(server.Url("127.0.0.1"));
    EXPECT_FALSE(wrongName.completed);
    EXPECT_FALSE(ProbeHasInternet(&trusting, server.Url("127.0.0.1")));
    EXPECT_TRUE(log.ContainsPrefix("ConnectivityProbe::HasInternet: CurlHttpClient::Get:"));
}

// The probe needs the status and the first line: a page past the client's bound still answers.
TEST(CurlHttpClientTest, APageLargerThanTheBoundStillAnswersWithItsStart) {
    LocalHttpsServer server(ServerFolder(), true);
    ASSERT_TRUE(server.Ready());
    {
        // The inner block closes the stream, so the whole page is on disk before the client asks
        // for it.
        std::ofstream page(server.Folder() / "big.html");
        // 3 << 20 is 3,145,728 characters, all on the second line; the first line stays 15
        // characters long.
        page << "<!doctype html>\n" << std::string(3 << 20, 'x') << "\n";
    }
    CurlHttpClient client({server.CaFile(), 5, 2});
    const HttpResponse response = client.Get(server.Url("localhost") + "big.html");
    // Reaching the bound counts as success: completed stays true and truncated tells that the body
    // is only the start.
    ASSERT_TRUE(response.completed) << response.error;
    EXPECT_TRUE(response.truncated);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(response.body.rfind("<!doctype html>\n", 0), 0u);
    EXPECT_TRUE(ProbeHasInternet(&client, server.Url("localhost") + "big.html"));
}

TEST(CurlHttpClientTest, RefusesPlainHttpAndUnreachableHosts) {
    CurlHttpClient client({"", 2, 1});
    // Get reports both failures through completed, so callers need no exception handling here. The
    // second URL relies on no server listening on port 9.
    EXPECT_FALSE(client.Get("http://127.0.0.1:9/").completed);
    EXPECT_FALSE(client.Get("https://127.0.0.1:9/").completed);
}

}  // namespace
}  // namespace salvo
