// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"
#include "platform/net/NetworkService.h"

namespace salvo {

class MultiplayerGameManager;
class SceneObject;
class TextMesh;
struct Template;

// The game's contact with the networking service outside a running match: connects, joins the
// lobby, keeps the room list on screen, creates and joins two-player rooms, and hands over to the
// match flow once this client is in a room.
class MultiplayerLauncher : public Component, public NetworkCallbacks {
public:
    MultiplayerGameManager* multiplayerGameManager = nullptr;
    static inline SceneSlot<MultiplayerLauncher> Instance;
    std::string gameVersion = "1";
    bool isPrivateGame = false;
    const Template* roomListTemplate = nullptr;
    std::vector<SceneObject*> roomListGOs;
    SceneObject* roomListParent = nullptr;
    // The lobby's pages: "Page 2 of 3" and the buttons to the neighbouring pages.
    TextMesh* roomListPageText = nullptr;
    // Says so when the server did not accept the key the player's name was claimed with.
    TextMesh* identityText = nullptr;
    SceneObject* previousPageButton = nullptr;
    SceneObject* nextPageButton = nullptr;
    // Where the opponent's name shows in a two-player game.
    struct OpponentLabel {
        TextMesh* text = nullptr;
        SceneObject* checkMark = nullptr;
        std::string prefix;
    };
    std::vector<OpponentLabel> opponentLabels;

    void Awake() override;
    void OnDestroy() override;

    // Called by the connectivity probe once the device is online.
    void Connect();
    // A private room named by the new-game PIN, or an open one named after the nickname.
    void CreateRoom();
    void ConnectToSetGame();
    void ConnectToPasswordGame();
    void ConnectToLobbyGame(const std::string& _roomname);
    // The identity screen's button: trusts the key the server showed and connects again.
    void ForgetServerAndReconnect();
    void NextRoomListPage();
    void PreviousRoomListPage();

    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(int code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    void OnDisconnected(DisconnectCause cause) override;

private:
    // The connect-first rule of the room operations: true when connected; otherwise starts a
    // connection and the caller drops its action.
    bool ConnectedOrConnect();
    void JoinByName(const std::string& roomName);
    void SetFeedback(const std::string& text);
    // The lost-connection screen says whether a session dropped or none was ever made.
    void ShowLostConnection(bool everConnected, DisconnectCause cause);
    void ShowServerIdentity(const ServerIdentityChange& change);
    void SetScreenText(const std::string& object, const std::string& text);
    void ShowRoomListPages();
    // Shows the room's other member on every opponent label; none clears them.
    void ShowOpponent();
    [[nodiscard]] bool Watching() const;
    [[nodiscard]] std::string PinText(bool newGamePin) const;

    NetworkService* registeredWith_ = nullptr;
    bool connected_ = false;
    // The address the identity screen shows, which its button forgets.
    std::string changedServer_;
};

}  // namespace salvo
