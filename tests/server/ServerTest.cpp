// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "LoopbackFixture.h"
#include "RawPeer.h"
#include "platform/net/protocol/MessageCodec.h"

namespace salvo::server::testing {
namespace {

// Plays whole sessions against a server on the loopback interface and checks what each client is
// told about rooms, objects and disconnects. A test sends a message and waits for the matching
// event with Next; to show that something was not sent, it lets the client settle and then asks
// HasSeen. ServerTest starts the server with the fixture's options, while the ServerLimitsTest
// cases start their own, often with short deadlines or low rates. RawPeer stands in where a test
// needs a peer that skips the hello or sends what the normal client refuses to.
class ServerTest : public LoopbackServerTest {
protected:
    void SetUp() override { StartServer(); }
};

TEST_F(ServerTest, DifferentGameVersionsNeverSeeEachOther) {
    // The second argument is the game version, the one thing that keeps these two clients apart.
    TestClient first("ann", "1");
    TestClient second("bob", "2");
    ASSERT_TRUE(first.Connect(port_));
    ASSERT_TRUE(second.Connect(port_));
    ASSERT_TRUE(first.Create("harbour"));

    second.Send(net::JoinLobby{});
    auto list = second.Next<net::RoomList>();
    ASSERT_TRUE(list);
    // Ann's room exists by now, so an empty list shows that it is hidden from the other version.
    EXPECT_TRUE(list->rooms.empty());

    second.Send(net::JoinRoom{"harbour"});
    auto failed = second.Next<net::JoinRoomFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, static_cast<std::int32_t>(net::RoomError::NotFound));

    // The same name is free in another version's namespace.
    auto own = second.Create("harbour");
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->created);
    // A single member means bob got a room of his own and was not put in with ann.
    EXPECT_EQ(own->members.size(), 1u);
}

TEST_F(ServerTest, LobbyReceivesEveryChangeOfTheListedRooms) {
    TestClient watcher("watcher");
    TestClient host("ann");
    TestClient guest("bob");
    TestClient hidden("carl");
    ASSERT_TRUE(watcher.Connect(port_));
    ASSERT_TRUE(host.Connect(port_));
    ASSERT_TRUE(guest.Connect(port_));
    ASSERT_TRUE(hidden.Connect(port_));
    watcher.Send(net::JoinLobby{});
    ASSERT_TRUE(watcher.Next<net::LobbyJoined>());
    // Joining the lobby brings the current list at once, even when it is empty. This one has to be
    // taken here, or the next wait would return it instead of the change.
    auto initial = watcher.Next<net::RoomList>();
    ASSERT_TRUE(initial);
    EXPECT_TRUE(initial->rooms.empty());

    ASSERT_TRUE(host.Create("ann"));
    auto created = watcher.Next<net::RoomList>();
    ASSERT_TRUE(created);
    // The first number is the players present: it goes from 1 to 2 when bob joins and back to 1
    // when he leaves, while the maximum stays 2.
    EXPECT_EQ(created->rooms, (std::vector<net::RoomInfo>{{"ann", 1, 2, true}}));

    // A hidden room changes nothing in the list; the next list is the guest joining.
    ASSERT_TRUE(hidden.Create("1234", 2, false));
    ASSERT_TRUE(guest.Join("ann"));
    // A list sent for the hidden room would be the next one in line and would fail the comparison
    // below.
    auto joined = watcher.Next<net::RoomList>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->rooms, (std::vector<net::RoomInfo>{{"ann", 2, 2, true}}));

    guest.Send(net::LeaveRoom{});
    auto left = watcher.Next<net::RoomList>();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->rooms, (std::vector<net::RoomInfo>{{"ann", 1, 2, true}}));

    // Ann is the last one in the room, so her going takes the room off the list.
    host.net.Disconnect();
    auto emptied = watcher.Next<net::RoomList>();
    ASSERT_TRUE(emptied);
    EXPECT_TRUE(emptied->rooms.empty());
}

