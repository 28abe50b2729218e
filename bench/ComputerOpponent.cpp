// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <benchmark/benchmark.h>

#include <sstream>

#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/SelfPlayCommand.h"
#include "app/Settings.h"
#include "battle/PlayController.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {

// The whole headless scene with the program's own wiring.
struct HeadlessGame {
    HeadlessGame() {
        SetLogToStderr(false);
        // The members below are built before this body runs, so the seed governs the draws from
        // the first step on, not those made while the session is constructed.
        Random::Seed(42);
        scene.Step(kFrameSeconds);
        global = GlobalController::Instance;
    }

    static Settings BenchSettings() {
        Settings settings = DefaultSettings();
        settings.headless = true;
        settings.playerName = "bench";
        settings.dataDir = "/tmp/salvo-bench-data";
        return settings;
    }

    // Must stay ahead of scene, which is a reference into it: members are initialised in the order
    // they are declared.
    GameSession session{BenchSettings()};
    Scene& scene = session.scene();
    GlobalController* global = nullptr;
};

// One computer decision on a board after 40 self-play shots, frozen there.
void BM_GetEnemySquare(benchmark::State& state) {
    HeadlessGame game;
    game.global->difficulty = static_cast<int>(state.range(0));
    game.global->targetTests = 1000000;
    game.global->StartTestGame(1);
    while (game.global->moveCount < 40) game.scene.Step(kFrameSeconds);
    game.global->playController->vsComputer = false;
    game.scene.Step(kFrameSeconds);
    for (auto _ : state) {
        // Put back before each call, so every decision starts from the same count whatever the
        // previous one left there.
        game.global->playController->firstShotsCount = 3;
        benchmark::DoNotOptimize(game.global->playController->GetEnemySquare());
    }
}
BENCHMARK(BM_GetEnemySquare)->Arg(1)->Arg(2)->Arg(3)->ArgName("difficulty");

// Whole self-play games at Hard, headless and without delays.
void BM_SelfPlayGames(benchmark::State& state) {
    HeadlessGame game;
    game.global->difficulty = 3;
    game.global->targetTests = 1000000;
    game.global->StartTestGame(1);
    int64_t games = 0;
    for (auto _ : state) {
        const int before = game.global->gameCount;
        while (game.global->gameCount == before) game.scene.Step(kFrameSeconds);
        ++games;
    }
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SelfPlayGames)->Unit(benchmark::kMillisecond);

// A whole `--selfplay` run at Hard as the command line makes it, over J scenes on J threads, 1000
// games per job: the scaling curve of self-play over the machine's cores.
void BM_SelfPlayJobs(benchmark::State& state) {
    SetLogToStderr(false);
    const int jobs = static_cast<int>(state.range(0));
    Settings settings = HeadlessGame::BenchSettings();
    settings.seed = 1;
    // The work grows with the jobs, 1000 games for one and 15000 for fifteen, so perfect scaling
    // shows as a constant time per iteration.
    settings.selfPlayTarget = 1000 * jobs;
    settings.selfPlayDifficulty = 3;
    std::int64_t games = 0;
    for (auto _ : state) {
        GameSession session(settings);
        std::ostringstream out;
        std::ostringstream progress;
        SelfPlayRun request;
        request.jobs = jobs;
        if (RunSelfPlay(session, settings, request, HeadlessRunner::Options{}, out, progress,
                        false) != 0) {
            state.SkipWithError(progress.str().c_str());
            return;
        }
        games += settings.selfPlayTarget;
    }
    state.counters["games_per_second"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
// Wall time is the measure because the games run on several threads.
BENCHMARK(BM_SelfPlayJobs)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->ArgName("jobs")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace salvo

BENCHMARK_MAIN();
