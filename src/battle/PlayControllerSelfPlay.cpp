// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>
#include <numeric>
#include <string>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo {

void PlayController::FinishTestGame() {
    GlobalController& global = *globalController;
    global.gameCount += 1;
    // With a target of 2 and a count starting at 0, games 1 and 2 are recorded; the end of the
    // third writes the statistics and is not recorded itself. A target below 1 reports at the
    // first game's end with no results.
    if (global.targetTests >= global.gameCount) {
        global.AddTestGame(1, global.moveCount);
        global.moveCount = 0;
        // The shot that ended this game is still being handled once the next game is set up.
        finishedTestShot_ = true;
        // CheckForSunkShip compares this frame with its own to recognise the rest of the same
        // shot's handling.
        finishedTestShotFrame_ = scene().Clock().frameCount;
        global.boardController->StartTestGame(1);
        return;
    }
    WriteTestStatistics();
    testRunReported_ = true;
}

void PlayController::WriteTestStatistics() {
    const std::vector<GlobalController::TestResult>& results = globalController->testResultsList;
    Log("Number of games: " + std::to_string(results.size()));
    if (results.empty()) {
        Log("PlayController::ComputerWins: no game recorded, the target number of games is below "
            "1");
        return;
    }
    const auto byMoves = [](const auto& a, const auto& b) { return a.moves < b.moves; };
    const int quickest = std::min_element(results.begin(), results.end(), byMoves)->moves;
    const int slowest = std::max_element(results.begin(), results.end(), byMoves)->moves;
    // The long long start value makes the whole sum run in 64 bits.
    const long long total =
        std::accumulate(results.begin(), results.end(), 0LL,
                        [](long long sum, const GlobalController::TestResult& result) {
                            return sum + result.moves;
                        });
    // Integer division drops the fraction: 41, 45 and 47 moves add up to 133 and give 44.
    const long long average = total / static_cast<long long>(results.size());
    Log("Quickest Game:" + std::to_string(quickest));
    Log("Slowest Game:" + std::to_string(slowest));
    Log("Average Moves:" + std::to_string(average));
}

void PlayController::StartFreshTestRun() {
    // A run that already reported would otherwise end at its first game and report the old
    // figures again.
    globalController->gameCount = 0;
    globalController->moveCount = 0;
    globalController->testResultsList.clear();
    testRunReported_ = false;
}

}  // namespace salvo
