// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "FakeNetworkService.h"
#include "multiplayer/CreateMultiplayerGameSelection.h"
#include "multiplayer/EnterPinCode.h"
#include "multiplayer/MakePrivateSelection.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "multiplayer/MultiplayerRoomListObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "presentation/ButtonController.h"
#include "presentation/ScreenController.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

using testing::FakeNetworkService;

// The launcher with the match manager, the screens and the two in-match buttons it touches.
class MultiplayerLauncherTest : public ::testing::Test {
protected:
    // Builds the screens, buttons and texts and wires them up before the single step at the end,
    // so that components starting on that step find their references set.
    void SetUp() override {
        SetLogToStderr(false);
        // Comes before any component is added, so that whatever looks up the service while being
        // built or started gets the fake.
        scene.seams.network = &network;
        network.nickName = "alice";

        auto& screens = scene.CreateObject("Screens").AddComponent<ScreenController>();
        screens.menu = &scene.CreateObject("Menu");
        screens.main = &scene.CreateObject("Main");
        screens.multiplayer = &scene.CreateObject("Multiplayer");
        screens.multiplayerCreateGame = &scene.CreateObject("CreateGame");
        screens.lostConnection = &scene.CreateObject("LostConnection");
        screensController = &screens;

        auto& buttons = scene.CreateObject("Buttons").AddComponent<ButtonController>();
        buttons.surrender = &scene.CreateObject("Surrender");
        buttons.leaveGame = &scene.CreateObject("LeaveGame");
        buttonController = &buttons;

        // The builder is a recipe, not a cube: each instantiation makes its own object, which lets
        // a test remove one cube and expect a different one afterwards. The tag is there so that
        // the own cube can be seen to lose it.
        cubeTemplate = scene.RegisterTemplate("NetworkCube", [](Scene& s) -> SceneObject& {
            SceneObject& cube = s.CreateObject("NetworkCube");
            cube.tag = "EnemyTargetCube";
            cube.AddComponent<MultiplayerCubeManager>();
            return cube;
        });
        manager = &scene.CreateObject("Manager").AddComponent<MultiplayerGameManager>();
        manager->multiplayerCubeTemplate = cubeTemplate;
        manager->newGamePinCode = &scene.CreateObject("NewPin").AddComponent<TextMesh>();
        manager->passwordPin = &scene.CreateObject("JoinPin").AddComponent<TextMesh>();
        manager->feedbackText = &scene.CreateObject("Feedback").AddComponent<TextMesh>();

        entryTemplate = scene.RegisterTemplate("RoomEntry", [](Scene& s) -> SceneObject& {
            SceneObject& entry = s.CreateObject("RoomEntry");
            // The odd height of 7 is there to be replaced. The list test expects x and z to
            // survive from the template while y comes from the entry's place in the list.
            entry.transform().localPosition = {0.25f, 7.0f, -0.5f};
            auto& listObject = entry.AddComponent<MultiplayerRoomListObject>();
            listObject.roomName =
                &s.CreateObject("Name", &entry.transform()).AddComponent<TextMesh>();
            return entry;
        });
        launcher = &scene.CreateObject("Launcher").AddComponent<MultiplayerLauncher>();
        launcher->multiplayerGameManager = manager;
        launcher->roomListTemplate = entryTemplate;
        launcher->roomListParent = &scene.CreateObject("RoomList");
        // One frame lets the components start, so every test begins with a launcher that is
        // already registered.
        scene.Step(kFrame);
    }

    void TearDown() override { SetLogToStderr(true); }

    const std::string& Feedback() const { return manager->feedbackText->text; }
    // Reads the label as shown rather than the room data. The index is not checked, so callers
    // assert the size of the list first.
    std::string EntryName(std::size_t i) const {
        return launcher->roomListGOs[i]->GetComponent<MultiplayerRoomListObject>()->roomName->text;
    }

