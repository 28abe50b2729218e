// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <charconv>
#include <cmath>

#include "RedisClient.h"
#include "Stores.h"
#include "platform/identity/Crypto.h"

namespace salvo::server {
namespace {

// A board is a sorted set whose members are "SEQUENCE:USER". Redis orders equal scores by member,
// and a reverse range reads members from the greatest: the sequence is written as 10^15 minus
// the write's number, in fifteen digits, so that the earlier write of a tie reads first. A hash
// keeps each user's member.
constexpr int kSequenceDigits = 15;
// Sequence numbers come from INCR and start at 1, so the largest difference is 999999999999999,
// which just fits the fifteen digits.
constexpr std::int64_t kSequenceBase = 1'000'000'000'000'000;  // 10^15

// A board's entries live under this key and its users' members under the next one. The write
// script changes both together, so neither should be edited alone.
std::string BoardKey(std::string_view board) { return "salvo:board:" + std::string(board); }
std::string UsersKey(std::string_view board) { return "salvo:board-users:" + std::string(board); }
// One counter serves all boards. A board may therefore see gaps in its numbers, which do no harm
// because ties need just their order.
constexpr const char* kSequenceKey = "salvo:board-sequence";
constexpr const char* kIdentitiesKey = "salvo:identities";

// KEYS: board, users, sequence. ARGV: user, score, force. 1 when the entry changed.
constexpr const char* kWriteScript = R"(
local old = redis.call('HGET', KEYS[2], ARGV[1])
local score = tonumber(ARGV[2])
if old then
  if ARGV[3] ~= '1' and tonumber(redis.call('ZSCORE', KEYS[1], old)) >= score then return 0 end
  redis.call('ZREM', KEYS[1], old)
end
local sequence = redis.call('INCR', KEYS[3])
local member = string.format('%015d', 1e15 - sequence) .. ':' .. ARGV[1]
redis.call('ZADD', KEYS[1], score, member)
redis.call('HSET', KEYS[2], ARGV[1], member)
return 1
)";

// KEYS: board, users. ARGV: user, limit. {first rank - 1, page with scores} or {} without an
// entry of the user: half the page above the user, what one end lacks from the other side.
constexpr const char* kAroundScript = R"(
local member = redis.call('HGET', KEYS[2], ARGV[1])
if not member then return {} end
local rank = redis.call('ZREVRANK', KEYS[1], member)
if not rank then return {} end
local limit = tonumber(ARGV[2])
local others = limit - 1
local below = math.min(redis.call('ZCARD', KEYS[1]) - rank - 1, others)
local above = math.min(rank, math.max(math.floor(others / 2), others - below))
local first = rank - above
return {first, redis.call('ZREVRANGE', KEYS[1], first, first + limit, 'WITHSCORES')}
)";

// KEYS: board. ARGV: score, sequence member prefix, limit. {first rank - 1, page with scores}:
// the entries below the cursor's position, read in one snapshot with the rank of the first.
constexpr const char* kBelowScript = R"(
local above = redis.call('ZCOUNT', KEYS[1], '(' .. ARGV[1], '+inf')
for _, member in ipairs(redis.call('ZRANGEBYSCORE', KEYS[1], ARGV[1], ARGV[1])) do
  if string.sub(member, 1, 15) >= ARGV[2] then above = above + 1 end
end
local limit = tonumber(ARGV[3])
return {above, redis.call('ZREVRANGE', KEYS[1], above, above + limit, 'WITHSCORES')}
)";

// Must give the same text as the string.format in the write script, since the paging script
// compares the two as strings. Sequence 42 gives "999999999999958". The zero padding makes string
// order agree with number order, and std::min keeps the padding length from wrapping.
std::string SequencePrefix(std::int64_t sequence) {
    std::string digits = std::to_string(kSequenceBase - sequence);
    return std::string(kSequenceDigits - std::min<std::size_t>(digits.size(), kSequenceDigits),
                       '0') +
           digits;
}

store::PageResult PageError(std::string_view operation, const std::string& reason) {
    store::PageResult result;
    result.isError = true;
    result.errorMessage = "RedisLeaderboards::" + std::string(operation) + ": " + reason;
    return result;
}

// Keeps no scores in memory: each call goes to Redis. Work that takes several steps runs as a
// script, which Redis executes with no other command in between, so a rank and the page read with
// it belong to the same state of the board.
class RedisLeaderboardBackend final : public LeaderboardBackend {
public:
    // The client connects at its first command, so an unreachable Redis shows up as the error of a
    // read or write, not here.
    explicit RedisLeaderboardBackend(const RedisAddress& address) : redis_(address) {}

    std::string OpenError() const override { return {}; }

    // ZREVRANGE includes both ends, so 0 to `limit` asks for one entry more than the page holds.
    // With limit 10, an eleventh entry tells BuildPage that another page follows. A board nobody
    // has written to gives an empty page, not an error.
    store::PageResult ReadTop(std::string_view board, std::int32_t limit) override {
        if (auto problem = Check(board, limit)) return PageError("ReadTop", *problem);
        const RedisReply page = redis_.Command(
            {"ZREVRANGE", BoardKey(board), "0", std::to_string(limit), "WITHSCORES"});
        return BuildPage("ReadTop", page, 0, limit, board);
    }