// One request that must fail. `create` says which of the two failure messages to wait for and has
// to agree with the kind of `request`.
struct RoomFailureCase {
    const char* name;
    net::ClientMessage request;
    bool create;
    net::RoomError code;
};

TEST_F(ServerTest, RoomRequestsFailWithACode) {
    TestClient owner("ann");
    TestClient second("bob");
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_TRUE(second.Connect(port_));
    ASSERT_TRUE(owner.Create("taken"));
    TestClient closer("carl");
    ASSERT_TRUE(closer.Connect(port_));
    // The last argument creates the room closed: it exists and has a free place, so a join can
    // fail only for being closed.
    ASSERT_TRUE(closer.Create("closed", 2, true, false));
    TestClient filler("dora");
    ASSERT_TRUE(filler.Connect(port_));
    // Room for one player, and the creator takes that place, so the room is full from the start.
    ASSERT_TRUE(filler.Create("full", 1));

    // One client sends these in turn, so each failure must leave it outside any room, or the next
    // case would start from a different state.
    const RoomFailureCase cases[] = {
        {"name taken", net::CreateRoom{"taken", true, true, 2}, true, net::RoomError::NameTaken},
        {"no players", net::CreateRoom{"empty", true, true, 0}, true,
         net::RoomError::InvalidOptions},
        {"empty name", net::CreateRoom{"", true, true, 2}, true, net::RoomError::InvalidOptions},
        {"missing", net::JoinRoom{"nowhere"}, false, net::RoomError::NotFound},
        {"full", net::JoinRoom{"full"}, false, net::RoomError::Full},
        {"closed", net::JoinRoom{"closed"}, false, net::RoomError::Closed},
    };
    for (const RoomFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        second.Send(c.request);
        std::optional<std::int32_t> code;
        if (c.create) {
            auto failed = second.Next<net::CreateRoomFailed>();
            ASSERT_TRUE(failed);
            EXPECT_FALSE(failed->message.empty());
            code = failed->code;
        } else {
            auto failed = second.Next<net::JoinRoomFailed>();
            ASSERT_TRUE(failed);
            EXPECT_FALSE(failed->message.empty());
            code = failed->code;
        }
        EXPECT_EQ(*code, static_cast<std::int32_t>(c.code));
        EXPECT_FALSE(second.net.InRoom());
    }
    // Covers the whole run: no refused request may have let the client in, not even for a moment.
    EXPECT_FALSE(second.HasSeen<net::RoomJoined>());
}

TEST_F(ServerTest, OldestMemberIsMasterClientAndTheRolePassesOn) {
    TestClient first("ann");
    TestClient second("bob");
    TestClient third("carl");
    ASSERT_TRUE(first.Connect(port_));
    ASSERT_TRUE(second.Connect(port_));
    ASSERT_TRUE(third.Connect(port_));
    ASSERT_TRUE(first.Create("fleet", 3));
    auto joined = second.Join("fleet");
    ASSERT_TRUE(joined);
    // Actor numbers follow the order of joining, from 1, and the member list sent to a newcomer
    // already includes the newcomer.
    EXPECT_EQ(joined->masterActor, 1);
    EXPECT_EQ(joined->localActor, 2);
    EXPECT_EQ(joined->members, (std::vector<net::Member>{{1, "ann"}, {2, "bob"}}));
    ASSERT_TRUE(third.Join("fleet"));
    // Carl has joined as well by now, but events are taken in order of arrival, so this one is
    // bob's.
    auto entered = first.Next<net::PlayerEntered>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->player, (net::Member{2, "bob"}));
    EXPECT_TRUE(first.net.IsMasterClient());
    EXPECT_FALSE(second.net.IsMasterClient());

    first.net.Disconnect();
    // The client gets an event for its own disconnect too, and the cause tells it from being
    // thrown out.
    auto gone = first.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->cause, net::DisconnectCause::ClientRequest);
    for (TestClient* member : {&second, &third}) {
        auto left = member->Next<net::PlayerLeft>();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->player, (net::Member{1, "ann"}));
        auto master = member->Next<net::MasterClientChanged>();
        ASSERT_TRUE(master);
        // Bob, actor 2, is now the oldest member. Both who stay are told, including the one who
        // does not get the role.
        EXPECT_EQ(master->masterActor, 2);
    }
    EXPECT_TRUE(second.net.IsMasterClient());
    EXPECT_FALSE(third.net.IsMasterClient());

    // The newest member leaving hands nothing on.
    third.Send(net::LeaveRoom{});
    ASSERT_TRUE(third.Next<net::RoomLeft>());
    ASSERT_TRUE(second.Next<net::PlayerLeft>());
    second.Settle();
    // Bob took his earlier change of master above, so HasSeen would find only a new one.
    EXPECT_FALSE(second.HasSeen<net::MasterClientChanged>());
}

