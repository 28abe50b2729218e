// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "ServerGroup.h"

#include <pthread.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>

#include "Fleet.h"
#include "FleetRecords.h"
#include "MetricsEndpoint.h"
#include "platform/services/store/SecretFile.h"

namespace salvo::server {

// Runs one or more Server workers in one process, all sharing one signing key and one Commons.
// Start() works in a fixed order: the key, the workers, then the fleet if a Redis URL is set, then
// the metrics endpoint if it has an address. A failure once workers are bound clears them and
// leaves the reason in `error`. Run() comes after a successful Start(), gives each worker a thread
// and blocks until the stop flag is set. The endpoint reads metrics that live inside the workers,
// so it has to stop before they are destroyed.
ServerGroup::ServerGroup(ServerOptions options) : options_(std::move(options)) {}

// Stops the endpoint while the workers it reads from still exist, also for a group that was
// started but never run. After Run() this is a second Stop(), so Stop() has to allow that.
ServerGroup::~ServerGroup() {
    if (metricsEndpoint_ != nullptr) metricsEndpoint_->Stop();
}

bool ServerGroup::Start(std::string& error) {
    // A setting of 0 still gives one worker, so front() and back() are valid once the loop below
    // has finished.
    const std::size_t count = std::max<std::size_t>(options_.workers, 1);
    // Every worker proves the same key: a player redirected between them sees one server.
    std::shared_ptr<const identity::SigningKey> key;
    if (!options_.dataDir.empty()) {
        const auto keyFile = store::SecretFile::LoadOrCreate(options_.dataDir /
                                                             store::SecretFile::kServerKeyFileName);
        if (!keyFile.IsValid()) {
            error = "ServerGroup::Start: " + keyFile.Error();
            return false;
        }
        key = keyFile.SigningKey();
    } else {
        // This key lives no longer than the process, so the server proves a different key after a
        // restart.
        key = identity::SigningKey::Generate();
    }
    spdlog::info("server key {}{}", identity::ToHex(key->Public()),
                 options_.dataDir.empty() ? " (made for this run: no data dir)" : "");
    // Made before the first worker because each one receives this same instance. Its port entries
    // are filled in as the workers bind, before Run() starts their threads.
    auto commons = std::make_shared<Commons>(options_, count);
    for (std::size_t i = 0; i < count; ++i) {
        // A copy for each worker, so that options_ keeps the base ports from which the next
        // worker's are counted.
        ServerOptions options = options_;
        // A base of 7000 with three workers gives 7000, 7001 and 7002, while 0 stays 0 and each
        // worker picks a free port. The sum is made in size_t so that it can pass 65535 and be
        // caught: from 65534 the third worker would need 65536, and the two already bound are
        // released.
        if (options_.port != 0) {
            const std::size_t port = options_.port + i;
            if (port > 65535) {
                error = "ServerGroup::Start: " + std::to_string(count) + " workers from port " +
                        std::to_string(options_.port) + " run past port 65535";
                workers_.clear();
                return false;
            }
            options.port = static_cast<std::uint16_t>(port);
        }
        // Only a positive base is counted up. 0 (any free port) and a negative value (no door)
        // mean the same for each worker and are passed on as they are.
        if (options_.webSocketPort > 0) {
            const std::size_t door = static_cast<std::size_t>(options_.webSocketPort) + i;
            if (door > 65535) {
                error = "ServerGroup::Start: the WebSocket doors run past port 65535";
                workers_.clear();
                return false;
            }
            options.webSocketPort = static_cast<int>(door);
        }
        auto worker = std::make_unique<Server>(options, WorkerSetup{i, commons, key});
        if (!worker->Start(error)) {
            workers_.clear();
            return false;
        }
        // Asked of the worker rather than taken from the options, which hold 0 when the system
        // chose the port.
        commons->SetPort(i, worker->Port());
        commons->SetWebSocketPort(i, worker->WebSocketPort());
        workers_.push_back(std::move(worker));
    }
    if (!options_.redisUrl.empty()) {
        std::string host = options_.advertiseHost;
        // A wildcard bind address is no use to a player on another machine, so only a specific one
        // can stand in for a missing advertiseHost.
        if (host.empty() && options_.bindAddress != "0.0.0.0" && options_.bindAddress != "::")
            host = options_.bindAddress;
        if (host.empty()) {
            error =
                "ServerGroup::Start: a fleet needs --advertise HOST, the address players "
                "reach this server at (it listens on every address)";
            workers_.clear();
            return false;
        }
        auto redis = RedisAddress::Parse(options_.redisUrl, options_.redisPasswordFile,
                                         options_.redisCaFile, error);
        if (!redis) {
            workers_.clear();
            return false;
        }
        // The fleet's servers by their keys; this one is always among them.
        std::vector<identity::PublicKey> trusted{key->Public()};
        if (options_.fleetKeysFile.empty()) {
            spdlog::warn(
                "no --fleet-keys: only this server's own records in Redis are trusted, "
                "so it shares rooms with no other server");
        } else {
            auto keys = LoadFleetKeys(options_.fleetKeysFile, error);
            if (!keys) {
                workers_.clear();
                return false;
            }
            // Appended after this server's own key without removing duplicates: a file of 3 keys
            // gives 4 entries, even if its own is among them.
            trusted.insert(trusted.end(), keys->begin(), keys->end());
            spdlog::info("the fleet's servers: {} keys from {}", keys->size(),
                         options_.fleetKeysFile.string());
        }
        fleet_ = std::make_unique<Fleet>(*redis, host, key, std::move(trusted), commons);
        if (!fleet_->Start(error)) {
            error = "ServerGroup::Start: " + error;
            workers_.clear();
            fleet_.reset();
            return false;
        }
        // Workers get the fleet only after it has started, and as a plain pointer: the group stays
        // the owner and must keep fleet_ alive longer than the workers.
        for (auto& worker : workers_) worker->SetFleet(fleet_.get(), host);
    }
    if (!options_.metricsAddress.empty()) {
        std::vector<const ServerMetrics*> metrics;
        // These pointers stay valid as long as the workers do, so workers_ must not be cleared
        // while the endpoint serves. That is why the failure path below resets the endpoint first.
        for (const auto& worker : workers_) metrics.push_back(&worker->Metrics());
        metricsEndpoint_ = std::make_unique<MetricsEndpoint>(std::move(metrics));
        if (!metricsEndpoint_->Start(options_.metricsAddress, error)) {
            error = "ServerGroup::Start: " + error;
            metricsEndpoint_.reset();
            workers_.clear();
            return false;
        }
    }
    // Said once every worker is bound: what scripts and tests wait for.
    std::string ports;
    // Ports counted up from a base are described by the first and the last, as in "7000 to 7002".
    // Free ports follow no order and are listed one by one.
    if (options_.port != 0) {
        ports = std::to_string(Port()) + " to " + std::to_string(workers_.back()->Port());
    } else {
        for (const auto& worker : workers_)
            ports += (ports.empty() ? "" : ", ") + std::to_string(worker->Port());
    }
    std::string doors;
    // Unlike the check in the loop above, this includes 0, since doors on free ports are open too.
    // Only the first port brings the heading: ", WebSocket on TCP 8080, 8081".
    if (options_.webSocketPort >= 0) {
        for (const auto& worker : workers_)
            doors += (doors.empty() ? ", WebSocket on TCP " : ", ") +
                     std::to_string(worker->WebSocketPort());
    }
    spdlog::info(
        "salvo-server listening on {}:{}{}{}{}{}", options_.bindAddress, Port(),
        count > 1 ? " (" + std::to_string(count) + " workers, ports " + ports + ")" : "", doors,
        options_.dataDir.empty() || fleet_ ? "" : ", leaderboards in " + options_.dataDir.string(),
        fleet_ ? ", rooms and leaderboards shared through Redis" : "");
    return true;
}

// 0 before Start() and after a failed one, which leaves no workers behind.
std::uint16_t ServerGroup::Port() const { return workers_.empty() ? 0 : workers_.front()->Port(); }

std::vector<std::uint16_t> ServerGroup::Ports() const {
    std::vector<std::uint16_t> ports;
    for (const auto& worker : workers_) ports.push_back(worker->Port());
    return ports;
}

std::vector<std::uint16_t> ServerGroup::WebSocketPorts() const {
    std::vector<std::uint16_t> ports;
    for (const auto& worker : workers_) ports.push_back(worker->WebSocketPort());
    return ports;
}

std::uint16_t ServerGroup::MetricsPort() const {
    return metricsEndpoint_ != nullptr ? metricsEndpoint_->Port() : 0;
}

void ServerGroup::Run() {
    std::vector<std::thread> threads;
    // `i` is captured by value because the loop moves on while the threads start. Linux takes
    // thread names of up to 15 characters, which the prefix fills up to index 99. The wait below
    // polls every 20 ms since a signal handler may set the atomic flag but not notify a condition
    // variable.
    for (std::size_t i = 0; i < workers_.size(); ++i)
        threads.emplace_back([this, i] {
            // Named for top and for the load tool, which reads each worker's CPU time.
            pthread_setname_np(pthread_self(), ("salvo-worker-" + std::to_string(i)).c_str());
            workers_[i]->Run();
        });
    while (!stopRequested_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Every worker is asked to stop before the first join, so their shutdown waits overlap instead
    // of adding up.
    for (auto& worker : workers_) worker->RequestStop();
    for (std::thread& thread : threads) thread.join();
    if (metricsEndpoint_ != nullptr) metricsEndpoint_->Stop();
    spdlog::info("salvo-server stopped");
}

}  // namespace salvo::server