    // The script finds the user's rank and shares the page out around it. With limit 5 and ten
    // entries, a user in ninth place has one entry below, so three are taken above instead of two,
    // and the page covers ranks 6 to 10.
    store::PageResult ReadAroundUser(std::string_view board, std::string_view userId,
                                     std::int32_t limit) override {
        if (auto problem = Check(board, limit)) return PageError("ReadAroundUser", *problem);
        const RedisReply reply = redis_.Script(kAroundScript, {BoardKey(board), UsersKey(board)},
                                               {std::string(userId), std::to_string(limit)});
        // The script's answer for a user without an entry, which is an empty page rather than an
        // error. It has to be caught here because FromRankedPage accepts nothing but two elements.
        if (reply.type == RedisReply::Type::Array && reply.elements.empty()) return {};
        return FromRankedPage("ReadAroundUser", reply, limit, board);
    }

    // The cursor holds the score and sequence of the last entry given out, not its rank, so the
    // place is found again even if entries above it have come or gone. The script counts what
    // stands at or above that place. For scores 90, 80 (write 3), 80 (write 7), 70 and a cursor at
    // write 3, it counts 90 and write 3, so the page starts at rank 3.
    store::PageResult ReadNextPage(const store::PageCursor& cursor) override {
        if (auto problem = Check(cursor.board, cursor.limit))
            return PageError("ReadNextPage", *problem);
        const RedisReply reply =
            redis_.Script(kBelowScript, {BoardKey(cursor.board)},
                          {std::to_string(cursor.score), SequencePrefix(cursor.sequence),
                           std::to_string(cursor.limit)});
        return FromRankedPage("ReadNextPage", reply, cursor.limit, cursor.board);
    }

    // The script keeps one entry per user. Unless forced, a score no higher than the old one
    // changes nothing, so repeating a score does not cost the user their place in a tie. A write
    // that goes through takes a new sequence number and so a new member, which is why the old
    // member is removed first: ZADD would otherwise list the user twice.
    store::WriteResult Write(std::string_view board, std::string_view userId, std::int64_t score,
                             bool forceUpdate) override {
        store::WriteResult result;
        if (board.empty() || userId.empty()) {
            result.isError = true;
            result.errorMessage = "RedisLeaderboards::Write: board or user ID is empty";
            return result;
        }
        const RedisReply reply =
            redis_.Script(kWriteScript, {BoardKey(board), UsersKey(board), kSequenceKey},
                          {std::string(userId), std::to_string(score), forceUpdate ? "1" : "0"});
        // The script answers with an integer whenever it runs to its end, so any other reply is a
        // failure.
        if (reply.type != RedisReply::Type::Integer) {
            result.isError = true;
            result.errorMessage = "RedisLeaderboards::Write: " +
                                  (reply.IsError() ? reply.text : std::string("unexpected reply"));
            return result;
        }
        // A 0 means the old score stood, which is a normal result and not an error.
        result.updated = reply.integer == 1;
        return result;
    }

private:
    // Returns the complaint, or nothing when the arguments will do. BuildPage relies on a limit of
    // at least 1: with 0 it would see another page before storing an entry, then take the last
    // entry of an empty list.
    static std::optional<std::string> Check(std::string_view board, std::int32_t limit) {
        if (board.empty()) return "board name is empty";
        if (limit < 1) return "limit " + std::to_string(limit) + " is not positive";
        return std::nullopt;
    }

    // The two ranked scripts answer with the number of entries before the page, then the page
    // itself. The shape is checked before either element is used.
    store::PageResult FromRankedPage(std::string_view operation, const RedisReply& reply,
                                     std::int32_t limit, std::string_view board) {
        if (reply.type != RedisReply::Type::Array || reply.elements.size() != 2 ||
            reply.elements[0].type != RedisReply::Type::Integer)
            return PageError(operation, reply.IsError() ? reply.text : "unexpected reply");
        return BuildPage(operation, reply.elements[1], reply.elements[0].integer, limit, board);
    }

