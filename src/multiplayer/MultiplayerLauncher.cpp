// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MultiplayerLauncher.h"

#include <utility>

#include "control/GlobalController.h"
#include "multiplayer/MatchWatcher.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerRoomListObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "presentation/ButtonController.h"
#include "presentation/ScreenController.h"

namespace salvo {

namespace {

// Carries the player from no connection to a two-player room and back out again. Room requests
// from buttons first pass a connection check, then go to the scene's networking service, and their
// outcome comes back later through the callbacks registered in Awake. Those callbacks rebuild the
// room list, start the match on joining, and tidy up when the peer or the server goes. Two pieces
// of state link the calls: isPrivateGame, set on creating a room and read once it exists, and
// connected_, which tells a dropped session from one that never began.
constexpr int kMaxPlayers = 2;
// With the spacing below, the entries stand at y = 0, -1.5, -3 and so on, the eighth and last at
// -10.5.
constexpr std::size_t kMaxListedEntries = 8;
constexpr float kEntrySpacing = 1.5f;

// The button is passed as a pointer to member, so the check for a missing ButtonController and the
// check for an unset button sit in one place; in both cases the call does nothing.
void SetButtonActive(SceneObject* ButtonController::*button, bool active) {
    if (ButtonController::Instance && ButtonController::Instance->*button)
        (ButtonController::Instance->*button)->SetActive(active);
}

}  // namespace

void MultiplayerLauncher::Awake() {
    if (NetworkService* network = scene().seams.network) {
        network->SetAutomaticallySyncScene(true);
        network->AddCallbackTarget(this);
        // Remembered so that OnDestroy unregisters from this very service, even if the scene's
        // networking slot has changed by then.
        registeredWith_ = network;
    }
    if (!Instance) Instance = this;
}

void MultiplayerLauncher::OnDestroy() {
    if (registeredWith_) registeredWith_->RemoveCallbackTarget(this);
    // A second launcher never took the slot, so its end must not clear the first one's.
    if (Instance == this) Instance = nullptr;
}

void MultiplayerLauncher::Connect() {
    SetFeedback("Connecting...");
    NetworkService* network = scene().seams.network;
    if (network->IsConnected()) return;
    // The version goes in before the connection starts, so that it is in place for that attempt.
    network->SetGameVersion(gameVersion);
    network->ConnectUsingSettings();
}

// Needs a networking service in the scene. A dropped action is not queued: OnConnectedToMaster
// only joins the lobby, so the player has to press the button again once connected.
bool MultiplayerLauncher::ConnectedOrConnect() {
    NetworkService* network = scene().seams.network;
    if (network->IsConnected()) return true;
    network->SetGameVersion(gameVersion);
    network->ConnectUsingSettings();
    return false;
}

void MultiplayerLauncher::CreateRoom() {
    if (!ConnectedOrConnect()) return;
    NetworkService* network = scene().seams.network;
    // The PIN text alone decides the kind of room. With "4711" typed, the room is hidden and named
    // "4711", so the other player joins by typing the same text; with nothing typed, it is listed
    // under the nickname.
    const std::string pin = PinText(true);
    RoomOptions options;
    std::string roomName;
    if (!pin.empty()) {
        Log("Creating private Room");
        // Set before the request goes out, because OnCreatedRoom reads it to choose its message.
        isPrivateGame = true;
        roomName = pin;
        options.isVisible = false;
    } else {
        Log("Creating open Room");
        isPrivateGame = false;
        roomName = network->NickName();
        options.isVisible = true;
    }
    options.isOpen = true;
    options.maxPlayers = kMaxPlayers;
    network->CreateRoom(roomName, options);
}

void MultiplayerLauncher::ConnectToSetGame() { JoinByName(PinText(true)); }

void MultiplayerLauncher::ConnectToPasswordGame() { JoinByName(PinText(false)); }

void MultiplayerLauncher::ConnectToLobbyGame(const std::string& _roomname) {
    JoinByName(_roomname);
}

// The shared end of the three join paths, which differ only in where the name comes from: the
// new-game PIN, the password PIN or a lobby entry. Success is handled in OnJoinedRoom.
void MultiplayerLauncher::JoinByName(const std::string& roomName) {
    if (!ConnectedOrConnect()) return;
    scene().seams.network->JoinRoom(roomName);
}

void MultiplayerLauncher::OnConnectedToMaster() {
    // Stays set until OnDisconnected takes it, which then knows that this session had been
    // established.
    connected_ = true;
    SetFeedback("Connected to multiplayer");
    // The identity text is written on each connect, so a warning from an earlier connection
    // disappears when it no longer applies.
    NetworkService* network = scene().seams.network;
    // Another player's key owns the name here (or the server could not check it): the player
    // plays on, shown as unverified, and should know why.
    if (identityText)
        identityText->text = network->HasIdentity() && !network->IsVerified()
                                 ? "This server did not accept your name's key: you play as " +
                                       ShownPlayerName(network->NickName(), false)
                                 : std::string();
    scene().seams.network->JoinLobby();
}

void MultiplayerLauncher::OnJoinedLobby() { Log("Joined Lobby"); }

void MultiplayerLauncher::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    Log("Room list updated");
    // The list is rebuilt from nothing on each update. The pointers do not own their objects;
    // clearing them right after the destroy keeps the next update from destroying an entry twice.
    for (SceneObject* entry : roomListGOs) scene().Destroy(entry);
    roomListGOs.clear();
    float y = 0.0f;
    for (const RoomInfo& room : rooms) {
        if (room.playerCount == 0) {
            Log("Found Empty Room");
            continue;
        }
        // A room with its two players is under way: it is there to be watched.
        const bool underWay = room.playerCount >= room.maxPlayers;
        // In a room for two, one player means it can be joined and two means it can be watched. In
        // a room for four, two players would be neither, and it is left out. Skipped rooms do not
        // move y, so the list has no gaps.
        if (room.playerCount != 1 && !underWay) continue;
        SceneObject& entry = scene().Instantiate(
            roomListTemplate, roomListParent ? &roomListParent->transform() : nullptr);
        if (auto* listObject = entry.GetComponentInChildren<MultiplayerRoomListObject>())
            listObject->Show(room.name, room.ownerVerified, underWay);
        // A reference into the transform: the assignment below moves the entry itself, keeping the
        // template's x and z.
        glm::vec3& position = entry.transform().localPosition;
        position = glm::vec3(position.x, y, position.z);
        roomListGOs.push_back(&entry);
        if (roomListGOs.size() == kMaxListedEntries) break;
        y -= kEntrySpacing;
    }
    ShowRoomListPages();
}