// Makes a cube that `owner` may legally create. Call it once the client is in a room, since the id
// and the owner both depend on its actor number there. Each call uses up an object id.
net::Instantiate CubeOf(TestClient& owner) {
    net::Instantiate cube;
    cube.objectId = owner.net.AllocateObjectId();
    cube.owner = owner.net.LocalActor();
    cube.templateName = "MultiplayerCube";
    return cube;
}

TEST_F(ServerTest, OnlyTheOwnersStateIsRelayed) {
    TestClient owner("ann");
    TestClient peer("bob");
    TestClient late("carl");
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_TRUE(peer.Connect(port_));
    ASSERT_TRUE(late.Connect(port_));
    ASSERT_TRUE(owner.Create("duel", 3));
    // Carl is connected but stays out of the room for now, so he sees the object only through what
    // the server stored.
    ASSERT_TRUE(peer.Join("duel"));

    const net::Instantiate cube = CubeOf(owner);
    owner.Send(cube);
    auto created = peer.Next<net::Instantiate>();
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, cube);

    net::ObjectState tick;
    tick.objectId = cube.objectId;
    // Flags, text and whole numbers, one of them negative, are mixed so that the comparison after
    // the relay covers several kinds of value.
    tick.values = {true, std::string("T11T12"), 3, 7, -2000000, false, false};
    tick.transform = net::Transform{{3.0f, 7.0f, 0.0f}, {}};
    owner.Send(tick);
    auto relayed = peer.Next<net::ObjectState>();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(*relayed, tick);

    // A late joiner finds the object where its owner last put it.
    auto joined = late.Join("duel");
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->objects.size(), 1u);
    EXPECT_EQ(joined->objects[0].owner, 1);
    // The cube was created without this position; it came with the later state. The server must
    // therefore keep an object's last transform and not just pass it on.
    EXPECT_EQ(joined->objects[0].transform, *tick.transform);

    // State for somebody else's object is a violation and reaches nobody.
    net::ObjectState forged = tick;
    // Different values make the forged state easy to tell from the genuine one, should it get
    // through.
    forged.values = {false};
    peer.Send(forged);
    auto kicked = peer.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->cause, net::DisconnectCause::ProtocolViolation);
    // Once ann hears that bob left, the server has dealt with the forged message, so looking for
    // it afterwards means something.
    ASSERT_TRUE(owner.Next<net::PlayerLeft>());
    owner.Settle();
    late.Settle();
    EXPECT_FALSE(owner.HasSeen<net::ObjectState>());
    EXPECT_FALSE(late.HasSeen<net::ObjectState>());
}

