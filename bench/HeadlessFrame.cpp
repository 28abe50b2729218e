// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Headless frame time of the whole game scene: idle in the main menu, and during games against
// the computer played by the autoplay bot through the pointer (simulated time, real delays).
#include <benchmark/benchmark.h>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/Settings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {

Settings BenchSettings() {
    Settings settings = DefaultSettings();
    settings.headless = true;
    settings.playerName = "bench";
    settings.dataDir = "/tmp/salvo-bench-data";
    return settings;
}

void BM_MenuFrame(benchmark::State& state) {
    SetLogToStderr(false);
    Random::Seed(1);
    GameSession session(BenchSettings());
    for (int i = 0; i < 10; ++i) session.scene().Step(kFrameSeconds);
    for (auto _ : state) session.scene().Step(kFrameSeconds);
    SetLogToStderr(true);
}
BENCHMARK(BM_MenuFrame);

void BM_BattleFrame(benchmark::State& state) {
    SetLogToStderr(false);
    Random::Seed(2);
    GameSession session(BenchSettings());
    AutoplayBot bot(session.scene(), {1000000, 3, 2, 3600.0});
    for (auto _ : state) {
        bot.Tick();
        session.scene().Step(kFrameSeconds);
    }
    state.counters["games"] = static_cast<double>(bot.Results().size());
    SetLogToStderr(true);
}
BENCHMARK(BM_BattleFrame)->Iterations(20000);

}  // namespace
}  // namespace salvo

BENCHMARK_MAIN();