// Pages count from 0 inside and from 1 on screen. Page 1 of a pageCount of 3 reads "Page 2 of 3"
// with both buttons shown; on page 2 the next button goes, as 2 + 1 is not below 3. A single page
// shows neither text nor buttons.
void MultiplayerLauncher::ShowRoomListPages() {
    const RoomListPages pages = scene().seams.network->RoomListPage();
    const bool paged = pages.pageCount > 1;
    if (roomListPageText)
        roomListPageText->text = paged ? "Page " + std::to_string(pages.page + 1) + " of " +
                                             std::to_string(pages.pageCount)
                                       : std::string();
    if (previousPageButton) previousPageButton->SetActive(paged && pages.page > 0);
    if (nextPageButton) nextPageButton->SetActive(paged && pages.page + 1 < pages.pageCount);
}

// Checks the bounds again, since the page count may have changed after the button was last shown
// or hidden. This only sends the request; the page text changes when OnRoomListUpdate next runs.
void MultiplayerLauncher::NextRoomListPage() {
    NetworkService* network = scene().seams.network;
    const RoomListPages pages = network->RoomListPage();
    if (pages.page + 1 < pages.pageCount) network->RequestRoomListPage(pages.page + 1);
}

void MultiplayerLauncher::PreviousRoomListPage() {
    NetworkService* network = scene().seams.network;
    const RoomListPages pages = network->RoomListPage();
    if (pages.page > 0) network->RequestRoomListPage(pages.page - 1);
}

