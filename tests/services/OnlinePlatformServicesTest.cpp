// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/identity/Handshake.h"
#include "platform/net/protocol/MessageCodec.h"
#include "platform/services/OnlinePlatformServices.h"
#include "platform/services/store/SecretFile.h"
#include "server/LoopbackFixture.h"
#include "store/TempDir.h"
#include "support/SceneSteps.h"
#include "support/TestKeys.h"

namespace salvo {
namespace {

using namespace std::chrono_literals;
using Page = PlatformMessage<LeaderboardPage>;

// Generous, for a loaded machine; a test of a server that never answers waits the short one.
constexpr auto kRequestTimeout = 10s;
constexpr auto kUnansweredTimeout = 1500ms;
// Every wait of the tests ends by this bound, completion or not.
constexpr auto kWaitBound = 15s;

// A loopback ENet host that takes connections and then says nothing, or only the handshake.
class SilentServer {
public:
    // With `welcome` false a client can connect but never gets a challenge; with true it completes
    // the handshake and then waits in vain for its answers.
    explicit SilentServer(bool welcome) : welcome_(welcome) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        // Port 0 lets the system pick a free port, which Port() reads back from the host.
        address.port = 0;
        host_ = enet_host_create(&address, 4, net::kChannelCount, 0, 0);
        // Started only once the host exists, because Run uses it from its first line. Without a
        // host there is no thread, and Port() gives 0 for the test to check.
        if (host_ != nullptr) thread_ = std::thread([this] { Run(); });
    }
    ~SilentServer() {
        // The thread has to be joined before the host goes, since Run may be inside
        // enet_host_service. That call waits 5 ms at most, so the flag is soon seen.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (host_ != nullptr) enet_host_destroy(host_);
    }
    [[nodiscard]] std::uint16_t Port() const { return host_ == nullptr ? 0 : host_->address.port; }

private:
    void Send(ENetPeer* peer, const net::ServerMessage& message) {
        const net::Bytes bytes = net::EncodeServerMessage(message);
        // ENet takes over a packet that was queued successfully, so it is not destroyed here.
        enet_peer_send(peer, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    void Run() {
        const net::Bytes key(key_->Public().begin(), key_->Public().end());
        // A fixed nonce will do for a test, but the same bytes must go into the challenge and into
        // the signed transcript, or the signature would not match what the client was sent.
        const net::Bytes challenge(net::kNonceBytes, 9);
        ENetEvent event;
        while (!stop_) {
            if (enet_host_service(host_, &event, 5) <= 0) continue;
            if (welcome_ && event.type == ENET_EVENT_TYPE_CONNECT) {
                Send(event.peer, net::Challenge{challenge, key});
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // The hello, or a request: a welcome for the first, silence for the rest.
                auto hello =
                    net::DecodeClientMessage({event.packet->data, event.packet->dataLength});
                // A received packet belongs to the receiver; the decoded message is used after
                // this, the packet's bytes no more.
                enet_packet_destroy(event.packet);
                // The peer's data pointer is null until its welcome has been sent, so a second
                // hello on the same connection is met with silence too.
                if (welcome_ && event.peer->data == nullptr && hello &&
                    std::holds_alternative<net::Hello>(hello.Value())) {
                    // The signature covers both nonces and the server's key, which ties the
                    // welcome to this one connection. The final false is the same value the
                    // welcome message carries.
                    const auto signature = key_->Sign(identity::WelcomeTranscript(
                        challenge, key, std::get<net::Hello>(hello.Value()).clientNonce, false));
                    Send(event.peer,
                         net::Welcome{false, net::Bytes(signature.begin(), signature.end())});
                    event.peer->data = this;
                }
            }
        }
    }

    // A new key for each instance; these servers are told apart by port only.
    std::shared_ptr<const identity::SigningKey> key_ = identity::SigningKey::Generate();

    bool welcome_;
    ENetHost* host_ = nullptr;
    std::atomic<bool> stop_ = false;
    // Declared last, so that what the thread uses is initialised before it.
    std::thread thread_;
};

class OnlinePlatformServicesTest : public server::testing::LoopbackServerTest {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        // The server logs through spdlog directly; its lines are checked for secrets as well.
        serverLog_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(100000);
        // Added before the server starts, so its first lines are caught too. spdlog does not lock
        // the sink list, so it must not change while another thread logs.
        spdlog::default_logger()->sinks().push_back(serverLog_);
        StartServer(DataOptions());
    }

    void TearDown() override {
        // Stopped first, so that nothing logs while the sink is taken out and the last lines are
        // in the buffer when it is searched.
        StopServer();
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), serverLog_), sinks.end());
        // Each secret is looked for in its hexadecimal form, in the client's log, the server's log
        // and the error texts that Await has collected.
        for (const std::string& secret : secrets_) {
            for (const std::string& line : log.Lines())
                EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the log: " << line;
            for (const std::string& line : serverLog_->last_formatted())
                EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in the server log";
            for (const std::string& text : errorTexts_)
                EXPECT_EQ(text.find(secret), std::string::npos) << "a secret in an error text";
        }
        SetLogToStderr(true);
    }

    server::ServerOptions DataOptions() {
        server::ServerOptions options = TestOptions();
        // The directory belongs to the fixture, not to a server, so scores survive RestartServer.
        options.dataDir = data_.Path();
        // Every test player comes from loopback, some tests with a hundred of them.
        options.maxSessionsPerAddress = 256;
        options.maxHandshakesPerAddress = 256;
        return options;
    }

    // Starts a fresh server on the port of the previous one, over the same data.
    void RestartServer() {
        // Services keep the port they were built with, so the new server has to listen on the same
        // one for them to find it again.
        const std::uint16_t port = port_;
        StopServer();
        server::ServerOptions options = DataOptions();
        options.port = port;
        StartServer(options);
    }

    std::unique_ptr<OnlinePlatformServices> Services(
        const std::string& user, const std::string& secret, std::uint16_t port = 0,
        std::chrono::milliseconds requestTimeout = kRequestTimeout) {
        OnlineServicesSettings settings;
        if (!secret.empty()) {
            // What must never show: the private seed the key is made from.
            secrets_.push_back(identity::ToHex(identity::Sha256(identity::AsBytes(secret))));
            settings.credentials.userKey = salvo::testing::TestKey(secret);
        }
        settings.port = port != 0 ? port : port_;
        settings.userName = user;
        settings.requestTimeout = requestTimeout;
        return std::make_unique<OnlinePlatformServices>(scene, settings);
    }

    // Steps the scene like a running game until `done` holds or the bound passes.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
        // The condition is tested before the deadline and before any step, so one that already
        // holds returns true without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            scene.Step(kFrame);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    template <typename Message>
    Message Await(std::optional<Message>& slot) {
        EXPECT_TRUE(StepUntil([&] { return slot.has_value(); })) << "no completion arrived";
        // Kept for the search in TearDown. A default-built message after a timeout is not added,
        // as the slot is still empty then.
        if (slot && slot->isError) errorTexts_.push_back(slot->errorMessage);
        return slot.value_or(Message{});
    }

    // Waits until no request is pending, which says that each has ended, not that it succeeded. A
    // refused or timed-out write also counts as done.
    void Drain(const OnlinePlatformServices& services) {
        EXPECT_TRUE(StepUntil([&] { return services.PendingRequests() == 0; }))
            << "requests still pending";
    }

    Page Read(OnlinePlatformServices& services, const std::string& board, int limit,
              LeaderboardStart start) {
        std::optional<Page> answer;
        services.GetLeaderboardEntries(board, limit, LeaderboardFilter::None, start,
                                       [&](const Page& page) { answer = page; });
        return Await(answer);
    }

    Page ReadNext(OnlinePlatformServices& services, const LeaderboardPage& previous) {
        std::optional<Page> answer;
        services.GetNextLeaderboardEntries(previous, [&](const Page& page) { answer = page; });
        return Await(answer);
    }

    store::TempDir data_;
    store::TempDir config_;
    Scene scene;
    LogCapture log;
    std::vector<std::string> secrets_;
    std::vector<std::string> errorTexts_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> serverLog_;
};