    // Declared first and therefore destroyed last, so the capture outlives both the service and
    // the scene.
    LogCapture log;
    // The scene goes first: its components unregister from the service as they are destroyed.
    FakeNetworkService network{scene};
    // Built after network, which has already been given a reference to it; until this member
    // exists that reference may be kept but not used.
    Scene scene;
    ScreenController* screensController = nullptr;
    ButtonController* buttonController = nullptr;
    MultiplayerGameManager* manager = nullptr;
    MultiplayerLauncher* launcher = nullptr;
    const Template* cubeTemplate = nullptr;
    const Template* entryTemplate = nullptr;
};

TEST_F(MultiplayerLauncherTest, RegistersWithTheServiceAndTurnsOnSceneSync) {
    // The test makes no call of its own: the start in SetUp has to do all of this.
    EXPECT_EQ(MultiplayerLauncher::Instance, launcher);
    EXPECT_TRUE(network.autoSync);
    EXPECT_NE(std::find(network.targets.begin(), network.targets.end(), launcher),
              network.targets.end());
}

TEST_F(MultiplayerLauncherTest, ConnectSetsVersionAndConnectsOnlyWhenDisconnected) {
    launcher->Connect();
    EXPECT_EQ(Feedback(), "Connecting...");
    EXPECT_EQ(network.gameVersion, "1");
    EXPECT_EQ(network.connectCalls, 1);

    network.connected = true;
    // Cleared so that the second "Connecting..." must be written anew, even though the call count
    // shows that no second connection is attempted.
    manager->feedbackText->text = "";
    launcher->Connect();
    EXPECT_EQ(Feedback(), "Connecting...");
    EXPECT_EQ(network.connectCalls, 1);
}

TEST_F(MultiplayerLauncherTest, ConnectedEventJoinsTheLobby) {
    // The connected event, not the call to Connect, is what leads on to the lobby, and one event
    // gives exactly one join.
    network.Fire([](NetworkCallbacks& t) { t.OnConnectedToMaster(); });
    EXPECT_EQ(Feedback(), "Connected to multiplayer");
    EXPECT_EQ(network.lobbyJoins, 1);
    network.Fire([](NetworkCallbacks& t) { t.OnJoinedLobby(); });
    EXPECT_TRUE(log.Contains("Joined Lobby"));
}

TEST_F(MultiplayerLauncherTest, CreateRoomNamesPrivateRoomsByPinAndOpenRoomsByNickname) {
    // Without this, CreateRoom would only try to connect and no room would be recorded.
    network.connected = true;
    manager->newGamePinCode->text = "1234";
    launcher->CreateRoom();
    // The PIN text alone switches the kind of room: the same call makes a hidden room named 1234
    // with a PIN and a visible one named after the player without it.
    manager->newGamePinCode->text = "";
    launcher->CreateRoom();

    ASSERT_EQ(network.createdRooms.size(), 2u);
    const auto& privateRoom = network.createdRooms[0];
    EXPECT_EQ(privateRoom.name, "1234");
    EXPECT_FALSE(privateRoom.options.isVisible);
    EXPECT_TRUE(privateRoom.options.isOpen);
    EXPECT_EQ(privateRoom.options.maxPlayers, 2);
    const auto& openRoom = network.createdRooms[1];
    EXPECT_EQ(openRoom.name, "alice");
    EXPECT_TRUE(openRoom.options.isVisible);
    EXPECT_TRUE(openRoom.options.isOpen);
    EXPECT_EQ(openRoom.options.maxPlayers, 2);
    // The flag describes the latest room, so the open room has to clear what the private one set.
    EXPECT_FALSE(launcher->isPrivateGame);
    EXPECT_TRUE(log.Contains("Creating private Room"));
    EXPECT_TRUE(log.Contains("Creating open Room"));
}

