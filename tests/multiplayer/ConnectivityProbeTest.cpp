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

namespace salvo {
namespace {

namespace fs = std::filesystem;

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
        LogCapture log;
        EXPECT_EQ(ProbeHasInternet(&http, "https://probe.test/"), c.online);
        EXPECT_EQ(http.requestedUrl, "https://probe.test/");
        EXPECT_TRUE(log.Contains(c.loggedLength));
    }
}

TEST(ConnectivityProbeTest, FailedRequestLogsItsMessage) {
    ScriptedHttpClient http;
    http.response = {false, 0, "CurlHttpClient::Get: SSL peer certificate was not OK", ""};
    LogCapture log;
    EXPECT_FALSE(ProbeHasInternet(&http, "https://probe.test/"));
    EXPECT_TRUE(log.ContainsPrefix("ConnectivityProbe::HasInternet: CurlHttpClient::Get: SSL"));
}

// A local HTTPS server with a certificate for "localhost" signed by a CA made for the test.
class LocalHttpsServer {
public:
    // With `files`, the server sends the files of its folder by name instead of a status page.
    explicit LocalHttpsServer(bool files = false) {
        dir_ = fs::temp_directory_path() / ("salvo-probe-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const std::string d = dir_.string();
        const std::string quiet = " >/dev/null 2>&1";
        ok_ = std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=SalvoTestCA"
                           " -keyout " +
                           d + "/ca.key -out " + d + "/ca.pem" + quiet)
                              .c_str()) == 0 &&
              std::system(("openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + d +
                           "/server.key -out " + d + "/server.csr" + quiet)
                              .c_str()) == 0;
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=DNS:localhost\n";
        ok_ = ok_ &&
              std::system(("openssl x509 -req -in " + d + "/server.csr -CA " + d +
                           "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -days 1 -extfile " + d +
                           "/ext.cnf -out " + d + "/server.pem" + quiet)
                              .c_str()) == 0;
        if (!ok_) return;
        port_ = 20000 + getpid() % 20000;
        pid_ = fork();
        if (pid_ == 0) {
            const std::string accept = std::to_string(port_);
            const std::string cert = d + "/server.pem";
            const std::string key = d + "/server.key";
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            if (files && chdir(d.c_str()) != 0) _exit(127);
            execlp("openssl", "openssl", "s_server", "-quiet", files ? "-WWW" : "-www", "-accept",
                   accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // s_server needs a moment to bind; a plain connect attempt tells when it listens.
        for (int i = 0; i < 50 && !Listening(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    ~LocalHttpsServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    [[nodiscard]] bool Ready() const { return ok_ && pid_ > 0; }
    [[nodiscard]] std::string Url(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(port_) + "/";
    }
    [[nodiscard]] std::string CaFile() const { return (dir_ / "ca.pem").string(); }
    [[nodiscard]] fs::path Folder() const { return dir_; }

private:
    bool Listening() const {
        CurlHttpClient client({CaFile(), 2, 1});
        return client.Get(Url("localhost")).completed;
    }

    fs::path dir_;
    bool ok_ = false;
    int port_ = 0;
    pid_t pid_ = -1;
};

TEST(CurlHttpClientTest, ValidatesTheServerCertificate) {
    LocalHttpsServer server;
    ASSERT_TRUE(server.Ready());

    CurlHttpClient trusting({server.CaFile(), 5, 2});
    LogCapture log;
    EXPECT_TRUE(ProbeHasInternet(&trusting, server.Url("localhost")));

    // The same server without its CA: the chain does not reach a trusted root.
    CurlHttpClient systemStore({"", 5, 2});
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
    LocalHttpsServer server(true);
    ASSERT_TRUE(server.Ready());
    {
        std::ofstream page(server.Folder() / "big.html");
        page << "<!doctype html>\n" << std::string(3 << 20, 'x') << "\n";
    }
    CurlHttpClient client({server.CaFile(), 5, 2});
    const HttpResponse response = client.Get(server.Url("localhost") + "big.html");
    ASSERT_TRUE(response.completed) << response.error;
    EXPECT_TRUE(response.truncated);
    EXPECT_EQ(response.body.rfind("<!doctype html>\n", 0), 0u);
    EXPECT_TRUE(ProbeHasInternet(&client, server.Url("localhost") + "big.html"));
}

TEST(CurlHttpClientTest, RefusesPlainHttpAndUnreachableHosts) {
    CurlHttpClient client({"", 2, 1});
    EXPECT_FALSE(client.Get("http://127.0.0.1:9/").completed);
    EXPECT_FALSE(client.Get("https://127.0.0.1:9/").completed);
}

}  // namespace
}  // namespace salvo