TEST_F(OnlinePlatformServicesTest, WrittenScoresAreReadBackFromTheTopAndAroundTheUser) {
    auto ann = Services("ann", "ann-secret");
    auto bob = Services("bob", "bob-secret");

    std::optional<PlatformMessage<PlatformUser>> user;
    ann->GetLoggedInUser([&](const PlatformMessage<PlatformUser>& m) { user = m; });
    EXPECT_FALSE(user) << "completions wait for the event pump";
    EXPECT_EQ(Await(user).data.id, "ann");

    // Issued before any session exists: they wait for it.
    EXPECT_FALSE(ann->WriteLeaderboardEntry("Hard", 4350, {}, false));
    // The write is issued without error although the score will not be kept: the comparison with
    // 4350 shows only in the board read below.
    EXPECT_FALSE(ann->WriteLeaderboardEntry("Hard", 1050, {}, false)) << "lower, not kept";
    EXPECT_FALSE(ann->WriteLeaderboardEntry("Easy", -250, {}, false));
    EXPECT_FALSE(bob->WriteLeaderboardEntry("Hard", 450, {}, false));
    // Both services hang on the same scene, so stepping it for one moves the other along as well.
    Drain(*ann);
    Drain(*bob);

    const Page top = Read(*bob, "Hard", 70, LeaderboardStart::Top);
    ASSERT_FALSE(top.isError) << top.errorMessage;
    EXPECT_EQ(top.data.board, "Hard");
    ASSERT_EQ(top.data.entries.size(), 2u);
    EXPECT_EQ(top.data.entries[0].rank, 1);
    EXPECT_EQ(top.data.entries[0].score, 4350);
    EXPECT_EQ(top.data.entries[0].userId, "ann");
    EXPECT_EQ(top.data.entries[1].rank, 2);
    EXPECT_EQ(top.data.entries[1].userId, "bob");
    EXPECT_FALSE(top.data.hasNextPage);

    // The rank counts from the top of the whole board: bob is alone on this page and still has
    // rank 2.
    const Page bobsRank = Read(*bob, "Hard", 1, LeaderboardStart::CenteredOnViewer);
    ASSERT_EQ(bobsRank.data.entries.size(), 1u);
    EXPECT_EQ(bobsRank.data.entries[0].rank, 2);
    EXPECT_EQ(bobsRank.data.entries[0].score, 450);

    const Page easy = Read(*ann, "Easy", 1, LeaderboardStart::CenteredOnViewer);
    ASSERT_EQ(easy.data.entries.size(), 1u);
    EXPECT_EQ(easy.data.entries[0].score, -250) << "negative scores travel as 64-bit values";

    const Page none = Read(*ann, "Regular", 1, LeaderboardStart::CenteredOnViewer);
    EXPECT_FALSE(none.isError) << none.errorMessage;
    EXPECT_TRUE(none.data.entries.empty());

    const Page empty = Read(*ann, "", 1, LeaderboardStart::CenteredOnViewer);
    EXPECT_TRUE(empty.isError) << "an empty board name is the service's error";
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(empty.errorMessage.rfind("OnlinePlatformServices::GetLeaderboardEntries: ", 0), 0u)
        << empty.errorMessage;
}

