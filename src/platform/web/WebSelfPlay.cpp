// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The self-play run in wasm under node: the whole game in a headless scene, the computer playing
// itself GAMES times at DIFFICULTY from SEED, printing the same statistics as
// `salvo --selfplay GAMES --difficulty DIFFICULTY --seed SEED --jobs 1`, which scripts/build-web
// compares with the desktop build's.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/SelfPlayCommand.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "scene/SalvoScene.h"

int main(int argc, char** argv) {
    using namespace salvo;
    if (argc != 4) {
        std::fprintf(stderr, "usage: salvo_web_selfplay GAMES DIFFICULTY SEED\n");
        return 2;
    }
    const int games = std::atoi(argv[1]);
    const int difficulty = std::atoi(argv[2]);
    const auto seed = static_cast<std::uint64_t>(std::strtoull(argv[3], nullptr, 10));
    if (games < 1 || difficulty < 1 || difficulty > 3) {
        std::fprintf(stderr, "salvo_web_selfplay: 1 game or more, difficulty 1 to 3\n");
        return 2;
    }
    SetLogToStderr(false);
    Random::Seed(seed);
    Scene scene;
    HeadlessVrRuntime vr;
    OfflineNetworkService network(scene);
    // No leaderboards and no connectivity probe: a self-play run needs neither.
    scene.seams.vr = &vr;
    scene.seams.network = &network;
    SceneOptions options;
    options.assetDir = "";
    BuildSalvoScene(scene, options);
    SelfPlayCommand selfPlay(scene, games, difficulty);
    HeadlessRunner runner(scene, {});
    return selfPlay.Run(runner, std::cout, std::cerr);
}
