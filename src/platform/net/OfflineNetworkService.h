// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "platform/net/NetworkService.h"

namespace salvo {

class Scene;

// The networking service when no server is reachable or configured: the nickname can be set and
// read, and every connect attempt ends in a disconnect event.
class OfflineNetworkService : public NetworkService {
public:
    explicit OfflineNetworkService(Scene& scene) : scene_(scene) {}

    void SetGameVersion(const std::string& version) override { gameVersion_ = version; }
    void ConnectUsingSettings() override;
    [[nodiscard]] bool IsConnected() const override { return false; }
    void JoinLobby() override {}
    // No OnCreateRoomFailed follows, so a caller must not wait for an answer.
    void CreateRoom(const std::string&, const RoomOptions&) override {}
    void JoinRoom(const std::string&) override {}
    void LeaveRoom() override {}
    void Disconnect() override {}
    [[nodiscard]] bool InRoom() const override { return false; }
    [[nodiscard]] bool IsMasterClient() const override { return false; }
    [[nodiscard]] std::string NickName() const override { return nickName_; }
    void SetNickName(const std::string& nickName) override { nickName_ = nickName; }
    void SetAutomaticallySyncScene(bool) override {}
    SceneObject* Instantiate(const std::string&, const glm::vec3&, const glm::quat&) override {
        return nullptr;
    }
    void AddCallbackTarget(NetworkCallbacks* target) override;
    void RemoveCallbackTarget(NetworkCallbacks* target) override;

    [[nodiscard]] const std::string& GameVersion() const { return gameVersion_; }

private:
    // Not owned. The event posted to it captures this service, which must still exist when that
    // event runs.
    Scene& scene_;
    std::string gameVersion_;
    std::string nickName_;
    // Not owned: a target has to be removed before it is destroyed.
    std::vector<NetworkCallbacks*> targets_;
};

}  // namespace salvo