TEST_F(ServerTest, InstantiatingOutsideTheOwnRangeIsAViolation) {
    TestClient owner("ann");
    TestClient peer("bob");
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_TRUE(peer.Connect(port_));
    ASSERT_TRUE(owner.Create("duel"));
    ASSERT_TRUE(peer.Join("duel"));
    net::Instantiate stolen = CubeOf(peer);
    // Ann created the room and is actor 1, so her ids start at 1 * kObjectIdsPerActor. The message
    // still names bob as owner, which leaves the id as the only thing wrong with it.
    stolen.objectId = 1 * net::kObjectIdsPerActor + 5;  // in the owner's range
    peer.Send(stolen);
    auto kicked = peer.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->cause, net::DisconnectCause::ProtocolViolation);
    owner.Settle();
    EXPECT_FALSE(owner.HasSeen<net::Instantiate>());
}

TEST_F(ServerTest, LeavingPlayersObjectsAreRemovedForTheOthers) {
    TestClient stay("ann");
    TestClient leave("bob");
    ASSERT_TRUE(stay.Connect(port_));
    ASSERT_TRUE(leave.Connect(port_));
    ASSERT_TRUE(stay.Create("duel"));
    ASSERT_TRUE(leave.Join("duel"));
    const net::Instantiate kept = CubeOf(stay);
    stay.Send(kept);
    const net::Instantiate cube = CubeOf(leave);
    leave.Send(cube);
    // Each side waits for the other's cube, so the server knows both objects before bob leaves.
    ASSERT_TRUE(stay.Next<net::Instantiate>());
    ASSERT_TRUE(leave.Next<net::Instantiate>());

    leave.Send(net::LeaveRoom{});
    ASSERT_TRUE(leave.Next<net::RoomLeft>());
    EXPECT_FALSE(leave.net.InRoom());
    auto destroyed = stay.Next<net::DestroyObject>();
    ASSERT_TRUE(destroyed);
    // Ann is told which object to remove, and it must be bob's cube and not her own.
    EXPECT_EQ(destroyed->objectId, cube.objectId);
    auto left = stay.Next<net::PlayerLeft>();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->player.nickname, "bob");

    // Rejoining shows only the objects that are still there.
    auto rejoined = leave.Join("duel");
    ASSERT_TRUE(rejoined);
    // Ann's cube is the one left. Two objects here would mean that the server still kept bob's
    // after he went.
    ASSERT_EQ(rejoined->objects.size(), 1u);
    EXPECT_EQ(rejoined->objects[0].objectId, kept.objectId);
}

TEST_F(ServerTest, ServerShutdownReachesEveryClientAsItsCause) {
    TestClient first("ann");
    TestClient second("bob");
    ASSERT_TRUE(first.Connect(port_));
    ASSERT_TRUE(second.Connect(port_));
    ASSERT_TRUE(first.Create("duel"));
    // One client is in a room and the other is not, so the goodbye has to reach sessions in either
    // state.
    StopServer();
    for (TestClient* client : {&first, &second}) {
        auto gone = client->Next<net::DisconnectedEvent>();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->cause, net::DisconnectCause::ServerShutdown);
        EXPECT_FALSE(client->net.IsConnected());
        EXPECT_FALSE(client->net.InRoom());
    }
}

struct BadPacketCase {
    const char* name;
    net::Bytes bytes;
};

// Returns a copy with one byte replaced. `fromEnd` counts from 1, the last byte, and must lie
// between 1 and the size; the caller's bytes stay as they were.
net::Bytes Corrupted(net::Bytes bytes, std::size_t fromEnd, std::uint8_t value) {
    bytes[bytes.size() - fromEnd] = value;
    return bytes;
}

