// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/services/StoreLeaderboardBackend.h"
#include "store/TempDir.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Steps the scene until the completion arrived; the store answers from its own thread.
template <typename Message>
Message Await(Scene& scene, std::optional<Message>& slot) {
    // At most 2000 rounds with a sleep of 1 ms or more, so a completion that never comes ends the
    // wait after some two seconds instead of hanging the run.
    for (int i = 0; i < 2000 && !slot; ++i) {
        scene.Step(kFrame);
        if (!slot) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // GoogleTest's ASSERT macros need a void function, hence EXPECT here. On a timeout the caller
    // then gets a default-built message rather than a read of an empty optional.
    EXPECT_TRUE(slot.has_value()) << "no completion arrived";
    return slot.value_or(Message{});
}

class LocalPlatformServicesTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogToStderr(false); }
    void TearDown() override { SetLogToStderr(true); }

    using Page = PlatformMessage<LeaderboardPage>;
    Page Read(LocalPlatformServices& services, const std::string& board, int limit,
              LeaderboardStart start) {
        std::optional<Page> answer;
        services.GetLeaderboardEntries(board, limit, LeaderboardFilter::None, start,
                                       [&](const Page& page) { answer = page; });
        return Await(scene, answer);
    }

    store::TempDir dir;
    // Services are locals of a test body, so they are destroyed before the scene they were given.
    Scene scene;
    LogCapture log;
};

TEST_F(LocalPlatformServicesTest, LoggedInUserComesFromTheConfigurationOnTheMainThread) {
    LocalPlatformServices services(scene, "captain");
    std::optional<PlatformMessage<PlatformUser>> user;
    services.GetLoggedInUser([&](const PlatformMessage<PlatformUser>& m) { user = m; });
    EXPECT_FALSE(user) << "completions wait for the event pump";
    const auto answer = Await(scene, user);
    EXPECT_FALSE(answer.isError);
    EXPECT_EQ(answer.data.id, "captain");

    LocalPlatformServices fallback(scene, "");
    EXPECT_EQ(fallback.UserName(), LocalPlatformServices::OsLoginName());
}

TEST_F(LocalPlatformServicesTest, WrittenScoresAreReadBackRankedFromTheTopAndAroundTheUser) {
    LocalPlatformServices services(scene, "captain");
    services.SetLeaderboardBackend(std::make_unique<StoreLeaderboardBackend>(scene, dir.Path()));
    // The returned optional holds an error only when the write could not be issued; what became of
    // the score shows in the reads below.
    EXPECT_FALSE(services.WriteLeaderboardEntry("Hard", 4350, {}, false));
    EXPECT_FALSE(services.WriteLeaderboardEntry("Hard", 1000, {}, false)) << "lower, ignored";
    EXPECT_FALSE(services.WriteLeaderboardEntry("Easy", -250, {}, false));

    const Page top = Read(services, "Hard", 70, LeaderboardStart::Top);
    ASSERT_FALSE(top.isError) << top.errorMessage;
    ASSERT_EQ(top.data.entries.size(), 1u);
    EXPECT_EQ(top.data.entries[0].rank, 1);
    EXPECT_EQ(top.data.entries[0].score, 4350);
    EXPECT_EQ(top.data.entries[0].userId, "captain");
    EXPECT_FALSE(top.data.hasNextPage);

    // A page of one entry centred on the viewer is the user's own entry; a board the user never
    // scored on gives an empty page.
    const Page mine = Read(services, "Easy", 1, LeaderboardStart::CenteredOnViewer);
    ASSERT_EQ(mine.data.entries.size(), 1u);
    EXPECT_EQ(mine.data.entries[0].score, -250);
    EXPECT_TRUE(
        Read(services, "Regular", 1, LeaderboardStart::CenteredOnViewer).data.entries.empty());
}

TEST_F(LocalPlatformServicesTest, PagesContinueFromTheCursorOfThePreviousPage) {
    {
        // Another user's entries, written straight into the same file.
        LocalPlatformServices others(scene, "x");
        auto backend = std::make_unique<StoreLeaderboardBackend>(scene, dir.Path());
        for (int i = 1; i <= 5; ++i)
            EXPECT_FALSE(backend->Write("Hard", "player" + std::to_string(i), 100 * i, false));
    }
    LocalPlatformServices services(scene, "captain");
    services.SetLeaderboardBackend(std::make_unique<StoreLeaderboardBackend>(scene, dir.Path()));
    // Scores are 100 to 500, so the first page holds player5, player4 and player3, and the next
    // starts at rank 4 with player2 (200) and ends with player1 (100).
    const Page first = Read(services, "Hard", 3, LeaderboardStart::Top);
    ASSERT_TRUE(first.data.hasNextPage);
    std::optional<Page> second;
    services.GetNextLeaderboardEntries(first.data, [&](const Page& p) { second = p; });
    const Page next = Await(scene, second);
    ASSERT_EQ(next.data.entries.size(), 2u);
    EXPECT_EQ(next.data.entries[0].rank, 4);
    EXPECT_EQ(next.data.entries[0].userId, "player2");
    EXPECT_FALSE(next.data.hasNextPage);
}

TEST_F(LocalPlatformServicesTest, AnUnreadableDatabaseAnswersEveryRequestWithAnError) {
    // fopen creates a file but no missing directories, so the path has to exist first.
    std::filesystem::create_directories(dir.Path());
    {
        std::FILE* garbage = std::fopen((dir.Path() / "leaderboards.sqlite").c_str(), "wb");
        std::fputs("this is not a database, it is a shopping list", garbage);
        std::fclose(garbage);
    }
    LocalPlatformServices services(scene, "captain");
    services.SetLeaderboardBackend(std::make_unique<StoreLeaderboardBackend>(scene, dir.Path()));
    const Page answer = Read(services, "Hard", 70, LeaderboardStart::Top);
    EXPECT_TRUE(answer.isError);
    EXPECT_NE(answer.errorMessage.find("not a database"), std::string::npos) << answer.errorMessage;
    EXPECT_TRUE(log.ContainsPrefix("LeaderboardStore::"));

    // No backend is set on this one, so the write itself returns the error at once.
    LocalPlatformServices none(scene, "captain");
    EXPECT_TRUE(none.WriteLeaderboardEntry("Hard", 1, {}, false).has_value())
        << "without a store the write cannot be issued";
}

}  // namespace
}  // namespace salvo