TEST_F(MultiplayerLauncherTest, CreatedRoomFeedbackFollowsTheRoomKind) {
    network.connected = true;
    manager->newGamePinCode->text = "42";
    launcher->CreateRoom();
    // The event carries no room details, so the feedback has to be put together from what the game
    // already holds about the room.
    network.Fire([](NetworkCallbacks& t) { t.OnCreatedRoom(); });
    EXPECT_EQ(Feedback(), "Created room with code 42");

    manager->newGamePinCode->text = "";
    launcher->CreateRoom();
    network.Fire([](NetworkCallbacks& t) { t.OnCreatedRoom(); });
    EXPECT_EQ(Feedback(), "Created room with name alice");

    // A name the server does not own to says so, as everyone else sees it.
    network.verified = false;
    launcher->CreateRoom();
    network.Fire([](NetworkCallbacks& t) { t.OnCreatedRoom(); });
    EXPECT_EQ(Feedback(), "Created room with name alice (unverified)");
}

TEST_F(MultiplayerLauncherTest, RoomOperationsWhileDisconnectedOnlyConnect) {
    // Different codes in the two boxes show which box each call reads: ConnectToSetGame takes the
    // new-game PIN and ConnectToPasswordGame the join PIN.
    manager->newGamePinCode->text = "1111";
    manager->passwordPin->text = "2222";
    launcher->CreateRoom();
    launcher->ConnectToSetGame();
    launcher->ConnectToPasswordGame();
    launcher->ConnectToLobbyGame("bob");
    // The fake stays disconnected through all four calls, so each one asks for a connection again.
    EXPECT_EQ(network.connectCalls, 4);
    EXPECT_TRUE(network.createdRooms.empty());
    EXPECT_TRUE(network.joinedRooms.empty());

    // Requests made while disconnected are not queued. Only the three calls made from here on
    // appear in the list of joined rooms, and the connect count stays at 4.
    network.connected = true;
    launcher->ConnectToSetGame();
    launcher->ConnectToPasswordGame();
    launcher->ConnectToLobbyGame("bob");
    EXPECT_EQ(network.joinedRooms, (std::vector<std::string>{"1111", "2222", "bob"}));
    EXPECT_EQ(network.connectCalls, 4);
}

