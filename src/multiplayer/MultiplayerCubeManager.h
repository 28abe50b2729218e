// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <deque>
#include <glm/vec3.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"
#include "platform/net/NetworkStream.h"

namespace salvo {

class SceneObject;

// A player's shared match state on its network cube: the fleet, the latest shot, the first-move
// lot and the rematch and surrender pulses. The owner's copy writes it every serialisation tick;
// the peer's copy reads it.
//
// The owner is told by the cube's NetworkView (or, while the service is building the cube, by
// the NetworkInstantiationScope). A test that needs a local cube without a service adds a
// NetworkView with isMine set before this component.
class MultiplayerCubeManager : public Component, public NetworkObservable {
public:
    static constexpr int kRandomMin = -2000000;
    static constexpr int kRandomMaxExclusive = 2000000;

    bool placedShips = false;
    std::string shipPositions;
    int TargetRow = 0;
    int TargetCol = 0;
    int randomNumber = 0;
    bool wantsRematch = false;
    bool hasSurrendered = false;
    static inline SceneSlot<SceneObject> LocalPlayerInstance;

    void Awake() override;
    void OnDestroy() override;

    // Stream order: placedShips, shipPositions, TargetCol, TargetRow, randomNumber, wantsRematch,
    // hasSurrendered. A value of another type throws StreamTypeError after the earlier fields
    // have taken their new values.
    void SerializeState(NetworkStream& stream, const MessageInfo& info) override;
    void OnStateApplied() override;
    void CalculateRandomNumber();

    // The peer's copy: every shot its ticks carried, oldest first. A slow or lossy link hands
    // over several ticks between two frames; read only at a frame, a shot would be lost.
    struct Shot {
        int col = 0;
        int row = 0;
        glm::vec3 position{0.0f};
    };
    std::deque<Shot> shotsReceived;

private:
    glm::vec3 lastPosition_{0.0f};
};

}  // namespace salvo
