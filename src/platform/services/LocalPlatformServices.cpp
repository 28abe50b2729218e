// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/LocalPlatformServices.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/engine/Scene.h"

namespace salvo {

// Answers platform requests inside the process: the user is a name held here, and leaderboard
// calls go to a backend that is set separately. The name is settled at construction, from the
// configured one or else the login name, and is passed to the backend with each call. Until
// SetLeaderboardBackend has supplied a store, reads fail through their callback and writes through
// their return value. Results produced here are posted to the scene, which must therefore outlive
// this object; with a backend, delivering a page is the backend's task.
LocalPlatformServices::LocalPlatformServices(Scene& scene, std::string configuredUser)
    : scene_(scene),
      userName_(configuredUser.empty() ? OsLoginName() : std::move(configuredUser)) {}

std::string LocalPlatformServices::OsLoginName() {
#ifdef __EMSCRIPTEN__
    // Emscripten's USER is a stand-in ("web_user"), the same for every browser: no one's name.
    return {};
#else
    // A USER that is set but empty counts as absent, so the lookup by effective user id still gets
    // its turn.
    if (const char* user = std::getenv("USER"); user && *user) return user;
    // The entry belongs to the C library and may be overwritten by a later lookup; returning a
    // std::string copies the name out first.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) return entry->pw_name;
    return {};
#endif
}

// Takes ownership and destroys the previous backend. Passing null brings back the "no leaderboard
// store" failures.
void LocalPlatformServices::SetLeaderboardBackend(std::unique_ptr<LeaderboardBackend> backend) {
    leaderboards_ = std::move(backend);
}

void LocalPlatformServices::InitializeAsync(std::optional<std::string>) {
    scene_.Post([this] { initialized_ = true; });
}

// The callback type fixes T, so one body serves both user and page requests. The data stays
// default-constructed; receivers must look at isError first.
template <typename T>
void LocalPlatformServices::Fail(PlatformCallback<T> done, std::string message) {
    scene_.Post([done = std::move(done), message = std::move(message)] {
        PlatformMessage<T> failure;
        failure.isError = true;
        failure.errorMessage = message;
        done(failure);
    });
}

void LocalPlatformServices::GetLoggedInUser(PlatformCallback<PlatformUser> done) {
    if (userName_.empty()) {
        Fail(std::move(done),
             "LocalPlatformServices::GetLoggedInUser: no user name is configured "
             "and the login name is unknown");
        return;
    }
    // The name is copied into the task, so a later SetUserName does not change an answer already
    // under way.
    scene_.Post([done = std::move(done), name = userName_] {
        PlatformMessage<PlatformUser> message;
        message.data.id = name;
        done(message);
    });
}

// The filter is ignored. The backend gets the user name as it is at the time of the call.
void LocalPlatformServices::GetLeaderboardEntries(const std::string& board, int limit,
                                                  LeaderboardFilter, LeaderboardStart start,
                                                  PlatformCallback<LeaderboardPage> done) {
    if (!leaderboards_) {
        Fail(std::move(done), "LocalPlatformServices::GetLeaderboardEntries: no leaderboard store");
        return;
    }
    leaderboards_->GetEntries(board, limit, start, userName_, std::move(done));
}

void LocalPlatformServices::GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                                      PlatformCallback<LeaderboardPage> done) {
    if (!leaderboards_) {
        Fail(std::move(done),
             "LocalPlatformServices::GetNextLeaderboardEntries: no leaderboard store");
        return;
    }
    leaderboards_->GetNextEntries(previous, userName_, std::move(done));
}

// Failure comes back directly, as there is no callback; the extra data is not stored.
std::optional<std::string> LocalPlatformServices::WriteLeaderboardEntry(const std::string& board,
                                                                        int64_t score,
                                                                        const std::vector<uint8_t>&,
                                                                        bool forceUpdate) {
    if (!leaderboards_) return "LocalPlatformServices::WriteLeaderboardEntry: no leaderboard store";
    return leaderboards_->Write(board, userName_, score, forceUpdate);
}

std::vector<std::string> LocalPlatformServices::FinishWrites(std::chrono::milliseconds bound) {
    return leaderboards_ ? leaderboards_->FinishWrites(bound) : std::vector<std::string>{};
}

}  // namespace salvo
