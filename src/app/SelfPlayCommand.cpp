// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/SelfPlayCommand.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <ostream>

#include "app/HeadlessRunner.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"

namespace salvo {

namespace {

// Plays a self-play run by clicking the menu's own control, then reads the outcome back from the
// captured log and the global controller. Run hands the stepping to the caller's runner until the
// last statistics line appears or the frame limit is passed. These labels both recognise the
// game's lines and build those of SelfPlayStatistics, so their text and order must match what the
// game logs.
constexpr const char* kStatisticLabels[4] = {
    "Number of games: ", "Quickest Game:", "Slowest Game:", "Average Moves:"};
// Far more frames than any game of at most 100 shots needs, per game of the run.
constexpr long long kFramesPerGameLimit = 5000;

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

int SelfPlayCommand::Run(HeadlessRunner& runner, std::ostream& out, std::ostream& progress,
                         std::atomic<int>* gamesDone) {
    LogCapture capture(scene_);
    // One frame lets the controllers start and the menu open.
    HeadlessRunner(scene_, {kFrameSeconds, false, 1}).Run();
    GlobalController* global = GlobalController::Instance;
    SceneObject* control = scene_.FindByName(SceneNames::kSelfPlayButton);
    if (!global || !control || !control->activeInHierarchy()) {
        progress << "salvo: the self-play control is not in the scene\n";
        return 1;
    }
    // Both values have to be in place before the click below starts the run.
    global->targetTests = targetTests_;
    global->difficulty = difficulty_;
    scene_.Pointer().AimAt(*control);
    scene_.Pointer().Click();

    // Widened before multiplying so that a large target cannot overflow an int. Two spare games
    // are allowed for: a target of 10 gives 60000 frames.
    const long long frameLimit = (static_cast<long long>(targetTests_) + 2) * kFramesPerGameLimit;
    long long frames = 0;
    auto finished = [&capture] { return capture.ContainsPrefix(kStatisticLabels[3]); };
    runner.Run([&](Scene&) {
        // Capped at the target, so progress added up over several jobs does not pass the total
        // asked for.
        if (gamesDone) gamesDone->store(std::min(global->gameCount, targetTests_));
        return !finished() && ++frames <= frameLimit;
    });
    if (!finished()) {
        progress << "salvo: the self-play run did not finish\n";
        return 1;
    }
    // The statistics are the last four lines with their labels.
    const auto& lines = capture.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i], kStatisticLabels[0])) continue;
        std::vector<std::string> found;
        // The number of lines found so far picks the label expected next, so other log lines in
        // between are skipped. A later complete set of four replaces an earlier one.
        for (std::size_t j = i; j < lines.size() && found.size() < 4; ++j)
            if (StartsWith(lines[j], kStatisticLabels[found.size()])) found.push_back(lines[j]);
        if (found.size() == 4) statistics_ = found;
    }
    moves_.clear();
    for (const GlobalController::TestResult& result : global->testResultsList)
        moves_.push_back(result.moves);
    if (gamesDone) gamesDone->store(static_cast<int>(moves_.size()));
    for (const std::string& line : statistics_) out << line << '\n';
    out << std::flush;
    return statistics_.size() == 4 ? 0 : 1;
}

std::vector<std::string> SelfPlayStatistics(const std::vector<int>& moves) {
    std::vector<std::string> lines{kStatisticLabels[0] + std::to_string(moves.size())};
    // Without games there is no least, greatest or average, so only the count line is returned.
    if (moves.empty()) return lines;
    const long long total = std::accumulate(moves.begin(), moves.end(), 0LL);
    lines.push_back(kStatisticLabels[1] +
                    std::to_string(*std::min_element(moves.begin(), moves.end())));
    lines.push_back(kStatisticLabels[2] +
                    std::to_string(*std::max_element(moves.begin(), moves.end())));
    // Whole-number division drops the fraction: 40, 45, 46 and 50 moves add up to 181 and give an
    // average of 45.
    lines.push_back(kStatisticLabels[3] +
                    std::to_string(total / static_cast<long long>(moves.size())));
    return lines;
}

}  // namespace salvo
