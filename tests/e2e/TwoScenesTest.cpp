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

// Two scenes in one process keep their own controllers and random numbers: stepped in turn on
// one thread and then at once on two, each game ends exactly as it does alone.
TEST(TwoScenesTest, EachOfTwoScenesPlaysItsOwnGameInTurnAndOnTwoThreads) {
    SetLogToStderr(false);
    LogCapture log;
    const std::vector<std::uint64_t> seeds{3, 8};
    const std::vector<AutoplayBot::GameResult> alone = AloneResults(seeds);

    {
        SCOPED_TRACE("in turn on one thread");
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
    }

    SCOPED_TRACE("at once on two threads");
    std::vector<AutoplayBot::GameResult> together(seeds.size());
    std::vector<char> finished(seeds.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        threads.emplace_back([&, i] {
            Game game(seeds[i]);
            game.Play();
            finished[i] = game.bot.Done() && !game.bot.Stuck();
            together[i] = game.Result();
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        EXPECT_TRUE(finished[i]) << "seed " << seeds[i];
        EXPECT_EQ(together[i].score, alone[i].score) << "seed " << seeds[i];
        EXPECT_EQ(together[i].won, alone[i].won) << "seed " << seeds[i];
    }
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
