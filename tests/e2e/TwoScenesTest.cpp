// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

constexpr long long kFrameLimit = 72 * 60 * 30;

// A game against the computer at Hard, played through the pointer by the autoplay bot.
struct Game {
    explicit Game(std::uint64_t seed)
        : session(TestSettings(seed, "scenes" + std::to_string(seed))),
          bot(session.scene(), {.games = 1, .difficulty = 3, .seed = seed}) {}

    // One frame as a running game takes it; false once the game is over.
    bool Frame() {
        if (bot.Done()) return false;
        bot.Tick();
        session.scene().Step(kFrame);
        return true;
    }
    void Play() {
        HeadlessRunner(session.scene(), {kFrame, false, kFrameLimit}).Run([this](Scene&) {
            bot.Tick();
            return !bot.Done();
        });
    }
    [[nodiscard]] AutoplayBot::GameResult Result() const {
        return bot.Results().empty() ? AutoplayBot::GameResult{} : bot.Results().front();
    }

    GameSession session;
    AutoplayBot bot;
};

// What each game comes to when it is the only one in the process.
std::vector<AutoplayBot::GameResult> AloneResults(const std::vector<std::uint64_t>& seeds) {
    std::vector<AutoplayBot::GameResult> results;
    for (std::uint64_t seed : seeds) {
        Game game(seed);
        game.Play();
        EXPECT_TRUE(game.bot.Done() && !game.bot.Stuck()) << "seed " << seed << " alone";
        results.push_back(game.Result());
    }
    return results;
}

struct ThreadedGame {
    bool finished = false;
    AutoplayBot::GameResult result;
};

// Each seed's game in a thread of its own, all at once.
std::vector<ThreadedGame> PlayOnThreads(const std::vector<std::uint64_t>& seeds) {
    std::vector<ThreadedGame> games(seeds.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        threads.emplace_back([&, i] {
            Game game(seeds[i]);
            game.Play();
            games[i].finished = game.bot.Done() && !game.bot.Stuck();
            games[i].result = game.Result();
        });
    }
    for (std::thread& thread : threads) thread.join();
    return games;
}

// Two scenes in one process keep their own controllers and random numbers: stepped in turn on
// one thread, each game ends exactly as it does alone.
TEST(TwoScenesTest, EachOfTwoScenesPlaysItsOwnGameInTurn) {
    SetLogToStderr(false);
    LogCapture log;
    const std::vector<std::uint64_t> seeds{3, 8};
    const std::vector<AutoplayBot::GameResult> alone = AloneResults(seeds);

    Game first(seeds[0]);
    Game second(seeds[1]);
    for (long long frame = 0; frame < kFrameLimit; ++frame) {
        const bool firstPlaying = first.Frame();
        const bool secondPlaying = second.Frame();
        if (!firstPlaying && !secondPlaying) break;
    }
    ASSERT_TRUE(first.bot.Done() && !first.bot.Stuck());
    ASSERT_TRUE(second.bot.Done() && !second.bot.Stuck());
    EXPECT_EQ(first.Result().score, alone[0].score);
    EXPECT_EQ(first.Result().won, alone[0].won);
    EXPECT_EQ(second.Result().score, alone[1].score);
    EXPECT_EQ(second.Result().won, alone[1].won);

    // Neither scene's global controller took the other for a duplicate.
    first.session.scene().MakeCurrent();
    GlobalController* firstGlobal = GlobalController::Instance;
    second.session.scene().MakeCurrent();
    GlobalController* secondGlobal = GlobalController::Instance;
    ASSERT_NE(firstGlobal, nullptr);
    ASSERT_NE(secondGlobal, nullptr);
    EXPECT_EQ(&firstGlobal->scene(), &first.session.scene());
    EXPECT_EQ(&secondGlobal->scene(), &second.session.scene());

    // A scene going away while the thread works in another leaves it there.
    {
        Game third(seeds[1] + 1);
        EXPECT_EQ(Scene::Current(), &third.session.scene());
        first.session.scene().MakeCurrent();
    }
    EXPECT_EQ(Scene::Current(), &first.session.scene());
    EXPECT_EQ(GlobalController::Instance, firstGlobal);
    SetLogToStderr(true);
}

// The same two games at once on two threads end exactly as they do alone.
TEST(TwoScenesTest, EachOfTwoScenesPlaysItsOwnGameOnTwoThreads) {
    SetLogToStderr(false);
    LogCapture log;
    const std::vector<std::uint64_t> seeds{3, 8};
    const std::vector<AutoplayBot::GameResult> alone = AloneResults(seeds);
    const std::vector<ThreadedGame> together = PlayOnThreads(seeds);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        EXPECT_TRUE(together[i].finished) << "seed " << seeds[i];
        EXPECT_EQ(together[i].result.score, alone[i].score) << "seed " << seeds[i];
        EXPECT_EQ(together[i].result.won, alone[i].won) << "seed " << seeds[i];
    }
    SetLogToStderr(true);
}

// The two-thread case alone, short enough to run under the thread sanitizer as well: two whole
// scenes at once, sharing nothing, each plays its game through the pointer to a win or a loss.
TEST(TwoScenesTest, TwoScenesOnTwoThreadsEachPlayTheirGameToTheEnd) {
    SetLogToStderr(false);
    LogCapture log;
    for (const ThreadedGame& game : PlayOnThreads({5, 6})) {
        EXPECT_TRUE(game.finished);
        EXPECT_NE(game.result.score, "unknown") << "a game ends with its score shown";
    }
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