TEST_F(MultiplayerLauncherTest, RoomListShowsAtMostEightWaitingRooms) {
    std::vector<RoomInfo> rooms;
    // Each room has one of its two players, so none is left out for being empty and only the limit
    // shortens the list.
    for (int i = 0; i < 12; ++i) rooms.push_back({"room" + std::to_string(i), 1, 2});
    launcher->OnRoomListUpdate(rooms);

    // The first eight are kept in the order given, room0 to room7; room8 to room11 get no entry.
    ASSERT_EQ(launcher->roomListGOs.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const glm::vec3 position = launcher->roomListGOs[i]->transform().localPosition;
        // Entries run downwards from zero in steps of 1.5, so entry 2 sits at -3 and the
        // template's own height of 7 is gone.
        EXPECT_FLOAT_EQ(position.y, -1.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(position.x, 0.25f);
        EXPECT_FLOAT_EQ(position.z, -0.5f);
        EXPECT_EQ(launcher->roomListGOs[i]->transform().Parent(),
                  &launcher->roomListParent->transform());
        EXPECT_EQ(EntryName(i), "room" + std::to_string(i));
    }
    EXPECT_FLOAT_EQ(launcher->roomListGOs.back()->transform().localPosition.y, -10.5f);
    EXPECT_TRUE(log.Contains("Room list updated"));
}

// A full room's match is under way: its entry watches it rather than joins.
TEST_F(MultiplayerLauncherTest, RoomListSkipsEmptyRoomsOffersFullOnesToWatchAndReplacesOldEntries) {
    launcher->OnRoomListUpdate({{"a", 1, 2}, {"b", 1, 2}});
    // A copy of the pointers, because the next update replaces the launcher's own list.
    std::vector<SceneObject*> old = launcher->roomListGOs;
    ASSERT_EQ(old.size(), 2u);

    // Two of the four rooms are empty and are skipped, so the entries left must close up.
    launcher->OnRoomListUpdate(
        {{"empty1", 0, 2}, {"waiting", 1, 2}, {"full", 2, 2}, {"empty2", 0, 2}});
    ASSERT_EQ(launcher->roomListGOs.size(), 2u);
    EXPECT_EQ(EntryName(0), "waiting");
    // Places follow the entries shown and not the rooms received: "waiting" is second in the
    // update but takes the top position.
    EXPECT_FLOAT_EQ(launcher->roomListGOs[0]->transform().localPosition.y, 0.0f);
    EXPECT_EQ(EntryName(1), "full");
    const auto* watched =
        launcher->roomListGOs[1]->GetComponentInChildren<MultiplayerRoomListObject>();
    // Two of two players makes the room full, so its entry watches; the room with one of two keeps
    // the flag off.
    EXPECT_TRUE(watched->watch);
    EXPECT_FALSE(
        launcher->roomListGOs[0]->GetComponentInChildren<MultiplayerRoomListObject>()->watch);
    EXPECT_EQ(log.Count("Found Empty Room"), 2);
    // Gives the scene a frame in which to finish removing the replaced entries.
    scene.Step(kFrame);
    // The old pointers are only compared and not followed, since the objects behind them may be
    // gone by now.
    for (SceneObject* entry : old) EXPECT_EQ(scene.FindByName("RoomEntry") == entry, false);

    // An empty update has to clear the list rather than leave the last rooms on show.
    launcher->OnRoomListUpdate({});
    EXPECT_TRUE(launcher->roomListGOs.empty());
}

TEST_F(MultiplayerLauncherTest, CreateFailureShowsTheMultiplayerScreen) {
    // Switched on first so that finding it off afterwards proves a change of screen.
    screensController->main->SetActive(true);
    network.Fire(
        [](NetworkCallbacks& t) { t.OnCreateRoomFailed(1, "a room with this name exists"); });
    EXPECT_EQ(Feedback(), "Failed to create game. Try a different password");
    EXPECT_TRUE(screensController->multiplayer->activeSelf());
    EXPECT_FALSE(screensController->main->activeSelf());
}

TEST_F(MultiplayerLauncherTest, PlayerEnteredAndLeft) {
    network.Fire([](NetworkCallbacks& t) { t.OnPlayerEnteredRoom({2, "bob"}); });
    EXPECT_EQ(Feedback(), "bob joined the game");
    EXPECT_TRUE(log.Contains("Player bob entered the room"));

    screensController->multiplayer->SetActive(true);
    network.Fire([](NetworkCallbacks& t) { t.OnPlayerLeftRoom({2, "bob"}); });
    // With two seats in a match, the other player leaving ends the session for this one as well.
    EXPECT_EQ(network.disconnectCalls, 1);
    EXPECT_TRUE(screensController->main->activeSelf());
    EXPECT_FALSE(screensController->multiplayer->activeSelf());
    // The leaver's name has to be the final text. LeaveRoom ends on a plain "Disconnected from
    // multiplayer", which must not replace it here.
    EXPECT_EQ(Feedback(), "bob has left the game");
}

TEST_F(MultiplayerLauncherTest, MasterClientLogsASecondLineWhenAPlayerEnters) {
    // The extra log line depends on this flag alone; the event is the same as in the test above.
    network.master = true;
    network.Fire([](NetworkCallbacks& t) { t.OnPlayerEnteredRoom({2, "bob"}); });
    EXPECT_TRUE(log.Contains("We are the master client"));
}

// Every end of the session but the player's own request shows the lost-connection screen: a
// shutdown, a kick or an unreachable server would otherwise leave a dead match screen. A session
// that never connected says so instead of speaking of a dropped connection.
TEST_F(MultiplayerLauncherTest, DisconnectResetsTheMatchAndEveryCauseButOurOwnShowsLostConnection) {
    // No field is pointed at this text or the next one, so the code that fills them has to find
    // them beneath the lost-connection screen.
    TextMesh& title =
        scene.CreateObject("LostConnectionTitle", &screensController->lostConnection->transform())
            .AddComponent<TextMesh>();
    TextMesh& line =
        scene.CreateObject("LostConnectionText", &screensController->lostConnection->transform())
            .AddComponent<TextMesh>();
    // The server's own reasons get a line of their own; the rest say whether a session dropped
    // or none was made.
    struct Case {
        DisconnectCause cause;
        bool showsLostConnection;
        const char* reason;
    };
    // A null reason means the general wording applies, which depends on whether a session had been
    // made.
    const Case cases[] = {
        {DisconnectCause::ClientTimeout, true, nullptr},
        {DisconnectCause::ServerTimeout, true, nullptr},
        {DisconnectCause::ClientRequest, false, nullptr},
        {DisconnectCause::ServerShutdown, true, "The game server shut down"},
        {DisconnectCause::ServerUnreachable, true, nullptr},
        {DisconnectCause::ProtocolError, true, nullptr},
        {DisconnectCause::TooManyFromAddress, true, "Too many players from your address"},
        {DisconnectCause::RateLimited, true, "The server refused our message rate"},
        {DisconnectCause::TooSlow, true, "This device fell behind the server"},
        {DisconnectCause::Idle, true, "Ended after a long time without play"},
        // Without the pin's details (the file could not be read): no identity screen.
        {DisconnectCause::UntrustedServer, true, "The server did not prove its identity"},
    };
    // The order matters. The passes that connect run first, so the later ones get the "never
    // connected" wording only if each disconnect also forgets that there was a connection.
    for (const bool connectedFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.cause)) +
                         (connectedFirst ? " after connecting" : " never connected"));
            // All 22 passes share one fixture, so each starts by setting the flags, texts and
            // screens to the opposite of what it expects to find.
            manager->CanPlaceShips = true;
            manager->gameStarted = true;
            manager->feedbackText->text = "before";
            title.text = line.text = "before";
            buttonController->surrender->SetActive(true);
            buttonController->leaveGame->SetActive(true);
            screensController->lostConnection->SetActive(false);
            screensController->main->SetActive(true);
            // This event writes its own feedback over "before", which is why the quiet case below
            // expects "Connected to multiplayer" after connecting.
            if (connectedFirst) network.Fire([](NetworkCallbacks& t) { t.OnConnectedToMaster(); });

            network.Fire([&](NetworkCallbacks& t) { t.OnDisconnected(c.cause); });

            EXPECT_FALSE(manager->CanPlaceShips);
            EXPECT_FALSE(manager->gameStarted);
            EXPECT_EQ(screensController->lostConnection->activeSelf(), c.showsLostConnection);
            if (!c.showsLostConnection) {
                // A disconnect the player asked for leaves both the feedback and the title as they
                // were.
                EXPECT_EQ(Feedback(), connectedFirst ? "Connected to multiplayer" : "before");
                EXPECT_EQ(title.text, "before");
            } else if (connectedFirst) {
                EXPECT_EQ(Feedback(), "Disconnected from multiplayer");
                EXPECT_EQ(title.text, "Connection lost");
                // A reason from the server beats the general sentence but leaves the title alone:
                // a shutdown reads "Connection lost" above "The game server shut down".
                EXPECT_EQ(line.text,
                          c.reason ? c.reason : "The connection to the game server dropped");
            } else {
                EXPECT_EQ(Feedback(), "Could not reach the game server");
                EXPECT_EQ(title.text, "No connection");
                EXPECT_EQ(line.text, c.reason ? c.reason : "Could not reach the game server");
            }
            // The match reset hides both buttons whatever the cause.
            EXPECT_FALSE(buttonController->surrender->activeSelf());
            EXPECT_FALSE(buttonController->leaveGame->activeSelf());
        }
    }
}

