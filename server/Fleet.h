// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "RedisClient.h"
#include "Room.h"
#include "platform/identity/Crypto.h"
#include "platform/net/protocol/Messages.h"

namespace salvo::server {

class Commons;

// A record of the fleet's, its signature checked: who signed it, and what it says.
struct OpenedRecord {
    identity::PublicKey signer{};
    std::string payload;
};

// What several salvo-servers share through Redis so that players outgrow one machine: which
// server (and which of its workers) holds each room name, and every server's listed rooms for
// the lobby. Each server renews its keys every second with a five-second expiry, so the rooms of
// a server that dies leave the directory within a few seconds. Redis is talked to on a thread
// of the fleet's own: a worker hands it a request and collects the answer on its next poll.
class Fleet {
public:
    // Where a room is: a server worker and the key that server proves.
    struct Place {
        std::string host;
        std::uint16_t port = 0;
        net::Bytes serverKey;
        // The worker's WebSocket door, 0 when it has none.
        std::uint16_t webSocketPort = 0;
    };
    struct Answer {
        enum class Kind { Claimed, Taken, Found, Missing, Failed };
        SessionId session = 0;
        Kind kind = Kind::Failed;
        std::optional<Place> place;
        std::string error;
        // What was asked for.
        std::string gameVersion;
        std::string name;
    };

    // `host` is where players reach this server; `key` its key, which signs every record it
    // writes. Only records signed by one of the `trusted` keys (the fleet's servers, this one
    // among them) are taken: whoever else can write to Redis redirects nobody.
    Fleet(RedisAddress redis, std::string host, std::shared_ptr<const identity::SigningKey> key,
          std::vector<identity::PublicKey> trusted, std::shared_ptr<Commons> commons);
    // Takes this server's rooms and listing out of the directory.
    ~Fleet();
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    // Reaches Redis once, then starts the thread; `error` says why not.
    [[nodiscard]] bool Start(std::string& error);

    // Claims the name for the worker on `port`; Claimed, or Taken when a server has it.
    void Claim(std::size_t worker, SessionId session, const std::string& gameVersion,
               const std::string& name, std::uint16_t port, std::uint16_t webSocketPort);
    // Where the room of that name is: Found with its place, or Missing.
    void Find(std::size_t worker, SessionId session, const std::string& gameVersion,
              const std::string& name);
    // The room is gone.
    void Release(const std::string& gameVersion, const std::string& name);
    std::vector<Answer> TakeAnswers(std::size_t worker);

    // The renewals and listings come this often; a server's keys live five times as long.
    static constexpr std::chrono::milliseconds kBeat{1000};

private:
    struct ClaimJob {
        std::size_t worker;
        SessionId session;
        std::string gameVersion;
        std::string name;
        std::uint16_t port;
        std::uint16_t webSocketPort;
    };
    struct FindJob {
        std::size_t worker;
        SessionId session;
        std::string gameVersion;
        std::string name;
    };
    struct ReleaseJob {
        std::string key;
    };
    using Job = std::variant<ClaimJob, FindJob, ReleaseJob>;

    void Submit(Job job);
    void Work();
    void Do(ClaimJob& job);
    void Do(FindJob& job);
    void Do(ReleaseJob& job);
    void Beat();
    void Deliver(std::size_t worker, Answer answer);
    std::string PlaceValue(std::uint16_t port, std::uint16_t webSocketPort) const;

    // A record read back from Redis as the fleet wrote it, or nothing (logged, at most once per
    // beat for the listings).
    std::optional<OpenedRecord> Open(const std::string& redisKey, const std::string& record);

    RedisClient redis_;
    const std::string host_;
    const std::shared_ptr<const identity::SigningKey> key_;
    const std::vector<identity::PublicKey> trusted_;
    std::shared_ptr<Commons> commons_;
    // The server's name in the directory: where players reach its first worker.
    std::string id_;
    // Listings skipped since the last line that said so.
    long long forgedListings_ = 0;
    long long forgedLoggedAt_ = 0;
    // Read and written on the fleet's thread only: the room keys this server holds.
    std::map<std::string, std::string> held_;
    std::string lastFailure_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::map<std::size_t, std::vector<Answer>> answers_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace salvo::server