TEST_F(ServerTest, ProtocolViolationDisconnectsAndAppliesNothing) {
    // Several bad packets are this valid request with one thing spoiled. If the server acted on
    // one in spite of the damage, a room named "half" would appear.
    const net::Bytes create = net::EncodeClientMessage(net::CreateRoom{"half", true, true, 2});
    net::Bytes unknownTag = create;
    // The message tag is the second byte; the rest of the request is left intact.
    unknownTag[1] = 0x7f;
    const BadPacketCase cases[] = {
        {"garbage", {0xc1, 0x00, 0xff}},
        {"truncated", net::Bytes(create.begin(), create.end() - 1)},
        // The last field, max players, turned into nil.
        {"wrong type", Corrupted(create, 1, 0xc0)},
        {"trailing bytes",
         [&] {
             net::Bytes b = create;
             b.push_back(0x00);
             return b;
         }()},
        {"unknown tag", unknownTag},
        {"second hello",
         net::EncodeClientMessage(net::Hello{"1", "again", net::Bytes(net::kNonceBytes), {}})},
    };
    TestClient watcher("watcher");
    ASSERT_TRUE(watcher.Connect(port_));
    for (const BadPacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with its client thrown out, so each needs a new one. The watcher is kept
        // through all of them.
        TestClient bad("mallory");
        ASSERT_TRUE(bad.Connect(port_));
        // SendRaw takes the bytes as they are, where the ordinary Send starts from a message.
        ASSERT_TRUE(bad.net.SendRaw(c.bytes));
        auto kicked = bad.Next<net::DisconnectedEvent>();
        ASSERT_TRUE(kicked);
        EXPECT_EQ(kicked->cause, net::DisconnectCause::ProtocolViolation);
        EXPECT_FALSE(kicked->message.empty());
        EXPECT_FALSE(bad.HasSeen<net::RoomJoined>());
        watcher.Send(net::JoinRoom{"half"});
        auto missing = watcher.Next<net::JoinRoomFailed>();
        ASSERT_TRUE(missing);
        // "half" is missing, so nothing of the bad request was carried out. The failed join also
        // leaves the watcher free to ask again next time.
        EXPECT_EQ(missing->code, static_cast<std::int32_t>(net::RoomError::NotFound));
    }
}

TEST_F(ServerTest, MessageBeforeHelloIsAViolation) {
    // TestClient says hello as part of connecting, so sending something before it takes a bare
    // peer.
    RawPeer raw(port_);
    ASSERT_TRUE(raw.WaitConnected());
    raw.Send(net::EncodeClientMessage(net::CreateRoom{"early", true, true, 2}));
    auto data = raw.WaitDisconnected();
    ASSERT_TRUE(data);
    // A peer without a session still learns the reason, from the number that ENet carries with the
    // disconnect.
    EXPECT_EQ(*data, static_cast<std::uint32_t>(net::DisconnectCause::ProtocolViolation));
    TestClient checker("checker");
    ASSERT_TRUE(checker.Connect(port_));
    checker.Send(net::JoinRoom{"early"});
    ASSERT_TRUE(checker.Next<net::JoinRoomFailed>());
}

// Starts no server in SetUp, so each test must do so itself, after setting the options it needs.
class ServerLimitsTest : public LoopbackServerTest {};

TEST_F(ServerLimitsTest, PeerWithoutHelloIsDisconnectedAtTheDeadline) {
    ServerOptions options = TestOptions();
    // Short enough to reach quickly, and well under the 400 ms that the polite client stays on
    // below.
    options.helloDeadline = 200ms;
    StartServer(options);
    RawPeer silent(port_);
    ASSERT_TRUE(silent.WaitConnected());
    auto data = silent.WaitDisconnected();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, static_cast<std::uint32_t>(net::DisconnectCause::HelloDeadline));

    // One that says hello in time stays.
    TestClient polite("ann");
    ASSERT_TRUE(polite.Connect(port_));
    polite.Settle(400ms);
    EXPECT_TRUE(polite.net.IsConnected());
}

