#include "LeaderboardDesk.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <variant>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {
namespace {

constexpr char kCursorSeparator = ':';

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && !text.empty();
}

}  // namespace

LeaderboardDesk::LeaderboardDesk(const std::filesystem::path& dataDir)
    : identities_(dataDir), leaderboards_(dataDir) {}

std::string LeaderboardDesk::OpenError() const {
    std::string error = identities_.OpenError();
    if (!leaderboards_.OpenError().empty()) {
        if (!error.empty()) error += "; ";
        error += leaderboards_.OpenError();
    }
    return error;
}

bool LeaderboardDesk::VerifyIdentity(const std::string& userName, const std::string& secret) {
    store::IdentityResult result = identities_.Check(userName, secret);
    if (result.outcome == store::IdentityCheck::Error) {
        spdlog::error("LeaderboardDesk::VerifyIdentity: {}", result.errorMessage);
    }
    return result.IsAllowed();
}

net::LeaderboardAnswer LeaderboardDesk::Handle(const net::ClientMessage& request,
                                               const std::optional<std::string>& userName,
                                               const std::optional<std::string>& verifiedUser) {
    if (const auto* read = std::get_if<net::LeaderboardRead>(&request)) {
        if (read->start == net::LeaderboardStart::Top) {
            return FromPage(read->requestId, leaderboards_.ReadTop(read->board, read->limit));
        }
        if (!userName) return Failure(read->requestId, "no user name was given at hello");
        return FromPage(read->requestId,
                        leaderboards_.ReadAroundUser(read->board, *userName, read->limit));
    }
    if (const auto* next = std::get_if<net::LeaderboardReadNext>(&request)) {
        std::optional<store::PageCursor> cursor = DecodeCursor(next->cursor);
        if (!cursor) return Failure(next->requestId, "not a cursor of this server");
        return FromPage(next->requestId, leaderboards_.ReadNextPage(*cursor));
    }
    if (const auto* write = std::get_if<net::LeaderboardWrite>(&request)) {
        if (!verifiedUser) {
            spdlog::info("leaderboard write to '{}' refused: no verified identity", write->board);
            return Failure(write->requestId, "writing needs a verified user name and secret");
        }
        store::WriteResult result =
            leaderboards_.Write(write->board, *verifiedUser, write->score, write->force);
        if (result.isError) return Failure(write->requestId, result.errorMessage);
        spdlog::info("leaderboard '{}': '{}' wrote {}{}", write->board, *verifiedUser, write->score,
                     result.updated ? "" : " (kept the better entry)");
        net::LeaderboardAnswer answer;
        answer.requestId = write->requestId;
        return answer;
    }
    return Failure(0, "not a leaderboard request");
}

std::string LeaderboardDesk::EncodeCursor(const store::PageCursor& cursor) {
    return std::to_string(cursor.score) + kCursorSeparator + std::to_string(cursor.sequence) +
           kCursorSeparator + std::to_string(cursor.limit) + kCursorSeparator + cursor.board;
}

std::optional<store::PageCursor> LeaderboardDesk::DecodeCursor(const std::string& text) {
    std::string_view rest = text;
    std::string_view fields[3];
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
    if (cursor.board.empty() || cursor.board.size() > net::kMaxBoardNameBytes || cursor.limit < 1 ||
        cursor.limit > static_cast<std::int32_t>(net::kMaxLeaderboardEntries)) {
        return std::nullopt;
    }
    return cursor;
}

net::LeaderboardAnswer LeaderboardDesk::FromPage(std::uint32_t requestId,
                                                 const store::PageResult& page) const {
    if (page.isError) return Failure(requestId, page.errorMessage);
    net::LeaderboardAnswer answer;
    answer.requestId = requestId;
    for (const store::LeaderboardEntry& entry : page.entries) {
        if (answer.entries.size() == net::kMaxLeaderboardEntries) break;
        answer.entries.push_back(net::LeaderboardEntry{entry.rank, entry.score, entry.userId});
    }
    answer.hasNextPage = page.hasNextPage;
    if (page.hasNextPage) answer.cursor = EncodeCursor(page.nextPage);
    return answer;
}

net::LeaderboardAnswer LeaderboardDesk::Failure(std::uint32_t requestId,
                                                const std::string& error) const {
    net::LeaderboardAnswer answer;
    answer.requestId = requestId;
    answer.error = true;
    // The open error names server paths; the client only needs to know the boards are down.
    answer.errorText = leaderboards_.IsOpen() ? error : "leaderboards are unavailable";
    if (answer.errorText.size() > net::kMaxMessageTextBytes) {
        answer.errorText.resize(net::kMaxMessageTextBytes);
    }
    return answer;
}

}  // namespace salvo::server