TEST_F(OnlinePlatformServicesTest, PagesFollowTheServersCursorToTheLastEntry) {
    // The page sizes expected below hold only while 75 players fill two protocol pages and part or
    // all of a third; check this number when the protocol's page size changes.
    constexpr int kPlayers = 75;
    std::vector<std::unique_ptr<OnlinePlatformServices>> players;
    for (int i = 1; i <= kPlayers; ++i) {
        const std::string name = "player" + std::to_string(i);
        players.push_back(Services(name, name + "-secret"));
        // Scores rise with the number: player1 has 150 and player75 has 11250, so the ranking is
        // the reverse of the order of creation.
        EXPECT_FALSE(players.back()->WriteLeaderboardEntry("Hard", 150 * i, {}, false));
    }
    // All writes must have ended before the first read, or the board could still grow between two
    // pages.
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& player : players)
            if (player->PendingRequests() != 0) return false;
        return true;
    }));
    // A refused write also stops being pending, so only the missing log line shows that none was
    // refused.
    EXPECT_FALSE(log.ContainsPrefix("OnlinePlatformServices::")) << "every write was taken";

    auto reader = Services("reader", "reader-secret");
    std::vector<LeaderboardEntry> load;
    std::vector<std::size_t> pageSizes;
    Page page = Read(*reader, "Hard", 70, LeaderboardStart::Top);
    // The bound of ten pages ends the test if a cursor keeps leading to yet another page.
    for (int pages = 0; pages < 10; ++pages) {
        ASSERT_FALSE(page.isError) << page.errorMessage;
        load.insert(load.end(), page.data.entries.begin(), page.data.entries.end());
        pageSizes.push_back(page.data.entries.size());
        if (!page.data.hasNextPage) break;
        EXPECT_FALSE(page.data.next.token.empty());
        page = ReadNext(*reader, page.data);
    }
    // The protocol's page is smaller than the game's 70: the load takes more pages.
    const auto protocolPage = net::kMaxLeaderboardEntries;
    EXPECT_EQ(pageSizes,
              (std::vector<std::size_t>{protocolPage, protocolPage, kPlayers - 2 * protocolPage}));
    ASSERT_EQ(load.size(), static_cast<std::size_t>(kPlayers));
    for (int position = 1; position <= kPlayers; ++position) {
        const LeaderboardEntry& entry = load[position - 1];
        EXPECT_EQ(entry.rank, position);
        // Position 1 is player75 with 150 * 75 = 11250; position 71 is player5 with 150 * 5 = 750.
        EXPECT_EQ(entry.score, 150 * (kPlayers + 1 - position));
        EXPECT_EQ(entry.userId, "player" + std::to_string(kPlayers + 1 - position));
    }
    EXPECT_EQ(load[70].userId, "player5") << "the 71st of the load";

    // Index 39 is player40; the 35 players from 41 to 75 are ahead, which makes rank 36.
    const Page own = Read(*players[39], "Hard", 1, LeaderboardStart::CenteredOnViewer);
    ASSERT_EQ(own.data.entries.size(), 1u);
    EXPECT_EQ(own.data.entries[0].rank, 36);
    EXPECT_EQ(own.data.entries[0].userId, "player40");

    // `page` is still the last page, because the loop breaks before it would fetch another.
    const Page last = ReadNext(*reader, page.data);
    EXPECT_TRUE(last.isError) << "the last page has no next page";
    LeaderboardPage forged = page.data;
    // The flag is set so that the page claims a successor; what must fail is then the token.
    forged.hasNextPage = true;
    forged.next.token = "not a cursor";
    EXPECT_TRUE(ReadNext(*reader, forged).isError);
}

