// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

namespace salvo {

class SceneObject;

enum class DisconnectCause {
    None,
    ClientRequest,
    ClientTimeout,
    ServerTimeout,
    ServerShutdown,
    ServerUnreachable,
    ProtocolError,
    // The server's key is not the one pinned for its address, or it did not prove it.
    UntrustedServer,
    // The server's own refusals that the player can act on.
    TooManyFromAddress,
    RateLimited,
    TooSlow,
    Idle,
};

[[nodiscard]] inline bool IsTimeout(DisconnectCause cause) {
    return cause == DisconnectCause::ClientTimeout || cause == DisconnectCause::ServerTimeout;
}

struct RoomOptions {
    bool isVisible = true;
    bool isOpen = true;
    int maxPlayers = 2;
};

struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    // The room's name is its owner's, proven by the owner's key.
    bool ownerVerified = false;
};

// Where the room list last shown stands among the lobby's pages; page counts from 0.
struct RoomListPages {
    int page = 0;
    int pageCount = 1;
};

// A player's or an open room's name as players see it: one its owner has not proven says so.
[[nodiscard]] inline std::string ShownPlayerName(const std::string& name, bool verified) {
    return verified ? name : name + " (unverified)";
}

// A server whose key differs from the one pinned for its address, in the form a player checks:
// fingerprints as ssh shows them, and the pin's file and line.
struct ServerIdentityChange {
    std::string address;
    std::string shownFingerprint;
    std::string pinnedFingerprint;
    std::string file;
    std::size_t line = 0;
};

// What the service knows of the last disconnect beyond its cause.
struct DisconnectReport {
    // The service's own words, for the log.
    std::string message;
    std::optional<ServerIdentityChange> identityChange;
};

struct NetPlayer {
    int actorNumber = 0;
    // As players see it: an unproven name says so.
    std::string nickName;
    // The name is proven by the player's key.
    bool verified = false;
};

// A watched match's shot as the server resolved it: the shooter's actor, the square, the hit,
// and the sunk ship's initial ("" when none sank).
struct WatchedShot {
    int actor = 0;
    int col = 1;
    int row = 1;
    bool hit = false;
    std::string sunk;
};

// A player's fleet as a placement string, shown to watchers once the match is over.
struct RevealedFleet {
    int actor = 0;
    std::string placement;
};

// Events of the networking service; a component implements the ones it cares about and registers
// itself with NetworkService::AddCallbackTarget. All run on the main thread.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int code, const std::string& message) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int code, const std::string& message) {}
    virtual void OnPlayerEnteredRoom(const NetPlayer& player) {}
    virtual void OnPlayerLeftRoom(const NetPlayer& player) {}
    virtual void OnMasterClientSwitched(const NetPlayer& master) {}
    virtual void OnQuickChat(const NetPlayer& from, int phrase) {}
    virtual void OnDisconnected(DisconnectCause cause) {}
    // Watching a room: in, with its players so far.
    virtual void OnWatchStarted(const std::string& roomName,
                                const std::vector<NetPlayer>& players) {}
    virtual void OnWatchedShot(const WatchedShot& shot) {}
    // The winner's actor, 0 when a player left before the end.
    virtual void OnWatchedMatchOver(int winnerActor, const std::vector<RevealedFleet>& fleets) {}
    // How many watch the room this client is in, as a player or as a watcher.
    virtual void OnWatchersChanged(int count) {}
};

// The room-based real-time multiplayer service.
class NetworkService {
public:
    virtual ~NetworkService() = default;

    virtual void SetGameVersion(const std::string& version) = 0;
    virtual void ConnectUsingSettings() = 0;
    [[nodiscard]] virtual bool IsConnected() const = 0;
    virtual void JoinLobby() = 0;
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name) = 0;
    virtual void LeaveRoom() = 0;
    virtual void Disconnect() = 0;
    [[nodiscard]] virtual bool InRoom() const = 0;
    [[nodiscard]] virtual bool IsMasterClient() const = 0;

    [[nodiscard]] virtual std::string NickName() const = 0;
    virtual void SetNickName(const std::string& nickName) = 0;
    virtual void SetAutomaticallySyncScene(bool enabled) = 0;

    // Creates the template here and on every other member of the room, owned by this client;
    // returns nullptr outside a room or for an unknown template.
    virtual SceneObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                                     const glm::quat& rotation) = 0;

    // The room's other members, in the order they joined.
    [[nodiscard]] virtual std::vector<NetPlayer> OtherPlayers() const { return {}; }
    // Whether this client's own name is proven on the server it is connected to.
    [[nodiscard]] virtual bool IsVerified() const { return false; }
    // Whether this client claims its name with a key, which the server may accept or not.
    [[nodiscard]] virtual bool HasIdentity() const { return false; }
    [[nodiscard]] virtual RoomListPages RoomListPage() const { return {}; }
    // Asks for another page of the lobby's rooms; it arrives as a room-list update.
    virtual void RequestRoomListPage(int page) {}
    // Sends one of the quick-chat lines to the others in the room.
    virtual void SendQuickChat(int phrase) {}
    // Enters the room of that name to watch its match, not to play.
    virtual void WatchRoom(const std::string& name) {}
    [[nodiscard]] virtual bool Watching() const { return false; }

    // Kept until the next connect; OnDisconnected may read it.
    [[nodiscard]] virtual DisconnectReport LastDisconnect() const { return {}; }
    // Drops the pinned key of the server at `address`, so that the next connect pins the key it
    // shows; false, logged, when that could not be done.
    virtual bool ForgetServer(const std::string& address) { return false; }

    virtual void AddCallbackTarget(NetworkCallbacks* target) = 0;
    virtual void RemoveCallbackTarget(NetworkCallbacks* target) = 0;
};

}  // namespace salvo
