// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <string>

#include "platform/services/PlatformServices.h"

namespace salvo {

class Scene;

// Where the local services keep the leaderboards; set up by the program.
class LeaderboardBackend {
public:
    virtual ~LeaderboardBackend() = default;
    virtual void GetEntries(const std::string& board, int limit, LeaderboardStart start,
                            const std::string& userId, PlatformCallback<LeaderboardPage> done) = 0;
    virtual void GetNextEntries(const LeaderboardPage& previous, const std::string& userId,
                                PlatformCallback<LeaderboardPage> done) = 0;
    [[nodiscard]] virtual std::optional<std::string> Write(const std::string& board,
                                                           const std::string& userId, int64_t score,
                                                           bool forceUpdate) = 0;
    // As PlatformServices::FinishWrites.
    [[nodiscard]] virtual std::vector<std::string> FinishWrites(std::chrono::milliseconds bound) {
        (void)bound;
        return {};
    }
};

// The embedded platform services: the user named in the configuration, or else the operating
// system's login name; leaderboards from the backend the program gives it.
class LocalPlatformServices : public PlatformServices {
public:
    LocalPlatformServices(Scene& scene, std::string configuredUser);

    void SetLeaderboardBackend(std::unique_ptr<LeaderboardBackend> backend);

    void InitializeAsync(std::optional<std::string> applicationId) override;
    void GetLoggedInUser(PlatformCallback<PlatformUser> done) override;
    void GetLeaderboardEntries(const std::string& board, int limit, LeaderboardFilter filter,
                               LeaderboardStart start,
                               PlatformCallback<LeaderboardPage> done) override;
    void GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                   PlatformCallback<LeaderboardPage> done) override;
    [[nodiscard]] std::optional<std::string> WriteLeaderboardEntry(
        const std::string& board, int64_t score, const std::vector<uint8_t>& extraData,
        bool forceUpdate) override;
    [[nodiscard]] std::vector<std::string> FinishWrites(std::chrono::milliseconds bound) override;

    [[nodiscard]] bool Initialized() const { return initialized_; }
    [[nodiscard]] const std::string& UserName() const { return userName_; }
    void SetUserName(const std::string& name) override { userName_ = name; }
    // The operating system's login name, or empty when none can be found.
    [[nodiscard]] static std::string OsLoginName();

private:
    template <typename T>
    void Fail(PlatformCallback<T> done, std::string message);

    Scene& scene_;
    std::string userName_;
    bool initialized_ = false;
    std::unique_ptr<LeaderboardBackend> leaderboards_;
};

}  // namespace salvo
