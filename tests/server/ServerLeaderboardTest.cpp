// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "LeaderboardDesk.h"
#include "LoopbackFixture.h"
#include "support/TestKeys.h"

namespace salvo::server::testing {
namespace {

// Sends leaderboard requests from real clients to a loopback server and checks the answers, the
// refusals and the counters. The fixture gives the server a data directory of its own for each
// test and deletes it afterwards. Player connects a client under a name and a key, and Ask sends
// one request and waits for one answer, so most tests run strictly request by request. The last
// test needs no server and checks only how cursors are turned into text and back.
class ServerLeaderboardTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        // The random suffix keeps runs apart, so a test does not find scores another run left
        // behind.
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("salvo-server-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dataDir_);
        ServerOptions options = TestOptions();
        options.dataDir = dataDir_;
        StartServer(options);
    }
    void TearDown() override {
        // The server stops first, so it is no longer working in the directory when that is
        // deleted.
        StopServer();
        std::filesystem::remove_all(dataDir_);
    }

    // A client whose hello carries the identity, connected.
    std::unique_ptr<TestClient> Player(const std::string& user, const std::string& secret) {
        auto client = std::make_unique<TestClient>(user);
        net::ConnectSettings settings = client->Settings(port_);
        settings.userName = user;
        settings.credentials.userKey = salvo::testing::TestKey(secret);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
        // the caller still gets the client, unconnected.
        EXPECT_TRUE(client->Connect(settings));
        return client;
    }

    static std::optional<net::LeaderboardAnswer> Ask(TestClient& client,
                                                     const net::ClientMessage& request) {
        client.Send(request);
        // Takes the next answer without comparing request ids, so an earlier answer must not be
        // left unread, or it would be taken for this one.
        return client.Next<net::LeaderboardAnswer>();
    }

    std::filesystem::path dataDir_;
};

TEST_F(ServerLeaderboardTest, WritesNeedTheSecretTheNameWasBoundTo) {
    // Ann writes first, so the name is already tied to her key when the second "ann" turns up with
    // another.
    auto ann = Player("ann", "ann-secret");
    auto written = Ask(*ann, net::LeaderboardWrite{1, "Hard", 4200, false});
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->error) << written->errorText;
    EXPECT_EQ(written->requestId, 1u);

    // Somebody else claiming the name cannot write under it.
    auto impostor = Player("ann", "guessed");
    auto refused = Ask(*impostor, net::LeaderboardWrite{2, "Hard", 999999, true});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->error);

    // Nor can a session without any identity.
    TestClient anonymous("guest");
    ASSERT_TRUE(anonymous.Connect(port_));
    auto anonymousWrite = Ask(anonymous, net::LeaderboardWrite{3, "Hard", 5, false});
    ASSERT_TRUE(anonymousWrite);
    EXPECT_TRUE(anonymousWrite->error);

    // Reading needs no secret, and shows only the genuine write.
    auto top = Ask(anonymous, net::LeaderboardRead{4, "Hard", net::LeaderboardStart::Top, 10});
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->error) << top->errorText;
    EXPECT_EQ(top->entries, (std::vector<net::LeaderboardEntry>{{1, 4200, "ann"}}));
}

TEST_F(ServerLeaderboardTest, ReadsPageThroughTheBoardAndCentreOnTheUser) {
    // Scores fall in the order written, so ann, bob and carl end up at ranks 1, 2 and 3.
    const std::pair<const char*, std::int64_t> scores[] = {
        {"ann", 300}, {"bob", 200}, {"carl", 100}};
    for (const auto& [user, score] : scores) {
        // The client lives for one round only. Carl therefore connects a second time below, and
        // has to bring the same secret to be the same user.
        auto player = Player(user, std::string(user) + "-secret");
        auto written = Ask(*player, net::LeaderboardWrite{1, "Easy", score, false});
        ASSERT_TRUE(written);
        ASSERT_FALSE(written->error) << written->errorText;
    }
    auto carl = Player("carl", "carl-secret");
    // Two entries a page over three scores: ranks 1 and 2 come now, and the cursor carries on at
    // rank 3.
    auto first = Ask(*carl, net::LeaderboardRead{5, "Easy", net::LeaderboardStart::Top, 2});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entries,
              (std::vector<net::LeaderboardEntry>{{1, 300, "ann"}, {2, 200, "bob"}}));
    ASSERT_TRUE(first->hasNextPage);

    auto next = Ask(*carl, net::LeaderboardReadNext{6, first->cursor});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->requestId, 6u);
    EXPECT_EQ(next->entries, (std::vector<net::LeaderboardEntry>{{3, 100, "carl"}}));
    EXPECT_FALSE(next->hasNextPage);

    // With room for a single entry, centring leaves just the user's own row, rank 3, where a read
    // from the top would give ann.
    auto own =
        Ask(*carl, net::LeaderboardRead{7, "Easy", net::LeaderboardStart::CenteredOnUser, 1});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->entries, (std::vector<net::LeaderboardEntry>{{3, 100, "carl"}}));

    auto forged = Ask(*carl, net::LeaderboardReadNext{8, "not a cursor"});
    ASSERT_TRUE(forged);
    EXPECT_TRUE(forged->error);
    EXPECT_TRUE(carl->net.IsConnected());

    // Three writes came from the loop. The four reads are the top page, the next page, the centred
    // one and the forged cursor, so a read answered with an error counts as well.
    const std::string metrics = server_->Metrics().Exposition();
    EXPECT_EQ(MetricSample(metrics, "salvo_leaderboard_writes_total{worker=\"0\"}"), 3);
    EXPECT_EQ(MetricSample(metrics, "salvo_leaderboard_reads_total{worker=\"0\"}"), 4);
}

