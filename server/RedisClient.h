// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;

namespace salvo::server {
class TlsTunnel;
}

namespace salvo::server {

// Where a Redis server is: redis://[[USER]:PASSWORD@]HOST[:PORT][/DB], or rediss:// for TLS.
// The user and password never appear in Describe() or in an error.
struct RedisAddress {
    std::string host;
    int port = 6379;
    bool tls = false;
    // The CAs a TLS server's certificate is checked against; empty: the system's.
    std::string caFile;
    // Redis 6's ACL user; empty is the default user.
    std::string user;
    std::string password;
    int database = 0;

    // Nothing, and `error` says why, for anything else than the form above.
    static std::optional<RedisAddress> Parse(std::string_view url, std::string& error);
    // Parse, with the password from the first line of `passwordFile` when one is named, and the
    // CAs of `caFile` for a TLS server's certificate.
    static std::optional<RedisAddress> Parse(std::string_view url,
                                             const std::filesystem::path& passwordFile,
                                             const std::filesystem::path& caFile,
                                             std::string& error);
    std::string Describe() const {
        return (tls ? "rediss://" : "") + host + ":" + std::to_string(port);
    }
};

// One reply of Redis, as RESP gives it.
struct RedisReply {
    enum class Type { Nil, Integer, String, Status, Array, Error };
    Type type = Type::Nil;
    long long integer = 0;
    std::string text;
    std::vector<RedisReply> elements;

    bool IsError() const { return type == Type::Error; }
};

// A synchronous connection to Redis for one thread. Every argument is sent as a bulk string of
// its own (never spliced into a command line), so no value can change what a command does. A
// lost connection is opened again on the next command.
class RedisClient {
public:
    explicit RedisClient(RedisAddress address,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // An Error reply when the server could not be reached or answered with an error.
    RedisReply Command(const std::vector<std::string>& arguments);
    // Several commands in one round trip; a reply per command.
    std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);
    // Runs a Lua script.
    RedisReply Script(const std::string& source, const std::vector<std::string>& keys,
                      const std::vector<std::string>& arguments);

    const RedisAddress& Address() const { return address_; }

private:
    bool Connect(std::string& error);
    void Drop();

    RedisAddress address_;
    std::chrono::milliseconds timeout_;
    redisContext* context_ = nullptr;
    // For rediss://: the TLS session whose plain end hiredis talks through.
    std::unique_ptr<TlsTunnel> tunnel_;
};

}  // namespace salvo::server
