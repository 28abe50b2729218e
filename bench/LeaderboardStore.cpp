// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Leaderboard storage on a real SQLite file (WAL, synchronous=FULL) in a temporary folder.
#include "platform/services/store/LeaderboardStore.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using salvo::store::LeaderboardStore;

// Twice the 5000 values ScoreOf can give. 7919 shares no factor with 5000, so each score from
// -1000 to 3999 falls to exactly two users: i = 1 and i = 5001 both get 2919 - 1000 = 1919.
constexpr int kBoardSize = 10000;
constexpr std::int32_t kPageSize = 70;

class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a mutable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "salvo-bench-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string User(int i) { return "user" + std::to_string(i); }

// Scores spread with ties, so ranks depend on the write order as well.
std::int64_t ScoreOf(int i) { return (static_cast<std::int64_t>(i) * 7919) % 5000 - 1000; }

// One board of kBoardSize entries, built once and shared by the read benchmarks.
LeaderboardStore& FullBoard() {
    // Statics are destroyed in reverse order, so the store goes before its folder is removed; keep
    // dir first. Callers fetch the board ahead of their timed loop, which keeps the 10000 writes
    // out of the figures.
    static ScratchDir dir;
    static LeaderboardStore store = [] {
        LeaderboardStore filled(dir.Path());
        for (int i = 0; i < kBoardSize; ++i) (void)filled.Write("Hard", User(i), ScoreOf(i), false);
        return filled;
    }();
    return store;
}

void BM_WriteNewEntry(benchmark::State& state) {
    ScratchDir dir;
    LeaderboardStore store(dir.Path());
    int i = 0;
    for (auto _ : state) {
        // i only rises, so each write names a new user and the board grows during the run.
        auto result = store.Write("Hard", User(i), ScoreOf(i), false);
        benchmark::DoNotOptimize(result);
        ++i;
    }
    state.counters["writes/s"] =
        benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
}
// Real time, because waiting on the disk uses little CPU time.
BENCHMARK(BM_WriteNewEntry)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WriteLowerScoreIgnored(benchmark::State& state) {
    auto& store = FullBoard();
    int i = 0;
    for (auto _ : state) {
        // The lowest score on the board is -1000, so this one is below them all. The modulo keeps
        // to users already there.
        auto result = store.Write("Hard", User(i % kBoardSize), -1000000, false);
        benchmark::DoNotOptimize(result);
        ++i;
    }
    state.counters["writes/s"] =
        benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteLowerScoreIgnored)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadTop70(benchmark::State& state) {
    auto& store = FullBoard();
    for (auto _ : state) {
        auto page = store.ReadTop("Hard", kPageSize);
        benchmark::DoNotOptimize(page);
    }
    state.counters["reads/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadTop70)->Unit(benchmark::kMicrosecond);

void BM_ReadAroundUser(benchmark::State& state) {
    auto& store = FullBoard();
    int i = 0;
    for (auto _ : state) {
        auto page = store.ReadAroundUser("Hard", User(i % kBoardSize), 1);
        benchmark::DoNotOptimize(page);
        // 97 shares no factor with 10000, so the reads jump about the board and reach every user
        // before repeating one.
        i += 97;
    }
}
BENCHMARK(BM_ReadAroundUser)->Unit(benchmark::kMicrosecond);

// The last page of a full board, where the rank count has the most entries to pass.
void BM_ReadNextPageAtBottom(benchmark::State& state) {
    auto& store = FullBoard();
    auto page = store.ReadTop("Hard", kPageSize);
    auto cursor = page.nextPage;
    while (page.hasNextPage) {
        // Saved before page is replaced: when the loop ends, cursor is still the one that fetched
        // the last page. At 70 to a page, 142 pages cover 9940 entries and the last holds 60.
        cursor = page.nextPage;
        page = store.ReadNextPage(cursor);
    }
    for (auto _ : state) {
        auto last = store.ReadNextPage(cursor);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_ReadNextPageAtBottom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
