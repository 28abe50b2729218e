// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkStream.h"
#include "platform/net/NetworkView.h"

namespace salvo {

class Scene;

// Where and how the game reaches salvo-server.
struct EnetNetworkSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = net::kDefaultPort;
    // The player's identity; the name is given only with a key.
    std::optional<std::string> userName;
    net::ClientCredentials credentials;
    // ENet's peer time-out in milliseconds; 0 keeps ENet's own.
    std::uint32_t timeoutMinimumMs = 0;
    std::uint32_t timeoutMaximumMs = 0;
};

// The networking service over NetClient: polls the connection in the scene's event pump, so
// every event reaches the game on the main thread; builds networked objects from the scene's
// templates; streams the state and transform of owned objects at the protocol's serialisation
// rate and applies the peers' state to their copies.
class EnetNetworkService : public NetworkService {
public:
    EnetNetworkService(Scene& scene, EnetNetworkSettings settings);
    ~EnetNetworkService() override;
    EnetNetworkService(const EnetNetworkService&) = delete;
    EnetNetworkService& operator=(const EnetNetworkService&) = delete;

    void SetGameVersion(const std::string& version) override { gameVersion_ = version; }
    // The name a key proves, for the sessions connected from now on.
    void SetUserName(std::optional<std::string> name) { settings_.userName = std::move(name); }
    void ConnectUsingSettings() override;
    [[nodiscard]] bool IsConnected() const override;
    void JoinLobby() override;
    void CreateRoom(const std::string& name, const RoomOptions& options) override;
    void JoinRoom(const std::string& name) override;
    void LeaveRoom() override;
    void Disconnect() override;
    [[nodiscard]] bool InRoom() const override;
    [[nodiscard]] bool IsMasterClient() const override;
    [[nodiscard]] std::string NickName() const override { return nickName_; }
    void SetNickName(const std::string& nickName) override { nickName_ = nickName; }
    void SetAutomaticallySyncScene(bool enabled) override { syncScene_ = enabled; }
    SceneObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                             const glm::quat& rotation) override;
    [[nodiscard]] std::vector<NetPlayer> OtherPlayers() const override;
    [[nodiscard]] bool IsVerified() const override;
    [[nodiscard]] bool HasIdentity() const override {
        return settings_.userName.has_value() && settings_.credentials.userKey != nullptr;
    }
    [[nodiscard]] RoomListPages RoomListPage() const override { return roomListPages_; }
    // Asks only a server that has told of its pages.
    void RequestRoomListPage(int page) override;
    void SendQuickChat(int phrase) override;
    void WatchRoom(const std::string& name) override;
    [[nodiscard]] bool Watching() const override;
    [[nodiscard]] DisconnectReport LastDisconnect() const override { return lastDisconnect_; }
    bool ForgetServer(const std::string& address) override;
    void AddCallbackTarget(NetworkCallbacks* target) override;
    void RemoveCallbackTarget(NetworkCallbacks* target) override;

    // One pass of the event pump: delivers what arrived, then sends the owned objects' state
    // when a serialisation tick is due. Public for tests that drive the service by hand.
    void Pump();

    [[nodiscard]] std::size_t NetworkedObjectCount() const { return objects_.size(); }

private:
    struct Networked {
        SceneObject* object = nullptr;
        NetworkView* view = nullptr;
        // What the owner sent last, and when (steady clock, seconds).
        std::vector<StreamValue> lastValues;
        std::optional<net::Transform> lastTransform;
        double lastSendTime = -1.0;
    };

    void Dispatch(net::NetEvent& event);
    void OnServerMessage(net::ServerMessage& message);
    void OnRoomJoined(net::RoomJoined& joined);
    void OnPlayerLeft(const net::PlayerLeft& left);
    void OnRemoteInstantiate(const net::Instantiate& message);
    void OnObjectState(const net::ObjectState& state);
    void OnDisconnected(const net::DisconnectedEvent& event);
    SceneObject* Build(const std::string& templateName, const NetworkIdentity& identity,
                       const net::Transform& transform);
    void SendOwnedState();
    void RemoveObject(std::uint32_t viewId);
    void RemoveObjectsOf(std::int32_t actor);
    void RemoveAllObjects();
    template <typename Handler>
    void Notify(Handler&& handler);

    Scene& scene_;
    EnetNetworkSettings settings_;
    DisconnectReport lastDisconnect_;
    RoomListPages roomListPages_;
    // The last room list, with what its details added.
    std::vector<RoomInfo> listedRooms_;
    bool serverSendsDetails_ = false;
    std::unique_ptr<net::NetClient> client_;
    std::string gameVersion_;
    std::string nickName_;
    bool syncScene_ = false;
    std::vector<NetworkCallbacks*> targets_;
    std::map<std::uint32_t, Networked> objects_;
    // The pump hook and posted notifications; last, so they go before anything they use.
    Subscription subscription_;
};

}  // namespace salvo
