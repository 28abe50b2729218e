// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "RedisClient.h"

#include <hiredis/hiredis.h>
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <fstream>

#include "TlsTunnel.h"

namespace salvo::server {
namespace {

// Gives a failure on this side the same shape as an error Redis sends, so callers have one test,
// IsError(), for both.
RedisReply Failure(std::string text) {
    RedisReply reply;
    reply.type = RedisReply::Type::Error;
    reply.text = std::move(text);
    return reply;
}

// Copies the whole reply, nested arrays by recursion, so that nothing in the result points into
// `raw`. The caller still owns `raw` and frees it afterwards.
RedisReply Convert(const redisReply* raw) {
    RedisReply reply;
    switch (raw->type) {
        case REDIS_REPLY_INTEGER:
            reply.type = RedisReply::Type::Integer;
            reply.integer = raw->integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
        case REDIS_REPLY_ERROR:
            reply.type = raw->type == REDIS_REPLY_STRING   ? RedisReply::Type::String
                         : raw->type == REDIS_REPLY_STATUS ? RedisReply::Type::Status
                                                           : RedisReply::Type::Error;
            // Copied by length, not up to a zero byte, because a Redis string may hold any bytes.
            reply.text.assign(raw->str, raw->len);
            break;
        case REDIS_REPLY_ARRAY:
            reply.type = RedisReply::Type::Array;
            for (std::size_t i = 0; i < raw->elements; ++i)
                reply.elements.push_back(Convert(raw->element[i]));
            break;
        // A nil reply, and any type not listed above, stays Type::Nil.
        default:
            break;
    }
    return reply;
}

// hiredis writes with write(): to a connection Redis has closed, that raises SIGPIPE, whose default
// ends the whole process. It is held back on this thread for the call, and what came is taken.
class HeldSigpipe {
public:
    HeldSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    // A held signal must be taken before the mask is restored, since unblocking it while it is
    // pending would deliver it. The zero timeout makes sigtimedwait return at once when none is
    // left.
    ~HeldSigpipe() {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &now) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    HeldSigpipe(const HeldSigpipe&) = delete;
    HeldSigpipe& operator=(const HeldSigpipe&) = delete;

private:
    sigset_t pipe_;
    // The thread's mask as it was found, so a SIGPIPE that was already blocked stays blocked
    // afterwards.
    sigset_t before_;
};

// Splits the time because the microseconds must stay below one million: 2500 ms becomes 2 s and
// 500000 us.
timeval ToTimeval(std::chrono::milliseconds timeout) {
    return timeval{static_cast<time_t>(timeout.count() / 1000),
                   static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
}

}  // namespace

std::optional<RedisAddress> RedisAddress::Parse(std::string_view url, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "--redis: " + why + " (want redis[s]://[[USER]:PASSWORD@]HOST[:PORT][/DB])";
        return std::nullopt;
    };
    RedisAddress address;
    std::string_view rest;
    if (url.substr(0, 8) == "redis://") {
        rest = url.substr(8);
    } else if (url.substr(0, 9) == "rediss://") {
        rest = url.substr(9);
        address.tls = true;
    } else {
        return fail("not a redis:// or rediss:// URL");
    }
    // The last @ ends the credentials and the first colon divides them, so a password may itself
    // hold @ or a colon. Taking them off before the search for a slash lets it hold that too.
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = rest.substr(0, at);
        const auto colon = credentials.find(':');
        // ":pw@" passes with an empty user, which means the default one; "app@" and "app:@" are
        // refused.
        if (colon == std::string_view::npos || colon + 1 == credentials.size())
            return fail("a user comes before the host only with a password, USER:PASSWORD@");
        address.user = std::string(credentials.substr(0, colon));
        address.password = std::string(credentials.substr(colon + 1));
        rest.remove_prefix(at + 1);
    }
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        const std::string_view db = rest.substr(slash + 1);
        // A slash with nothing after it keeps database 0.
        if (!db.empty()) {
            const auto [end, problem] =
                std::from_chars(db.data(), db.data() + db.size(), address.database);
            // from_chars stops at the first character that is no digit, so the end is compared
            // too; otherwise "2x" would pass as 2.
            if (problem != std::errc{} || end != db.data() + db.size() || address.database < 0)
                return fail("the database is not a number");
        }
        rest = rest.substr(0, slash);
    }
    // Without a colon the port stays at its default. With one, a number must follow: "cache:" is
    // refused.
    if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = rest.substr(colon + 1);
        const auto [end, problem] =
            std::from_chars(port.data(), port.data() + port.size(), address.port);
        if (problem != std::errc{} || end != port.data() + port.size() || address.port < 1 ||
            address.port > 65535)
            return fail("the port is not one from 1 to 65535");
        rest = rest.substr(0, colon);
    }
    if (rest.empty()) return fail("no host");
    address.host = std::string(rest);
    return address;
}

// Lets the URL's own rules decide first, then adds what comes from outside it. The file's password
// replaces one in the URL, while a user named there is kept. A named file that can't be read, or
// whose first line is empty, is an error rather than a fall back to the URL's password.
std::optional<RedisAddress> RedisAddress::Parse(std::string_view url,
                                                const std::filesystem::path& passwordFile,
                                                const std::filesystem::path& caFile,
                                                std::string& error) {
    auto address = Parse(url, error);
    if (!address) return address;
    address->caFile = caFile.string();
    if (passwordFile.empty()) return address;
    std::ifstream secret(passwordFile);
    std::string password;
    if (!std::getline(secret, password) || password.empty()) {
        error =
            "--redis-password-file " + passwordFile.string() + ": no password on its first line";
        return std::nullopt;
    }
    address->password = std::move(password);
    return address;
}

