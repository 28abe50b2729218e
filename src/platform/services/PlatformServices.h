// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/store/LeaderboardEntry.h"

namespace salvo {

// The answer to an asynchronous platform request, delivered on the main thread.
template <typename T>
struct PlatformMessage {
    bool isError = false;
    std::string errorMessage;
    T data{};

    // The text form of the message, as logged on failure.
    [[nodiscard]] std::string ToString() const { return isError ? errorMessage : "ok"; }
};

struct PlatformUser {
    // The platform ID: the display string that names the user.
    std::string id;
};

using LeaderboardEntry = store::LeaderboardEntry;

enum class LeaderboardFilter { None };
enum class LeaderboardStart { Top, CenteredOnViewer };

// Where the next page of a read starts; opaque to the game.
struct LeaderboardCursor {
    int64_t score = 0;
    int64_t sequence = 0;
    int32_t limit = 0;
    // The form a remote service hands out.
    std::string token;
};

// A page of entries in rank order; hasNextPage tells whether the next read continues it.
struct LeaderboardPage {
    std::string board;
    std::vector<LeaderboardEntry> entries;
    bool hasNextPage = false;
    LeaderboardCursor next;
};

template <typename T>
using PlatformCallback = std::function<void(const PlatformMessage<T>&)>;

// The headset platform's online services: initialisation, the logged-in user and leaderboards.
// Every completion runs on the main thread during the scene's event pump.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // The application identity comes from configuration when none is passed.
    virtual void InitializeAsync(std::optional<std::string> applicationId) = 0;
    virtual void GetLoggedInUser(PlatformCallback<PlatformUser> done) = 0;
    // The player chose another name: the logged-in user from now on.
    virtual void SetUserName(const std::string& name) { (void)name; }

    virtual void GetLeaderboardEntries(const std::string& board, int limit,
                                       LeaderboardFilter filter, LeaderboardStart start,
                                       PlatformCallback<LeaderboardPage> done) = 0;
    virtual void GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                           PlatformCallback<LeaderboardPage> done) = 0;
    // Issues a write; returns the error text when the request cannot even be issued. The
    // service's later verdict on the write is not reported to the caller.
    [[nodiscard]] virtual std::optional<std::string> WriteLeaderboardEntry(
        const std::string& board, int64_t score, const std::vector<uint8_t>& extraData,
        bool forceUpdate) = 0;

    // For the end of a run, when no frame follows: waits up to `bound` for the writes still under
    // way and delivers their completions. Returns what kept this run's scores from being stored
    // (a store that could not be opened, each refused or unanswered write); empty when every
    // write was stored.
    [[nodiscard]] virtual std::vector<std::string> FinishWrites(std::chrono::milliseconds bound) {
        (void)bound;
        return {};
    }
};

}  // namespace salvo
