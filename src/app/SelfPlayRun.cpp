// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/SelfPlayCommand.h"
#include "app/SelfPlayPlot.h"
#include "app/Settings.h"
#include "platform/engine/Log.h"
#include "rules/GameRules.h"

// The multi-job self-play run: sessions of their own on threads of their own, one level after
// another. A single scene's run is SelfPlayCommand's.
namespace salvo {

namespace {

// Seeds for the jobs after the first, spread so that neighbouring seeds give unrelated runs.
std::uint64_t JobSeed(std::uint64_t seed, int job) {
    return seed + static_cast<std::uint64_t>(job) * 0x9E3779B97F4A7C15ull;
}

// "Self-play: 1200 of 20000 games, 9800 games/s, about 2 s left", rewritten in place.
void ShowProgress(std::ostream& progress, int done, int target, double seconds) {
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    progress << "\rSelf-play: " << done << " of " << target << " games, "
             << static_cast<long long>(rate) << " games/s";
    if (rate > 0.0 && done < target)
        progress << ", about " << static_cast<long long>((target - done) / rate + 0.5) << " s left";
    progress << "\x1b[K" << std::flush;
}

}  // namespace

namespace {

struct LevelRun {
    int exitCode = 1;
    std::vector<std::string> lines;
    std::vector<int> moves;
};

// One level's games over `jobs` scenes on as many threads. `first` plays the first share with
// the settings' seed when given; every other job builds a session of its own, seeded from
// `firstJob` on.
LevelRun RunLevel(GameSession* first, const Settings& settings, int difficulty, int jobs,
                  int firstJob, const HeadlessRunner::Options& runOptions, std::ostream& progress,
                  bool showProgress) {
    const int target = settings.selfPlayTarget;
    // Every session is built here, one after the other, as each reads and may write the user's
    // files; each is then stepped by its own thread only.
    std::vector<std::unique_ptr<GameSession>> owned;
    std::vector<GameSession*> sessions;
    for (int job = 0; job < jobs; ++job) {
        if (job == 0 && first != nullptr) {
            sessions.push_back(first);
            continue;
        }
        Settings jobSettings = settings;
        if (settings.seed) jobSettings.seed = JobSeed(*settings.seed, firstJob + job);
        owned.push_back(std::make_unique<GameSession>(jobSettings));
        sessions.push_back(owned.back().get());
    }
    std::vector<SelfPlayCommand> commands;
    commands.reserve(jobs);
    for (int job = 0; job < jobs; ++job) {
        const int share = target / jobs + (job < target % jobs ? 1 : 0);
        commands.emplace_back(sessions[job]->scene(), share, difficulty);
    }
    std::vector<std::atomic<int>> done(jobs);
    std::vector<int> results(jobs, 1);
    std::vector<std::ostringstream> outputs(jobs);
    std::vector<std::ostringstream> problems(jobs);
    std::atomic<int> finishedJobs{0};
    std::vector<std::thread> threads;
    const auto started = std::chrono::steady_clock::now();
    for (int job = 0; job < jobs; ++job) {
        threads.emplace_back([&, job] {
            HeadlessRunner runner(sessions[job]->scene(), runOptions);
            results[job] = commands[job].Run(runner, outputs[job], problems[job], &done[job]);
            ++finishedJobs;
        });
    }
    auto gamesDone = [&] {
        int sum = 0;
        for (const std::atomic<int>& count : done) sum += count.load();
        return sum;
    };
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    while (showProgress && finishedJobs.load() < jobs) {
        ShowProgress(progress, gamesDone(), target, elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (std::thread& thread : threads) thread.join();
    if (showProgress) {
        ShowProgress(progress, gamesDone(), target, elapsed());
        progress << '\n';
    }
    LevelRun run;
    for (int job = 0; job < jobs; ++job) {
        progress << problems[job].str();
        if (results[job] != 0) {
            run.exitCode = results[job];
            return run;
        }
        run.moves.insert(run.moves.end(), commands[job].Moves().begin(),
                         commands[job].Moves().end());
    }
    // One job prints the game's own lines; several, the same figures over all their games.
    run.lines = jobs == 1 ? commands[0].Statistics() : SelfPlayStatistics(run.moves);
    run.exitCode = 0;
    return run;
}

}  // namespace

int RunSelfPlay(GameSession& session, const Settings& settings, const SelfPlayRun& request,
                const HeadlessRunner::Options& runOptions, std::ostream& out,
                std::ostream& progress, bool showProgress) {
    const std::vector<int> levels = request.difficulties.empty()
                                        ? std::vector<int>{settings.selfPlayDifficulty}
                                        : request.difficulties;
    const int jobs = std::clamp(request.jobs, 1, settings.selfPlayTarget);
    std::vector<MovesSeries> series;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        LevelRun run = RunLevel(level == 0 ? &session : nullptr, settings, levels[level], jobs,
                                static_cast<int>(level) * jobs, runOptions, progress, showProgress);
        if (run.exitCode != 0) return run.exitCode;
        if (levels.size() > 1) out << DifficultyName(levels[level]) << ":\n";
        for (const std::string& line : run.lines) out << line << '\n';
        out << std::flush;
        series.push_back({std::string(DifficultyName(levels[level])), std::move(run.moves)});
    }
    if (!request.plotPath.empty()) {
        if (const std::string error = WriteMovesPlot(request.plotPath, series); !error.empty()) {
            progress << "salvo: " << error << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace salvo