    // `page` holds member and score pairs, one entry past the limit when another page follows.
    static store::PageResult BuildPage(std::string_view operation, const RedisReply& page,
                                       long long firstRankLess1, std::int32_t limit,
                                       std::string_view board) {
        // WITHSCORES gives a flat list of member, score, member, score, so an odd length can't be
        // split into entries.
        if (page.type != RedisReply::Type::Array || page.elements.size() % 2 != 0)
            return PageError(operation, page.IsError() ? page.text : "unexpected reply");
        store::PageResult result;
        std::int64_t lastSequence = 0;
        for (std::size_t i = 0; i + 1 < page.elements.size(); i += 2) {
            // The extra entry is noticed but not stored or parsed: with limit 2 and three pairs,
            // two entries are returned and hasNextPage is set.
            if (result.entries.size() == static_cast<std::size_t>(limit)) {
                result.hasNextPage = true;
                break;
            }
            const std::string& member = page.elements[i].text;
            const std::string& scoreText = page.elements[i + 1].text;
            double score = 0;
            std::int64_t inverted = 0;
            // The first colon ends the digits, so a user ID may contain colons of its own. It must
            // stand at index 15, right after the fifteen digits.
            const auto colon = member.find(':');
            if (colon != static_cast<std::size_t>(kSequenceDigits) ||
                std::from_chars(member.data(), member.data() + colon, inverted).ec != std::errc{} ||
                std::from_chars(scoreText.data(), scoreText.data() + scoreText.size(), score).ec !=
                    std::errc{})
                return PageError(operation, "an entry that is not one of ours: " + member);
            // Undoes the inversion: 999999999999958 becomes write 42 again. The cursor below needs
            // it.
            lastSequence = kSequenceBase - inverted;
            // The rank counts on from the entries before the page: with 5 before it, the first
            // entry here gets 6 and the third gets 8. Redis holds scores as floating point, hence
            // the rounding back to an integer.
            result.entries.push_back(store::LeaderboardEntry{
                static_cast<std::int32_t>(firstRankLess1 + 1 +
                                          static_cast<long long>(result.entries.size())),
                static_cast<std::int64_t>(std::llround(score)), member.substr(colon + 1)});
        }
        // The cursor names the last entry returned, not the extra one. The loop stopped before
        // parsing that, so `lastSequence` still belongs to the entry at the back.
        if (result.hasNextPage)
            result.nextPage = {std::string(board), result.entries.back().score, lastSequence,
                               limit};
        return result;
    }

    // One connection, meant for one thread, with the client's default timeout of 2000 ms. A call
    // waits for Redis before it returns.
    RedisClient redis_;
};

store::IdentityResult IdentityFailure(store::IdentityCheck outcome, const std::string& reason) {
    return {outcome, "RedisIdentities: " + reason, {}};
}

// A hash of user name to the hex of its key; a name is bound by the first to set it.
class RedisIdentityBackend final : public IdentityBackend {
public:
    explicit RedisIdentityBackend(const RedisAddress& address) : redis_(address) {}

    std::string OpenError() const override { return {}; }

    // Tries to bind the name and reads the binding back in one round trip. HSETNX sets a field
    // that does not exist yet and leaves an existing one alone, so when two servers offer
    // different keys for a new name, one is Bound and the other then finds a key that is not its
    // own and is Refused.
    store::IdentityResult Check(std::string_view name, std::span<const std::uint8_t> key) override {
        if (name.empty())
            return IdentityFailure(store::IdentityCheck::Refused, "user name is empty");
        // Checked before anything is sent, because the first key stored for a name stays: nothing
        // in this class replaces it.
        if (key.size() != identity::kPublicKeyBytes)
            return IdentityFailure(store::IdentityCheck::Refused,
                                   "the key is not an Ed25519 public key");
        const std::string hex = identity::ToHex(key);
        const auto replies = redis_.Pipeline({{"HSETNX", kIdentitiesKey, std::string(name), hex},
                                              {"HGET", kIdentitiesKey, std::string(name)}});
        if (replies[0].IsError())
            return IdentityFailure(store::IdentityCheck::Error, replies[0].text);
        // A 1 means the field was new and now holds this key, so the second reply adds nothing.
        if (replies[0].integer == 1) return {store::IdentityCheck::Bound, {}, {}};
        // The name was taken a moment ago, yet no key came back: the field was removed in between,
        // or the read failed. With nothing to compare, the answer is Error, neither Accepted nor
        // Refused.
        if (replies[1].type != RedisReply::Type::String)
            return IdentityFailure(store::IdentityCheck::Error, "the binding vanished");
        if (replies[1].text == hex) return {store::IdentityCheck::Accepted, {}, {}};
        return IdentityFailure(store::IdentityCheck::Refused,
                               "the name \"" + std::string(name) + "\" belongs to another key");
    }

    // A fleet's names are bound to keys from the start: there is no older secret to move from.
    store::IdentityResult MoveToKey(std::string_view name, std::span<const std::uint8_t>,
                                    std::span<const std::uint8_t>,
                                    std::span<const std::uint8_t>) override {
        // Answers without asking Redis, so a call here leaves an existing binding as it was.
        return IdentityFailure(store::IdentityCheck::Refused,
                               "the name \"" + std::string(name) + "\" has no older secret here");
    }

private:
    RedisClient redis_;
};

}  // namespace

// Each call makes a backend with a connection of its own, so leaderboards and identities don't
// wait on each other's replies.
std::unique_ptr<LeaderboardBackend> RedisLeaderboards(const RedisAddress& address) {
    return std::make_unique<RedisLeaderboardBackend>(address);
}

std::unique_ptr<IdentityBackend> RedisIdentities(const RedisAddress& address) {
    return std::make_unique<RedisIdentityBackend>(address);
}

}  // namespace salvo::server
