// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <spdlog/spdlog.h>
#include <systemd/sd-daemon.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ServerGroup.h"
#include "platform/engine/UsableCpus.h"
#include "salvo/Version.h"

namespace {

// A signal handler gets no argument of ours, so it finds the server here. Null except while main
// has a started server to stop.
salvo::server::ServerGroup* runningServer = nullptr;

void OnSignal(int) {
    if (runningServer != nullptr) runningServer->RequestStop();
}

// $XDG_DATA_HOME/salvo-server, else ~/.local/share/salvo-server; empty when neither is known.
std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the path would be relative to
    // the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "salvo-server";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "salvo-server";
    }
    return {};
}

}  // namespace

// Reads the options, makes sure of the data folder, starts the server and runs it until it stops.
// Each step that fails logs why and returns a failure before the next begins, so no port is bound
// without a usable data folder, and systemd hears of readiness only after Start() has worked.
int main(int argc, char** argv) {
    salvo::server::ServerOptions options;
    std::string dataDir;
    CLI::App app{"salvo-server: rooms, relay and leaderboards for Salvo"};
    app.add_option("--port", options.port, "UDP port to listen on")
        ->default_val(options.port)
        ->check(CLI::Range(0, 65535));
    app.add_option("--bind", options.bindAddress, "address to listen on")
        ->default_val(options.bindAddress);
    app.add_option("--data-dir", dataDir,
                   "folder of the leaderboard and identity files "
                   "(default $XDG_DATA_HOME/salvo-server or ~/.local/share/salvo-server)");
    // 0 means the option was not given. The range check starts at 100, so nobody can ask for 0 on
    // the command line.
    std::uint32_t peerTimeoutMs = 0;
    app.add_option("--peer-timeout-ms", peerTimeoutMs,
                   "drop a player whose connection has been silent this long (default: ENet's own, "
                   "up to 30 s)")
        ->check(CLI::Range(100, 600000));
    app.add_option("--max-sessions-per-address", options.maxSessionsPerAddress,
                   "sessions one IP address may hold")
        ->default_val(options.maxSessionsPerAddress)
        ->check(CLI::Range(1, 100000));
    app.add_option("--max-rooms-per-address", options.maxRoomsPerAddress,
                   "rooms the sessions of one IP address may have created")
        ->default_val(options.maxRoomsPerAddress)
        ->check(CLI::Range(1, 100000));
    app.add_option("--max-handshakes-per-address", options.maxHandshakesPerAddress,
                   "connection handshakes one IP address may have under way")
        ->default_val(options.maxHandshakesPerAddress)
        ->check(CLI::Range(1, 100000));
    app.add_option("--trusted-address", options.trustedAddresses,
                   "an IP address without per-address limits (a proxy in front of the server, a "
                   "load test); may repeat");
    // Set before the option is declared, so that the help shows this machine's number and it stays
    // when --workers is absent.
    options.workers = salvo::UsableCpus();
    app.add_option("--workers", options.workers,
                   "network loops, one per core: worker i listens on port + i, and players "
                   "connect to the first (default: the CPUs it may use)")
        ->default_val(options.workers)
        ->check(CLI::Range(1, 256));
    // No default_val here, unlike --port: 0 is a real choice, free ports, and must stay distinct
    // from leaving the option out. TCP and UDP ports are counted apart, so this may be the same
    // number as --port.
    app.add_option("--websocket-port", options.webSocketPort,
                   "also take players over WebSocket (browsers) on this TCP port, worker i on "
                   "port + i (0 takes free ports; default: no WebSocket door)")
        ->check(CLI::Range(0, 65535));
    app.add_option(
        "--redis", options.redisUrl,
        "join a fleet of servers sharing rooms, leaderboards and identities through "
        "Redis at redis[s]://[[USER]:PASSWORD@]HOST[:PORT][/DB] (rediss: over TLS), which "
        "only the fleet may reach (default: this server alone)");
    app.add_option("--fleet-keys", options.fleetKeysFile,
                   "with --redis: the fleet's server keys, one in hex a line; Redis records "
                   "signed by any other key are skipped (default: this server's own only)");
    app.add_option("--redis-password-file", options.redisPasswordFile,
                   "with --redis: Redis's password, from the first line of this file");
    app.add_option("--redis-ca-file", options.redisCaFile,
                   "with a rediss:// --redis: the CAs Redis's certificate must come from "
                   "(default: the system's)");
    app.add_option("--advertise", options.advertiseHost,
                   "with --redis: the host players reach this server at (default: the --bind "
                   "address)");
    app.add_option("--metrics", options.metricsAddress,
                   "serve Prometheus metrics at http://ADDR:PORT/metrics and a health check at "
                   "/healthz (e.g. 127.0.0.1:9100; port 0 takes a free one)");
    app.add_option("--record-matches", options.recordMatchesDir,
                   "keep every finished match as a replay file in this folder");
    app.add_option("--record-max-mb", options.recordMaxMegabytes,
                   "with --record-matches: the oldest records go past this many megabytes")
        ->default_val(options.recordMaxMegabytes)
        ->check(CLI::Range(1, 1000000));
    app.set_version_flag("--version", std::string("salvo-server ") + salvo::kVersion);
    // Returns from main on --help, --version or a bad option, before any folder is made or port
    // bound.
    CLI11_PARSE(app, argc, argv);
    // Asks whether the option was on the command line, which the value cannot tell: 4 given by
    // hand looks the same as 4 found.
    if (app.count("--workers") == 0)
        spdlog::info(
            "salvo-server: {} workers, one per CPU this process may use "
            "(its affinity mask and its cgroup's CPU quota)",
            options.workers);
    // One option sets both bounds: with 5000 given, minimum and maximum are 5000 ms, which leaves
    // no span between them.
    options.peerTimeoutMinimumMs = peerTimeoutMs;
    options.peerTimeoutMaximumMs = peerTimeoutMs;

    // An empty --data-dir counts as not given and falls back to the default.
    options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    if (options.dataDir.empty()) {
        spdlog::error("salvo-server: no data dir: set --data-dir, XDG_DATA_HOME or HOME");
        return EXIT_FAILURE;
    }
    std::error_code error;
    // Makes missing parent folders too, and one that exists already is no error. Passing `error`
    // keeps a failure from being thrown, so it can be logged below.
    std::filesystem::create_directories(options.dataDir, error);
    if (error) {
        spdlog::error("salvo-server: cannot create data dir {}: {}", options.dataDir.string(),
                      error.message());
        return EXIT_FAILURE;
    }

    salvo::server::ServerGroup server(options);
    std::string startError;
    if (!server.Start(startError)) {
        spdlog::error("{}", startError);
        return EXIT_FAILURE;
    }
    // Set before the handlers are installed: a signal that came between the two would otherwise
    // find null and be lost. Until the handlers are in place, SIGINT and SIGTERM keep their
    // default action and end the process, so a slow Start() can still be interrupted.
    runningServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Tells a Type=notify unit the port is bound; a no-op when not started by systemd.
    sd_notify(0, "READY=1");
    server.Run();
    // Sent once Run() has returned but before the server's destructor runs, so systemd counts the
    // time the clean-up takes as stopping.
    sd_notify(0, "STOPPING=1");
    // The handlers stay installed while the server is destroyed at the end of main; with null
    // here, a second signal does nothing instead of reaching a server half torn down.
    runningServer = nullptr;
    return EXIT_SUCCESS;
}
