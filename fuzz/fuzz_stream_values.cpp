// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The values of one state tick, decoded as ObjectState carries them and then read by a peer's
// network cube, the reader the game runs. A value of the wrong type must stop the reading there:
// the fields before it take the tick's values, the ones after it keep theirs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "multiplayer/MultiplayerCubeManager.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetworkStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/protocol/MessageCodec.h"

namespace {

using namespace salvo;

MultiplayerCubeManager& PeerCube() {
    // Kept for the whole run; rebuilding a scene per input would drown the decoding.
    static Scene* scene = new Scene();
    static MultiplayerCubeManager* cube = [] {
        NetworkInstantiationScope scope({1, 2, false, "MultiplayerCube"});
        SceneObject& object = scene->CreateObject("MultiplayerCube");
        object.AddComponent<NetworkView>();
        return &object.AddComponent<MultiplayerCubeManager>();
    }();
    return *cube;
}

// The cube reads bool, string, three ints and two bools; how many of the tick's leading values
// have those types.
std::size_t ReadableValues(const std::vector<StreamValue>& values) {
    static constexpr std::size_t kTypes[] = {0, 2, 1, 1, 1, 0, 0};
    std::size_t count = 0;
    while (count < 7 && count < values.size() && values[count].index() == kTypes[count]) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto decoded = net::DecodeStreamValues({data, size});
    if (!decoded) {
        if (decoded.Error().empty()) std::abort();
        return 0;
    }
    const std::vector<StreamValue>& values = decoded.Value();
    auto again = net::DecodeStreamValues(net::EncodeStreamValues(values));
    if (!again || !(again.Value() == values)) std::abort();

    MultiplayerCubeManager& cube = PeerCube();
    cube.placedShips = false;
    cube.shipPositions = "untouched";
    cube.TargetCol = cube.TargetRow = cube.randomNumber = -7;
    cube.wantsRematch = cube.hasSurrendered = false;
    NetworkStream stream(false, values);
    bool stopped = false;
    try {
        cube.SerializeState(stream, {});
    } catch (const StreamTypeError&) {
        stopped = true;
    }
    const std::size_t readable = ReadableValues(values);
    if (stopped != (readable < 7)) std::abort();
    const bool stringRead = cube.shipPositions != "untouched" || readable > 1;
    if (stringRead != (readable > 1)) std::abort();
    if (readable < 3 && cube.TargetCol != -7) std::abort();
    if (readable < 5 && cube.randomNumber != -7) std::abort();
    if (readable == 7 && cube.randomNumber != std::get<std::int32_t>(values[4])) std::abort();
    return 0;
}