TEST_F(MultiplayerLauncherTest, CubeCreationNeedsATemplateAndHappensOnce) {
    // The cube is a networked object, so the fake is placed in a room before one is asked for.
    network.inRoom = true;
    manager->CreateMultiplayerNetworkCube();
    ASSERT_NE(manager->generatedCubeClone, nullptr);
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, manager->generatedCubeClone);
    EXPECT_EQ(manager->generatedCubeClone->tag, kUntagged);
    EXPECT_TRUE(log.Contains("We are Instantiating LocalPlayer"));
    // A second call while the first cube is alive must add nothing, so the service still counts
    // one object.
    manager->CreateMultiplayerNetworkCube();
    EXPECT_EQ(network.ObjectCount(), 1u);

    // The service removes the cube on leaving; the next room gets a fresh one.
    network.RemoveAllObjects();
    // The registered instance is cleared once the removed cube has been through a frame; after
    // that a new cube may be made.
    scene.Step(kFrame);
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, nullptr);
    manager->CreateMultiplayerNetworkCube();
    EXPECT_NE(MultiplayerCubeManager::LocalPlayerInstance, nullptr);

    manager->multiplayerCubeTemplate = nullptr;
    // The living cube has to go first: it would block a new one by itself and hide the effect of
    // the null template.
    network.RemoveAllObjects();
    scene.Step(kFrame);
    manager->CreateMultiplayerNetworkCube();
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, nullptr);
    // Only the start of the message is matched, so the wording after it may change freely.
    EXPECT_TRUE(log.ContainsPrefix("MultiplayerGameManager::CreateMultiplayerNetworkCube:"));
}

