// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/services/PlatformServices.h"

namespace salvo::testing {

// In-memory leaderboards that answer on the main thread, in the scene's next event pump, with
// pages cut from the boards the test gives it.
class FakePlatformServices : public PlatformServices {
public:
    // One entry per page request, logged when the call is made, so requests for failing boards are
    // in it too. The time is the scene clock at the request, not at the answer.
    struct Read {
        std::string board;
        int limit = 0;
        LeaderboardStart start = LeaderboardStart::Top;
        bool nextPage = false;
        double time = 0.0;
    };
    struct Write {
        std::string board;
        int64_t score = 0;
        std::vector<uint8_t> extraData;
        bool forceUpdate = true;
    };

    explicit FakePlatformServices(Scene& scene) : scene_(scene) {}

    void InitializeAsync(std::optional<std::string>) override {}
    void GetLoggedInUser(PlatformCallback<PlatformUser> done) override {
        PlatformMessage<PlatformUser> msg;
        msg.data.id = userId;
        scene_.Post([done, msg] { done(msg); });
    }

    // Any start other than Top returns the entries of the current userId, however many match,
    // without applying the limit and with no further page offered.
    void GetLeaderboardEntries(const std::string& board, int limit, LeaderboardFilter,
                               LeaderboardStart start,
                               PlatformCallback<LeaderboardPage> done) override {
        reads.push_back({board, limit, start, false, scene_.Clock().time});
        if (start == LeaderboardStart::Top) {
            Answer(board, 0, limit, done);
            return;
        }
        PlatformMessage<LeaderboardPage> msg = ErrorOrEmpty(board);
        if (!msg.isError) {
            for (const LeaderboardEntry& entry : boards[board])
                if (entry.userId == userId) msg.data.entries.push_back(entry);
        }
        // The message is captured by value, so the answer is a snapshot: changing boards or
        // failingBoards after the request does not alter it.
        scene_.Post([done, msg] { done(msg); });
    }

    void GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                   PlatformCallback<LeaderboardPage> done) override {
        // Logged as a Top read with nextPage set, which is what tells a follow-up page from a
        // first one. Board, position and limit all come from the previous page.
        reads.push_back({previous.board, previous.next.limit, LeaderboardStart::Top, true,
                         scene_.Clock().time});
        Answer(previous.board, previous.next.sequence, previous.next.limit, done);
    }

    // A write is only logged. It does not touch boards, so later reads still return what the test
    // put there.
    std::optional<std::string> WriteLeaderboardEntry(const std::string& board, int64_t score,
                                                     const std::vector<uint8_t>& extraData,
                                                     bool forceUpdate) override {
        // Thrown before the log entry, so a throwing write leaves no trace in writes, whereas one
        // that returns writeError is recorded.
        if (writeThrows) throw std::runtime_error("service gone");
        writes.push_back({board, score, extraData, forceUpdate});
        return writeError;
    }

    std::map<std::string, std::vector<LeaderboardEntry>> boards;
    std::set<std::string> failingBoards;
    std::string userId = "me";
    std::optional<std::string> writeError;
    bool writeThrows = false;
    std::vector<Read> reads;
    std::vector<Write> writes;

private:
    // Only an empty name or one in failingBoards is an error. A name missing from boards gives a
    // successful, empty page.
    PlatformMessage<LeaderboardPage> ErrorOrEmpty(const std::string& board) const {
        PlatformMessage<LeaderboardPage> msg;
        msg.data.board = board;
        if (failingBoards.count(board) || board.empty()) {
            msg.isError = true;
            msg.errorMessage = "no leaderboard named '" + board + "'";
        }
        return msg;
    }

    void Answer(const std::string& board, int64_t cursor, int limit,
                PlatformCallback<LeaderboardPage> done) {
        PlatformMessage<LeaderboardPage> msg = ErrorOrEmpty(board);
        if (!msg.isError) {
            const auto& all = boards[board];
            // Both ends are clamped to the board's size, so a cursor past the end gives an empty
            // page. With 25 entries and a limit of 10, the pages are 0-10, 10-20 and 20-25, and
            // the last has no next page. Entries keep the order the test stored.
            const auto begin = std::min<std::size_t>(cursor, all.size());
            const auto end = std::min<std::size_t>(begin + limit, all.size());
            msg.data.entries.assign(all.begin() + begin, all.begin() + end);
            msg.data.hasNextPage = end < all.size();
            msg.data.next.sequence = static_cast<int64_t>(end);
            msg.data.next.limit = limit;
        }
        scene_.Post([done, msg] { done(msg); });
    }

    // Held by reference, so the scene must outlive this object.
    Scene& scene_;
};

}  // namespace salvo::testing
