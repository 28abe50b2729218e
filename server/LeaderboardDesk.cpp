// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "LeaderboardDesk.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <variant>

#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::server {
namespace {

// Answers players' leaderboard requests from a store in Redis or SQLite, and checks user names
// against their keys. Reads return a page with a text cursor, which the client sends back for the
// next page, so the desk itself keeps no paging state. Writes need a verified user and a score
// that a won game can reach, and are checked before the store is touched. Successful reads go out
// through FromPage and refusals through Failure, both of which keep answers within the protocol's
// limits.
constexpr char kCursorSeparator = ':';

// Succeeds only if the whole text is a number that fits T; "12x", " 12" and an empty text fail.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// Returns nothing for a possible score, else a reason that Handle both logs and sends to the
// player. An unknown board falls through the loop to the last return.
std::optional<std::string> ScoreProblem(const std::string& board, std::int64_t score) {
    // Each board is the final score of a won game at one difficulty, the running score times
    // that difficulty. Every scoring event moves the running score by a multiple of 50. A win
    // scores at most an opening computer miss (+50), 17 hits in one run (100 x (1 + ... + 17)
    // = 15,300) and 5 sinkings (+5,000): 20,350. At least it has 17 hits of 100 and the 5
    // sinkings (+6,700), against 83 misses (-4,150) and the computer's 16 hits (-1,600) that
    // sink 4 ships (-4,000): -3,050.
    constexpr const char* kBoards[] = {"Easy", "Regular", "Hard"};
    constexpr std::int64_t kLowestRunningScore = -3050;
    constexpr std::int64_t kHighestRunningScore = 20350;
    constexpr std::int64_t kScoreStep = 50;
    for (std::int64_t difficulty = 1; difficulty <= 3; ++difficulty) {
        if (board != kBoards[difficulty - 1]) continue;
        // The bounds grow with the difficulty: Easy runs from -3050 to 20350, Regular from -6100
        // to 40700 and Hard from -9150 to 61050, ends included.
        if (score < kLowestRunningScore * difficulty || score > kHighestRunningScore * difficulty)
            return "a score of " + std::to_string(score) + " is outside what a won " + board +
                   " game can reach (" + std::to_string(kLowestRunningScore * difficulty) + " to " +
                   std::to_string(kHighestRunningScore * difficulty) + ")";
        // On Hard the step is 50 x 3 = 150, so 300 passes and 200 does not. The remainder of a
        // negative multiple is 0 as well, so -300 passes.
        if (score % (kScoreStep * difficulty) != 0)
            return "a score of " + std::to_string(score) + " is not one a " + board +
                   " game can reach (a multiple of " + std::to_string(kScoreStep * difficulty) +
                   ")";
        return std::nullopt;
    }
    // The name is the client's own text, so it is escaped before it goes into a message.
    return "there is no leaderboard named '" + net::EscapeForLog(board) +
           "' (only Easy, Regular and Hard)";
}

// One setting picks both stores, so identities and boards live in the same place. With a Redis
// address the data directory is not used.
LeaderboardDesk::LeaderboardDesk(const std::filesystem::path& dataDir,
                                 const std::optional<RedisAddress>& redis)
    : identities_(redis ? RedisIdentities(*redis) : SqliteIdentities(dataDir)),
      leaderboards_(redis ? RedisLeaderboards(*redis) : SqliteLeaderboards(dataDir)) {}

// Empty when both stores opened; two errors are joined with "; ".
std::string LeaderboardDesk::OpenError() const {
    std::string error = identities_->OpenError();
    if (!leaderboards_->OpenError().empty()) {
        if (!error.empty()) error += "; ";
        error += leaderboards_->OpenError();
    }
    return error;
}

// Only a failure of the store itself is logged here; the other outcomes go back to the caller to
// act on.
store::IdentityResult LeaderboardDesk::VerifyIdentity(const std::string& userName,
                                                      const net::Bytes& key) {
    store::IdentityResult result = identities_->Check(userName, key);
    if (result.outcome == store::IdentityCheck::Error) {
        spdlog::error("LeaderboardDesk::VerifyIdentity: {}", result.errorMessage);
    }
    return result;
}

// The store does the whole check of the transcript and proof. As in VerifyIdentity, only its own
// errors are logged and the result is passed on unchanged.
store::IdentityResult LeaderboardDesk::MoveIdentity(const std::string& userName,
                                                    const net::Bytes& key,
                                                    const net::Bytes& transcript,
                                                    const net::Bytes& proof) {
    store::IdentityResult result = identities_->MoveToKey(userName, key, transcript, proof);
    if (result.outcome == store::IdentityCheck::Error) {
        spdlog::error("LeaderboardDesk::MoveIdentity: {}", result.errorMessage);
    }
    return result;
}

// The two names differ in weight: userName is what the client said at hello and is enough to read
// around, while verifiedUser is proven by a key and is required to write. An answer carries the id
// of its request, so the client can match them.
net::LeaderboardAnswer LeaderboardDesk::Handle(const net::ClientMessage& request,
                                               const std::optional<std::string>& userName,
                                               const std::optional<std::string>& verifiedUser) {
    if (const auto* read = std::get_if<net::LeaderboardRead>(&request)) {
        if (read->start == net::LeaderboardStart::Top) {
            return FromPage(read->requestId, leaderboards_->ReadTop(read->board, read->limit));
        }
        // Only a read around the user needs a name; the top of a board is open to a client without
        // one.
        if (!userName) return Failure(read->requestId, "no user name was given at hello");
        return FromPage(read->requestId,
                        leaderboards_->ReadAroundUser(read->board, *userName, read->limit));
    }
    if (const auto* next = std::get_if<net::LeaderboardReadNext>(&request)) {
        // The cursor comes back from the client, so it is parsed and range-checked as outside
        // input.
        std::optional<store::PageCursor> cursor = DecodeCursor(next->cursor);
        if (!cursor) return Failure(next->requestId, "not a cursor of this server");
        return FromPage(next->requestId, leaderboards_->ReadNextPage(*cursor));
    }
    if (const auto* write = std::get_if<net::LeaderboardWrite>(&request)) {
        if (!verifiedUser) {
            spdlog::info("leaderboard write to '{}' refused: no verified identity",
                         net::EscapeForLog(write->board));
            return Failure(write->requestId, "writing needs a user name verified by its key");
        }
        // The score is checked first, so an impossible one or an unknown board never reaches the
        // store.
        if (const auto problem = ScoreProblem(write->board, write->score)) {
            spdlog::info("leaderboard write of {} to '{}' by '{}' refused: {}", write->score,
                         net::EscapeForLog(write->board), net::EscapeForLog(*verifiedUser),
                         *problem);
            return Failure(write->requestId, *problem);
        }
        // The entry is written under the verified name, never the one merely given at hello.
        store::WriteResult result =
            leaderboards_->Write(write->board, *verifiedUser, write->score, write->force);
        if (result.isError) return Failure(write->requestId, result.errorMessage);
        spdlog::info("leaderboard '{}': '{}' wrote {}{}", net::EscapeForLog(write->board),
                     net::EscapeForLog(*verifiedUser), write->score,
                     result.updated ? "" : " (kept the better entry)");
        // Success is an answer with just the request id. It looks the same when the store kept the
        // better entry; only the log tells the two apart.
        net::LeaderboardAnswer answer;
        answer.requestId = write->requestId;
        return answer;
    }
    // Any other message type ends here; no request id was read from it, so 0 stands in.
    return Failure(0, "not a leaderboard request");
}

// Score 1200, sequence 7 and limit 10 on board Easy become "1200:7:10:Easy". The board comes last
// because it is the only field that is not a number and might hold a separator.
std::string LeaderboardDesk::EncodeCursor(const store::PageCursor& cursor) {
    return std::to_string(cursor.score) + kCursorSeparator + std::to_string(cursor.sequence) +
           kCursorSeparator + std::to_string(cursor.limit) + kCursorSeparator + cursor.board;
}

// The reverse of EncodeCursor: nothing for a text with fewer than three separators, a field that
// is not a number, or a board or limit out of bounds.
std::optional<store::PageCursor> LeaderboardDesk::DecodeCursor(const std::string& text) {
    std::string_view rest = text;
    std::string_view fields[3];
    // Each turn cuts one field off the front; what is left after three is the board, with any ':'
    // it contains.
    for (std::string_view& field : fields) {
        const std::size_t separator = rest.find(kCursorSeparator);
        if (separator == std::string_view::npos) return std::nullopt;
        field = rest.substr(0, separator);
        rest.remove_prefix(separator + 1);
    }
    store::PageCursor cursor;
    cursor.board = std::string(rest);
    if (!ParseNumber(fields[0], cursor.score) || !ParseNumber(fields[1], cursor.sequence) ||
        !ParseNumber(fields[2], cursor.limit)) {
        return std::nullopt;
    }
    // A client can alter the text, so the limit is held to 1 up to kMaxLeaderboardEntries before
    // it reaches the store.
    if (cursor.board.empty() || cursor.board.size() > net::kMaxBoardNameBytes || cursor.limit < 1 ||
        cursor.limit > static_cast<std::int32_t>(net::kMaxLeaderboardEntries)) {
        return std::nullopt;
    }
    return cursor;
}

// Turns a store's page into an answer, or into a Failure when the store reports an error.
net::LeaderboardAnswer LeaderboardDesk::FromPage(std::uint32_t requestId,
                                                 const store::PageResult& page) const {
    if (page.isError) return Failure(requestId, page.errorMessage);
    net::LeaderboardAnswer answer;
    answer.requestId = requestId;
    for (const store::LeaderboardEntry& entry : page.entries) {
        // Holds the answer to the protocol's maximum even if the store returns more.
        if (answer.entries.size() == net::kMaxLeaderboardEntries) break;
        answer.entries.push_back(net::LeaderboardEntry{entry.rank, entry.score, entry.userId});
    }
    answer.hasNextPage = page.hasNextPage;
    // The cursor is set only when another page exists, so the client should go by hasNextPage.
    if (page.hasNextPage) answer.cursor = EncodeCursor(page.nextPage);
    return answer;
}

// Builds the error answer for Handle and FromPage. When the boards did not open, the given reason
// is replaced by a general one.
net::LeaderboardAnswer LeaderboardDesk::Failure(std::uint32_t requestId,
                                                const std::string& error) const {
    net::LeaderboardAnswer answer;
    answer.requestId = requestId;
    answer.error = true;
    // The open error names server paths; the client only needs to know the boards are down.
    answer.errorText = leaderboards_->OpenError().empty() ? error : "leaderboards are unavailable";
    // Cut to the protocol's limit for message text, as the reason may quote a store's error of any
    // length.
    if (answer.errorText.size() > net::kMaxMessageTextBytes) {
        answer.errorText.resize(net::kMaxMessageTextBytes);
    }
    return answer;
}

}  // namespace salvo::server