TEST_F(ServerLeaderboardTest, WritesAGameCannotReachAreRefusedWithTheirCause) {
    auto ann = Player("ann", "ann-secret");
    const struct {
        const char* board;
        std::int64_t score;
        const char* cause;  // empty when the write is taken
    } writes[] = {
        {"Hard", INT64_MAX, "outside what a won Hard game can reach"},
        {"Hard", INT64_MIN, "outside what a won Hard game can reach"},
        {"Easy", -5, "not one a Easy game can reach"},
        {"zz", 100, "no leaderboard named 'zz'"},
        {"Easy", 20400, "outside"},
        {"Hard", 61200, "outside"},
        {"Regular", 101, "a multiple of 100"},
        {"Easy", 20350, ""},
        {"Easy", -3050, ""},
        {"Hard", 61050, ""},
    };
    std::uint32_t id = 1;
    for (const auto& write : writes) {
        SCOPED_TRACE(std::string(write.board) + " " + std::to_string(write.score));
        auto answer = Ask(*ann, net::LeaderboardWrite{id++, write.board, write.score, true});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->error, *write.cause != '\0');
        // Looks for a part of the text, so a row may name just the words that tell its cause from
        // the others.
        EXPECT_NE(answer->errorText.find(write.cause), std::string::npos) << answer->errorText;
    }
    EXPECT_TRUE(ann->net.IsConnected()) << "a refused write is no reason to disconnect";
}

TEST_F(ServerLeaderboardTest, AReaderPagingFastIsAnsweredNeverDisconnected) {
    auto reader = Player("reader", "reader-secret");
    // Far past the 40 messages a second that other messages may use.
    constexpr int kReads = 150;
    // The requests all go out before the first answer is read, so they reach the server as one
    // burst.
    for (std::uint32_t i = 1; i <= kReads; ++i)
        reader->Send(net::LeaderboardRead{i, "Hard", net::LeaderboardStart::Top, 32});
    // Counting stops at the first wait that brings nothing, so a failure shows how many answers
    // did arrive.
    int answered = 0;
    while (answered < kReads && reader->Next<net::LeaderboardAnswer>()) ++answered;
    EXPECT_EQ(answered, kReads);
    // And one answer each, no more.
    reader->Settle();
    EXPECT_FALSE(reader->HasSeen<net::LeaderboardAnswer>());
    EXPECT_TRUE(reader->net.IsConnected());
    EXPECT_FALSE(reader->HasSeen<net::DisconnectedEvent>());
}

TEST(LeaderboardDeskTest, CursorsReadBackOnlyWhenTheyAreTheServersOwn) {
    // The colons in the board name check that reading back does not take them for separators
    // between fields.
    const store::PageCursor cursor{"Board:with:colons", -15, 42, 10};
    auto read = LeaderboardDesk::DecodeCursor(LeaderboardDesk::EncodeCursor(cursor));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, cursor);
    // Among these are missing fields, a stray space, page sizes of 0 and 9999, and a number too
    // big for 64 bits.
    for (const char* bad : {"", "1:2:3", "1:2:3:", "x:2:3:Hard", "1:2:0:Hard", "1:2:9999:Hard",
                            "1 :2:3:Hard", "99999999999999999999:2:3:Hard"}) {
        EXPECT_FALSE(LeaderboardDesk::DecodeCursor(bad)) << bad;
    }
}

}  // namespace
}  // namespace salvo::server::testing