TEST_F(MultiplayerLauncherTest, LeaveRoomDisconnectsAndReturnsToMain) {
    screensController->multiplayer->SetActive(true);
    // The test fires no disconnect event of its own; this one call has to end in the disconnect,
    // the main screen and the feedback.
    manager->LeaveRoom();
    EXPECT_EQ(network.disconnectCalls, 1);
    EXPECT_TRUE(screensController->main->activeSelf());
    EXPECT_EQ(Feedback(), "Disconnected from multiplayer");
}

// The menu controls that feed the launcher.
TEST_F(MultiplayerLauncherTest, PinPadKeepsAtMostFourCharacters) {
    auto& pad = scene.CreateObject("Pad").AddComponent<EnterPinCode>();
    // The pad edits the same text that CreateRoom reads, so what is typed here becomes the room's
    // name.
    pad.pinText = manager->newGamePinCode;
    // Deleting from an empty PIN must leave it empty instead of cutting below zero length.
    pad.DeleteNumber();
    EXPECT_EQ(pad.pinText->text, "");
    // The fifth digit is dropped and does not push out the first, giving 1234; the delete below
    // then takes the last digit and leaves 123.
    for (const char* digit : {"1", "2", "3", "4", "5"}) pad.AddToPin(digit);
    EXPECT_EQ(pad.pinText->text, "1234");
    pad.DeleteNumber();
    EXPECT_EQ(pad.pinText->text, "123");
}

TEST_F(MultiplayerLauncherTest, TickBoxAndCreateGameButton) {
    auto& box = scene.CreateObject("Box").AddComponent<MakePrivateSelection>();
    box.tick = &scene.CreateObject("Tick");
    auto& button = scene.CreateObject("Create").AddComponent<CreateMultiplayerGameSelection>();
    button.privateSelection = &box;
    network.connected = true;

    EXPECT_TRUE(box.isTicked);
    // While the box is ticked the button opens the screen for a private game and creates nothing
    // yet, although the service is connected.
    button.CreateGame();
    EXPECT_TRUE(screensController->multiplayerCreateGame->activeSelf());
    EXPECT_TRUE(network.createdRooms.empty());

    // Unticking sends the button straight to room creation, without the extra screen.
    box.ChangeSelection();
    EXPECT_FALSE(box.isTicked);
    EXPECT_FALSE(box.tick->activeSelf());
    // An old PIN still typed makes the room private, whatever the box says.
    manager->newGamePinCode->text = "77";
    button.CreateGame();
    ASSERT_EQ(network.createdRooms.size(), 1u);
    EXPECT_EQ(network.createdRooms[0].name, "77");
    EXPECT_FALSE(network.createdRooms[0].options.isVisible);

    // A second change brings the tick back, so the control toggles both its state and its mark.
    box.ChangeSelection();
    EXPECT_TRUE(box.tick->activeSelf());
}

}  // namespace
}  // namespace salvo