bool MultiplayerLauncher::Watching() const {
    // The watcher's own word: the room may be gone already, its match still on show.
    return MatchWatcher::Instance != nullptr && MatchWatcher::Instance->Watching();
}

// Called from two callbacks because a joiner finds the opponent already in the room, while the
// creator learns of one only through OnPlayerEnteredRoom. Only the first of the other players is
// shown.
void MultiplayerLauncher::ShowOpponent() {
    const std::vector<NetPlayer> others = scene().seams.network->OtherPlayers();
    for (const OpponentLabel& label : opponentLabels) {
        if (label.text)
            label.text->text = others.empty() ? "" : label.prefix + others.front().nickName;
        if (label.checkMark) label.checkMark->SetActive(!others.empty() && others.front().verified);
    }
}

void MultiplayerLauncher::OnCreatedRoom() {
    if (isPrivateGame)
        SetFeedback("Created room with code " + PinText(true));
    else
        SetFeedback("Created room with name " +
                    ShownPlayerName(scene().seams.network->NickName(),
                                    scene().seams.network->IsVerified()));
}

void MultiplayerLauncher::OnCreateRoomFailed(int code, const std::string& message) {
    SetFeedback("Failed to create game. Try a different password");
    if (ScreenController::Instance) ScreenController::Instance->ShowMultiplayer();
}

// multiplayerGameManager and the GlobalController must be in place by now, as both are used
// unchecked. The cube call does nothing if a local cube already exists.
void MultiplayerLauncher::OnJoinedRoom() {
    Log("Joined room");
    SetButtonActive(&ButtonController::leaveGame, true);
    multiplayerGameManager->CreateMultiplayerNetworkCube();
    GlobalController::Instance->StartNewGame(0);
    ShowOpponent();
}

void MultiplayerLauncher::OnPlayerEnteredRoom(const NetPlayer& player) {
    // A watcher's room is the watcher's to show.
    if (Watching()) return;
    SetFeedback(player.nickName + " joined the game");
    ShowOpponent();
}

void MultiplayerLauncher::OnPlayerLeftRoom(const NetPlayer& player) {
    // Without this check, a player leaving a watched match would disconnect the watcher as well.
    if (Watching()) return;
    scene().seams.network->Disconnect();
    if (ScreenController::Instance) ScreenController::Instance->BackToMain();
    SetFeedback(player.nickName + " has left the game");
}

void MultiplayerLauncher::OnDisconnected(DisconnectCause cause) {
    // The clean-up down to the identity text runs for every cause, including a disconnect the
    // player asked for; only the screens and messages after it depend on the cause.
    if (MultiplayerGameManager::instance) MultiplayerGameManager::instance->SetToDefaults();
    for (const OpponentLabel& label : opponentLabels) {
        if (label.text) label.text->text.clear();
        if (label.checkMark) label.checkMark->SetActive(false);
    }
    // Only a disconnect this player asked for (leaving, the back button, the peer's departure)
    // has already moved the screens on; a shutdown, a kick or an unreachable server would
    // otherwise leave a match screen that no longer does anything.
    const bool everConnected = std::exchange(connected_, false);
    if (identityText) identityText->text.clear();
    if (cause == DisconnectCause::ClientRequest) return;
    // SetToDefaults hides these two as well, but it runs only when a match manager exists.
    SetButtonActive(&ButtonController::leaveGame, false);
    SetButtonActive(&ButtonController::surrender, false);
    const DisconnectReport report = scene().seams.network->LastDisconnect();
    // An untrusted server without details of a changed identity has nothing to compare on the
    // identity panel, so it falls through to the lost-connection screen, which has its own reason
    // for it.
    if (cause == DisconnectCause::UntrustedServer && report.identityChange) {
        ShowServerIdentity(*report.identityChange);
        return;
    }
    ShowLostConnection(everConnected, cause);
}