// Nothing is opened here. The first command connects, so a client can be made while Redis is down.
RedisClient::RedisClient(RedisAddress address, std::chrono::milliseconds timeout)
    : address_(std::move(address)), timeout_(timeout) {}

RedisClient::~RedisClient() { Drop(); }

// Returns the client to its unconnected state, from which the next Connect starts afresh. The
// context goes first because it talks through the tunnel's end. Calling this with nothing open
// does no harm.
void RedisClient::Drop() {
    if (context_ != nullptr) redisFree(context_);
    context_ = nullptr;
    tunnel_.reset();
}

// Leaves either a connection that is authenticated and on its database, or none at all with
// `error` set. That is why a context that already exists can be used without asking anything
// again.
bool RedisClient::Connect(std::string& error) {
    if (context_ != nullptr) return true;
    if (address_.tls) {
        // hiredis speaks plain RESP over the tunnel's end; the tunnel speaks TLS to Redis.
        tunnel_ = TlsTunnel::Open(address_.host, address_.port, address_.caFile, timeout_, error);
        if (!tunnel_) {
            error = "Redis at " + address_.Describe() + ": " + error;
            return false;
        }
        context_ = redisConnectFd(tunnel_->TakeLocalEnd());
    } else {
        context_ =
            redisConnectWithTimeout(address_.host.c_str(), address_.port, ToTimeval(timeout_));
    }
    // hiredis reports a failed connection through a context that carries the error, and gives null
    // when it could not allocate one. The text is copied before Drop frees the context that holds
    // it.
    if (context_ == nullptr || context_->err != 0) {
        error = "Redis at " + address_.Describe() + ": " +
                (context_ != nullptr ? std::string(context_->errstr) : "out of memory");
        Drop();
        return false;
    }
    // The timeout given while connecting covers that step alone; this one bounds the reads and
    // writes that follow.
    redisSetTimeout(context_, ToTimeval(timeout_));
    // Sends one command and waits for its answer. The error names the command but not its
    // arguments, as AUTH's include the password. A connection lost here counts as refused too.
    auto setUp = [&](const std::vector<std::string>& arguments, const char* what) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const std::string& argument : arguments) {
            argv.push_back(argument.data());
            lengths.push_back(argument.size());
        }
        auto* raw = static_cast<redisReply*>(
            redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
        const bool ok = raw != nullptr && raw->type != REDIS_REPLY_ERROR;
        if (raw != nullptr) freeReplyObject(raw);
        if (!ok) error = "Redis at " + address_.Describe() + ": " + what + " refused";
        return ok;
    };
    // AUTH takes either a password alone, for the default user, or a user and a password.
    std::vector<std::string> auth{"AUTH"};
    if (!address_.user.empty()) auth.push_back(address_.user);
    auth.push_back(address_.password);
    // AUTH has to come first, because a server that wants a password refuses SELECT before it. A
    // new connection is already on database 0, so that one needs no SELECT.
    if ((!address_.password.empty() && !setUp(auth, "AUTH")) ||
        (address_.database != 0 &&
         !setUp({"SELECT", std::to_string(address_.database)}, "SELECT"))) {
        // A connection left half set up would be taken as ready by the next Connect.
        Drop();
        return false;
    }
    return true;
}

// Pipeline returns one reply per command even when it fails, so front() exists.
RedisReply RedisClient::Command(const std::vector<std::string>& arguments) {
    auto replies = Pipeline({arguments});
    return std::move(replies.front());
}

// Queues all the commands, then reads their replies in the same order; the first redisGetReply
// sends what is queued. Nothing is sent again after a failure: Redis may have run a command whose
// reply was lost, so an Error reply does not prove that it had no effect.
std::vector<RedisReply> RedisClient::Pipeline(
    const std::vector<std::vector<std::string>>& commands) {
    // Declared first and so destroyed last, which covers the writes made by Connect as well as
    // those below.
    const HeldSigpipe held;
    std::string error;
    if (!Connect(error)) return std::vector<RedisReply>(commands.size(), Failure(error));
    for (const auto& arguments : commands) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const std::string& argument : arguments) {
            argv.push_back(argument.data());
            lengths.push_back(argument.size());
        }
        // hiredis copies the arguments into its output buffer here, so the two vectors may go at
        // the end of the pass.
        redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(),
                               lengths.data());
    }
    std::vector<RedisReply> replies;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        // After a timeout a late reply could still arrive and be taken for the next command's, so
        // the connection is dropped. Replies already read are kept: if the second of three is
        // lost, the result is one real reply and two errors.
        if (redisGetReply(context_, &raw) != REDIS_OK || raw == nullptr) {
            const std::string lost =
                "Redis at " + address_.Describe() + ": " + std::string(context_->errstr);
            Drop();
            while (replies.size() < commands.size()) replies.push_back(Failure(lost));
            return replies;
        }
        replies.push_back(Convert(static_cast<redisReply*>(raw)));
        freeReplyObject(raw);
    }
    return replies;
}

// The number of keys tells Redis where KEYS ends and ARGV begins: two keys and one argument go out
// as EVAL, source, "2", key, key, argument.
RedisReply RedisClient::Script(const std::string& source, const std::vector<std::string>& keys,
                               const std::vector<std::string>& arguments) {
    // The scripts are short and run rarely: sending each whole saves keeping their digests.
    std::vector<std::string> call{"EVAL", source, std::to_string(keys.size())};
    call.insert(call.end(), keys.begin(), keys.end());
    call.insert(call.end(), arguments.begin(), arguments.end());
    return Command(call);
}

}  // namespace salvo::server