TEST_F(ServerLimitsTest, OversizePacketDisconnectsOnlyItsSender) {
    StartServer();
    TestClient owner("ann");
    TestClient watcher("bob");
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_TRUE(watcher.Connect(port_));
    ASSERT_TRUE(owner.Create("duel", 3));
    ASSERT_TRUE(watcher.Join("duel"));
    const net::Instantiate cube = CubeOf(owner);
    owner.Send(cube);
    ASSERT_TRUE(watcher.Next<net::Instantiate>());

    // Just over the limit, and far over it: ENet itself never delivers either.
    for (std::size_t size : {net::kMaxPacketBytes + 1, 64 * net::kMaxPacketBytes}) {
        SCOPED_TRACE(size);
        RawPeer mallory(port_);
        ASSERT_TRUE(mallory.WaitConnected());
        mallory.Send(
            net::EncodeClientMessage(net::Hello{"1", "mallory", net::Bytes(net::kNonceBytes), {}}));
        // The bare peer takes each step of the handshake itself and waits for each answer, so it
        // is a full member of the room by the time it misbehaves.
        ASSERT_TRUE(mallory.WaitForMessage<net::Welcome>());
        mallory.Send(net::EncodeClientMessage(net::JoinRoom{"duel"}));
        ASSERT_TRUE(mallory.WaitForMessage<net::RoomJoined>());
        // Taken in each round, so that the leave awaited below belongs to this round's mallory.
        ASSERT_TRUE(watcher.Next<net::PlayerEntered>());

        mallory.Send(net::Bytes(size, 0xc1));
        auto data = mallory.WaitDisconnected();
        ASSERT_TRUE(data);
        EXPECT_EQ(*data, static_cast<std::uint32_t>(net::DisconnectCause::ProtocolViolation));
        ASSERT_FALSE(mallory.received.empty());
        // Waiting for the disconnect also keeps the messages that arrive before it, so the goodbye
        // is the last one. Its text must give the size that was announced, which lets an operator
        // see what the peer tried.
        const auto* goodbye = std::get_if<net::Disconnect>(&mallory.received.back());
        ASSERT_NE(goodbye, nullptr);
        EXPECT_NE(goodbye->message.find(std::to_string(size)), std::string::npos)
            << goodbye->message;

        auto left = watcher.Next<net::PlayerLeft>();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->player.nickname, "mallory");
        net::ObjectState tick;
        tick.objectId = cube.objectId;
        tick.values = {true, std::string("T11"), static_cast<std::int32_t>(size % 10), 1, 0, false,
                       false};
        // The room has to work on: a new state from the owner still reaches the watcher,
        // unchanged, after the sender is gone.
        owner.Send(tick);
        auto relayed = watcher.Next<net::ObjectState>();
        ASSERT_TRUE(relayed);
        EXPECT_EQ(*relayed, tick);
        EXPECT_TRUE(owner.net.IsConnected());
        EXPECT_TRUE(watcher.net.IsConnected());
        EXPECT_FALSE(watcher.HasSeen<net::DisconnectedEvent>());
    }
}

TEST_F(ServerLimitsTest, ClientRefusesToSendWhatTheServerWouldRefuse) {
    StartServer();
    TestClient client("ann");
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_TRUE(client.Create("duel"));
    net::ObjectState huge;
    huge.objectId = client.net.AllocateObjectId();
    // Neither the number of values nor any one string goes past its own constant; it is all of
    // them together that make the message too big.
    huge.values.assign(net::kMaxStreamValues, std::string(net::kMaxStringValueBytes, 'x'));
    std::string error;
    EXPECT_FALSE(client.net.Send(huge, &error));
    EXPECT_FALSE(error.empty());
    // One byte more than a room name may have.
    EXPECT_FALSE(client.net.Send(net::JoinRoom{std::string(net::kMaxRoomNameBytes + 1, 'r')}));
    client.Settle(100ms);
    // The refused messages never left the client, so the server had no reason to disconnect it.
    EXPECT_TRUE(client.net.IsConnected());

    TestClient unbounded("a-nickname-far-longer-than-the-protocol-allows");
    std::string connectError;
    // A nickname that is too long makes Connect itself fail and give a reason, so there is no
    // disconnect event to wait for.
    EXPECT_FALSE(unbounded.net.Connect(unbounded.Settings(port_), connectError));
    EXPECT_FALSE(connectError.empty());
}