void MultiplayerLauncher::ForgetServerAndReconnect() {
    if (changedServer_.empty()) return;
    // The exchange empties changedServer_ as it hands the address over, so a second press finds
    // nothing to forget and returns above.
    if (!scene().seams.network->ForgetServer(std::exchange(changedServer_, {}))) {
        SetFeedback("Could not forget the server: see the log");
        return;
    }
    if (ScreenController::Instance) ScreenController::Instance->ShowMultiplayer();
    Connect();
}

// A missing object, or one without a TextMesh, is passed over silently, so a scene may leave out
// some of the texts.
void MultiplayerLauncher::SetScreenText(const std::string& object, const std::string& text) {
    if (SceneObject* found = scene().FindByName(object))
        if (auto* mesh = found->GetComponent<TextMesh>()) mesh->text = text;
}

void MultiplayerLauncher::ShowServerIdentity(const ServerIdentityChange& change) {
    // Stored ahead of the panel check, because ForgetServerAndReconnect acts on this address and
    // does nothing while it is empty.
    changedServer_ = change.address;
    SetFeedback("The server's identity has changed");
    ScreenController* screens = ScreenController::Instance;
    if (!screens || !screens->serverIdentity) return;
    // A headset player cannot read the log: everything needed to decide is on the panel.
    SetScreenText(screens->serverIdentity->name + "Text",
                  "Server " + change.address + "\nShows   " + change.shownFingerprint +
                      "\nPinned  " + change.pinnedFingerprint +
                      "\nIf its key changed on purpose, forget it here,\nor delete line " +
                      std::to_string(change.line) + " of " + change.file);
    screens->ShowServerIdentity();
}

void MultiplayerLauncher::ShowLostConnection(bool everConnected, DisconnectCause cause) {
    // A server that never answered is not a connection that dropped: the player's next step
    // differs (is the server running, is its address right).
    SetFeedback(everConnected ? "Disconnected from multiplayer"
                              : "Could not reach the game server");
    ScreenController* screens = ScreenController::Instance;
    if (!screens) return;
    if (screens->lostConnection) {
        // The server's own reasons, where the player can do something about them.
        const char* reason = everConnected ? "The connection to the game server dropped"
                                           : "Could not reach the game server";
        // The cases replace the general reason chosen above; other causes keep it. A session that
        // drops for an unlisted cause therefore still reads "The connection to the game server
        // dropped".
        switch (cause) {
            case DisconnectCause::TooManyFromAddress:
                reason = "Too many players from your address";
                break;
            case DisconnectCause::RateLimited:
                reason = "The server refused our message rate";
                break;
            case DisconnectCause::TooSlow:
                reason = "This device fell behind the server";
                break;
            case DisconnectCause::Idle:
                reason = "Ended after a long time without play";
                break;
            case DisconnectCause::ServerShutdown:
                reason = "The game server shut down";
                break;
            case DisconnectCause::UntrustedServer:
                reason = "The server did not prove its identity";
                break;
            default:
                break;
        }
        // The texts are found by name: a panel named "Lost" needs objects named "LostTitle" and
        // "LostText". Renaming the panel alone would leave both unfilled.
        const std::string name = screens->lostConnection->name;
        SetScreenText(name + "Title", everConnected ? "Connection lost" : "No connection");
        SetScreenText(name + "Text", reason);
    }
    screens->ShowLostConnection();
}

// Writes to the same text as the match manager, so the latest message from either one replaces the
// other's.
void MultiplayerLauncher::SetFeedback(const std::string& text) {
    if (MultiplayerGameManager::instance && MultiplayerGameManager::instance->feedbackText)
        MultiplayerGameManager::instance->feedbackText->text = text;
}

// Prefers the manager wired to this launcher and falls back on the global one. A missing manager
// or text field yields an empty string, which CreateRoom takes as a request for an open room.
std::string MultiplayerLauncher::PinText(bool newGamePin) const {
    const MultiplayerGameManager* manager =
        multiplayerGameManager ? multiplayerGameManager : MultiplayerGameManager::instance;
    if (!manager) return {};
    const TextMesh* pin = newGamePin ? manager->newGamePinCode : manager->passwordPin;
    return pin ? pin->text : std::string();
}

}  // namespace salvo