TEST_F(OnlinePlatformServicesTest, AnotherSecretUnderTheSameNameIsRefusedAndTheBestScoreStays) {
    auto ann = Services("ann", "ann-secret");
    EXPECT_FALSE(ann->WriteLeaderboardEntry("Hard", 4200, {}, false));
    Drain(*ann);

    auto impostor = Services("ann", "guessed-secret");
    // 999999 would beat 4200, so a write that slipped through would show in the read below.
    EXPECT_FALSE(impostor->WriteLeaderboardEntry("Hard", 999999, {}, true))
        << "the request can be issued; the server refuses it";
    Drain(*impostor);
    // Exactly one line: the first write must have left none, and the refusal is logged once.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("OnlinePlatformServices::WriteLeaderboardEntry: salvo-server "
                                   "refused: ",
                                   0),
              0u)
        << log.Lines()[0];

    // The refused key can still read the board, since reading from the top needs no claim to the
    // name.
    const Page top = Read(*impostor, "Hard", 10, LeaderboardStart::Top);
    ASSERT_EQ(top.data.entries.size(), 1u);
    EXPECT_EQ(top.data.entries[0].score, 4200);
    EXPECT_EQ(top.data.entries[0].userId, "ann");
}

TEST_F(OnlinePlatformServicesTest, WithoutAnIdentityTheBoardsCanBeReadButNotWritten) {
    auto anonymous = Services("ann", "");
    auto ann = Services("ann", "ann-secret");
    // Each of these is turned down before anything is sent, so the error comes back from the call
    // itself and the log is not needed. The last name is one byte over the limit, the shortest
    // that is too long.
    const struct {
        OnlinePlatformServices* services;
        std::string board;
        const char* why;
    } refused[] = {
        {anonymous.get(), "Hard", "no key"},
        {ann.get(), "", "empty board name"},
        {ann.get(), std::string(net::kMaxBoardNameBytes + 1, 'x'), "board name too long"},
    };
    for (const auto& write : refused) {
        const auto error = write.services->WriteLeaderboardEntry(write.board, 1, {}, false);
        ASSERT_TRUE(error.has_value()) << write.why;
        EXPECT_EQ(error->rfind("OnlinePlatformServices::WriteLeaderboardEntry: ", 0), 0u) << *error;
        EXPECT_EQ(write.services->PendingRequests(), 0u) << write.why << ": nothing was sent";
    }
    // The result is dereferenced unchecked; the loop above has already asserted that this same
    // call returns an error.
    EXPECT_NE(anonymous->WriteLeaderboardEntry("Hard", 1, {}, false)->find("no key"),
              std::string::npos);

    const Page top = Read(*anonymous, "Hard", 10, LeaderboardStart::Top);
    EXPECT_FALSE(top.isError) << top.errorMessage;
    const Page own = Read(*anonymous, "Hard", 1, LeaderboardStart::CenteredOnViewer);
    EXPECT_TRUE(own.isError) << "the own rank needs the identity";
}