TEST_F(ServerLimitsTest, PeerOverTheMessageRateIsDisconnected) {
    ServerOptions options = TestOptions();
    options.messagesPerSecond = 5;
    // Three lobby requests fit in a burst of 6, even with the hello counted. Twenty at once do
    // not, as the allowance grows back by just 5 a second.
    options.messageBurst = 6;
    StartServer(options);
    TestClient modest("ann");
    ASSERT_TRUE(modest.Connect(port_));
    for (int i = 0; i < 3; ++i) modest.Send(net::JoinLobby{});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(modest.Next<net::LobbyJoined>());
    EXPECT_TRUE(modest.net.IsConnected());

    TestClient flood("mallory");
    ASSERT_TRUE(flood.Connect(port_));
    for (int i = 0; i < 20; ++i) flood.Send(net::JoinLobby{});
    auto kicked = flood.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->cause, net::DisconnectCause::RateLimited);
    modest.Settle(100ms);
    // The limit is kept for each peer: the flood costs the modest client nothing.
    EXPECT_TRUE(modest.net.IsConnected());
}

TEST_F(ServerLimitsTest, SilentPeerTimesOutAndLeavesItsRoom) {
    ServerOptions options = TestOptions();
    options.peerTimeoutMinimumMs = 300;
    // ENet gives up on a peer that acknowledges nothing within these bounds. The maximum of 800 ms
    // lies far below the 5 s wait for the leave, so a slow machine still passes.
    options.peerTimeoutMaximumMs = 800;
    StartServer(options);
    TestClient stay("ann");
    TestClient silent("bob");
    ASSERT_TRUE(stay.Connect(port_));
    ASSERT_TRUE(silent.Connect(port_));
    ASSERT_TRUE(stay.Create("duel"));
    ASSERT_TRUE(silent.Join("duel"));
    // Taking bob's arrival first makes sure he was in the room before he went quiet.
    ASSERT_TRUE(stay.Next<net::PlayerEntered>());
    // `silent` polls no more, so it acknowledges nothing.
    auto left = stay.Next<net::PlayerLeft>(5s);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->player.nickname, "bob");
}

TEST_F(ServerLimitsTest, ClientSeesATimeOutWhenTheServerVanishes) {
    // A server that stops answering without saying goodbye: bind one and never poll it.
    ServerOptions options = TestOptions();
    // A server of the test's own, separate from the fixture's, so that it runs only when this test
    // calls Poll.
    Server mute(options);
    std::string error;
    ASSERT_TRUE(mute.Start(error)) << error;
    TestClient client("ann");
    net::ConnectSettings settings = client.Settings(mute.Port());
    // These are the client's own limits, as it is the client that has to notice here.
    settings.timeoutMinimumMs = 300;
    settings.timeoutMaximumMs = 800;
    std::string connectError;
    ASSERT_TRUE(client.net.Connect(settings, connectError)) << connectError;
    // Let the handshake through, then go quiet.
    for (int i = 0; i < 20 && !client.net.IsConnected(); ++i) {
        // Both ends share this thread, so they take turns, 10 ms each for at most 20 rounds, and
        // stop as soon as the client is connected.
        mute.Poll(10ms);
        client.Settle(10ms);
    }
    // Without this, a handshake that never finished could pass for the time-out the test is after.
    ASSERT_TRUE(client.net.IsConnected());
    auto gone = client.Next<net::DisconnectedEvent>(5s);
    ASSERT_TRUE(gone);
    // The server said no goodbye, so the client has to work out this cause for itself from the
    // silence.
    EXPECT_EQ(gone->cause, net::DisconnectCause::Timeout);
}

}  // namespace
}  // namespace salvo::server::testing
