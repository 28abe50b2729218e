// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <filesystem>
#include <memory>

#include "platform/services/LocalPlatformServices.h"

namespace salvo {

class Scene;
namespace store {
class LeaderboardWorker;
}

// Local leaderboards in the SQLite file of the data dir, read and written on the store's own
// thread; completions come back through the scene's event pump.
class StoreLeaderboardBackend : public LeaderboardBackend {
public:
    StoreLeaderboardBackend(Scene& scene, const std::filesystem::path& dataDir);
    ~StoreLeaderboardBackend() override;

    void GetEntries(const std::string& board, int limit, LeaderboardStart start,
                    const std::string& userId, PlatformCallback<LeaderboardPage> done) override;
    void GetNextEntries(const LeaderboardPage& previous, const std::string& userId,
                        PlatformCallback<LeaderboardPage> done) override;
    [[nodiscard]] std::optional<std::string> Write(const std::string& board,
                                                   const std::string& userId, int64_t score,
                                                   bool forceUpdate) override;
    [[nodiscard]] std::vector<std::string> FinishWrites(std::chrono::milliseconds bound) override;

private:
    // Shared with the completions, which may run after the backend is gone.
    struct Ledger {
        int pendingWrites = 0;
        std::string openError;
        std::vector<std::string> failedWrites;
    };

    Scene& scene_;
    std::shared_ptr<Ledger> ledger_ = std::make_shared<Ledger>();
    std::unique_ptr<store::LeaderboardWorker> worker_;
};

}  // namespace salvo
