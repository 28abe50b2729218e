// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestPaths.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The end of systemd's notify socket: a datagram socket whose messages the test reads.
class NotifySocket {
public:
    explicit NotifySocket(const fs::path& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy writes no terminator; the zeroed struct and the byte held back supply it.
        path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
        // If socket() failed, fd_ is -1 and bind fails too, so Bound() covers both.
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        // Without a limit, a silent server would block recv for ever.
        timeval patience{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    }
    ~NotifySocket() { ::close(fd_); }
    [[nodiscard]] bool Bound() const { return bound_; }
    // The next message, or empty after ten seconds without one.
    std::string Receive() {
        char buffer[512];
        const ssize_t got = ::recv(fd_, buffer, sizeof(buffer), 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool bound_ = false;
};

TEST(ServerServiceTest, TellsSystemdWhenReadyAndWhenStopping) {
    const fs::path dir = fs::temp_directory_path() / ("salvo-notify-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    NotifySocket notify(dir / "notify");
    ASSERT_TRUE(notify.Bound());

    // One worker: the ports after a free one need not be free.
    Child server(
        {TestBinaryDir() + "/server/salvo-server", "--bind", "127.0.0.1", "--port",
         std::to_string(FreeUdpPort()), "--workers", "1", "--data-dir", (dir / "data").string()},
        dir / "server.log", {{"NOTIFY_SOCKET", (dir / "notify").string()}});
    EXPECT_EQ(notify.Receive(), "READY=1") << server.Output();
    server.Kill(SIGTERM);
    EXPECT_EQ(notify.Receive(), "STOPPING=1") << server.Output();
    EXPECT_EQ(server.Wait(10s), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace salvo::testing