TEST_F(OnlinePlatformServicesTest, ARequestWaitsForAServerThatComesUpInTime) {
    // Taken before the server stops, for the services that must look for a server where none is
    // listening yet.
    const std::uint16_t port = port_;
    StopServer();
    auto ann = Services("ann", "ann-secret", port);
    std::optional<Page> answer;
    ann->GetLeaderboardEntries("Hard", 10, LeaderboardFilter::None, LeaderboardStart::Top,
                               [&](const Page& page) { answer = page; });
    // These frames run without sleeping, so they take little of the 1500 ms in which the server
    // has to come back.
    for (int frame = 0; frame < 20; ++frame) scene.Step(kFrame);
    EXPECT_FALSE(answer) << "not failed at once";
    // This stops the server a second time, so StopServer has to accept one that is already
    // stopped.
    RestartServer();
    ASSERT_EQ(port_, port);
    const Page page = Await(answer);
    EXPECT_FALSE(page.isError) << page.errorMessage;
}

TEST_F(OnlinePlatformServicesTest, AServerThatNeverAnswersEndsEachRequestInAnError) {
    const std::uint16_t deadPort = port_;
    StopServer();
    SilentServer speechless(false);
    SilentServer welcomeOnly(true);
    ASSERT_NE(speechless.Port(), 0);
    ASSERT_NE(welcomeOnly.Port(), 0);
    const struct {
        std::uint16_t port;
        const char* expected;
    } cases[] = {
        {deadPort, "could not reach salvo-server at 127.0.0.1:"},
        {speechless.Port(), "could not reach salvo-server at 127.0.0.1:"},
        {welcomeOnly.Port(), "no answer from salvo-server at 127.0.0.1:"},
    };
    for (const auto& unanswered : cases) {
        auto services = Services("ann", "ann-secret", unanswered.port, kUnansweredTimeout);
        services->InitializeAsync(std::nullopt);
        const Page page = Read(*services, "Hard", 10, LeaderboardStart::Top);
        EXPECT_TRUE(page.isError) << unanswered.expected;
        EXPECT_NE(page.errorMessage.find(unanswered.expected), std::string::npos)
            << page.errorMessage;
        EXPECT_NE(page.errorMessage.find("within 1500 ms"), std::string::npos) << page.errorMessage;

        log.Clear();
        EXPECT_FALSE(services->WriteLeaderboardEntry("Hard", 10, {}, false));
        Drain(*services);
        EXPECT_TRUE(log.ContainsPrefix("OnlinePlatformServices::WriteLeaderboardEntry: "))
            << "a write that never got through leaves a line";
    }
}

TEST_F(OnlinePlatformServicesTest, ALostSessionFailsWhatWasInFlightAndTheNextRequestReconnects) {
    auto ann = Services("ann", "ann-secret");
    // This read sets up the session that is lost next; without it the request below would fail as
    // one that never reached a server.
    ASSERT_FALSE(Read(*ann, "Hard", 10, LeaderboardStart::Top).isError);

    StopServer();
    std::optional<Page> lost;
    // The scene is not stepped between the stop and this request, so the loss is met with the
    // request already issued.
    ann->GetLeaderboardEntries("Hard", 10, LeaderboardFilter::None, LeaderboardStart::Top,
                               [&](const Page& page) { lost = page; });
    const Page failed = Await(lost);
    EXPECT_TRUE(failed.isError);
    EXPECT_NE(failed.errorMessage.find("was lost"), std::string::npos) << failed.errorMessage;

    RestartServer();
    // The same services object is used again, with no call to reconnect. The write is not drained
    // either: finding 3150 in the read shows that it was dealt with first.
    EXPECT_FALSE(ann->WriteLeaderboardEntry("Hard", 3150, {}, false));
    const Page after = Read(*ann, "Hard", 10, LeaderboardStart::Top);
    ASSERT_FALSE(after.isError) << after.errorMessage;
    ASSERT_EQ(after.data.entries.size(), 1u);
    EXPECT_EQ(after.data.entries[0].score, 3150);
}

TEST_F(OnlinePlatformServicesTest, DestroyedServicesLeaveTheSceneRunning) {
    auto ann = Services("ann", "ann-secret");
    bool called = false;
    ann->GetLeaderboardEntries("Hard", 10, LeaderboardFilter::None, LeaderboardStart::Top,
                               [&](const Page&) { called = true; });
    // No frame has run since the request, so it is still open when its services go. The steps that
    // follow would reach into freed services if the scene still held a hook to them.
    ann.reset();
    for (int frame = 0; frame < 30; ++frame) scene.Step(kFrame);
    EXPECT_FALSE(called) << "nothing is delivered for services that are gone";
}

}  // namespace
}  // namespace salvo
