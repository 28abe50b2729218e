// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneSlot.h"
#include "platform/services/PlatformServices.h"

namespace salvo {

class SceneObject;
class MultiplayerLauncher;
class BoardController;
class PlayController;
class SoundController;
class TextScreensController;
class ScoreController;
class LeaderboardController;
class FleetIndicatorController;

// The hub of the running game: survives scene loads, prepares the headset, holds the game kind,
// the difficulty and the self-play counters, and references every other controller.
class GlobalController : public Component {
public:
    // One recorded self-play game.
    struct TestResult {
        int difficulty = 0;
        int moves = 0;
    };

    GlobalController();

    static inline SceneSlot<GlobalController> Instance;
    MultiplayerLauncher* multiplayerLauncher = nullptr;
    std::string PlayerName;
    BoardController* boardController = nullptr;
    PlayController* playController = nullptr;
    SoundController* sound = nullptr;
    TextScreensController* text = nullptr;
    ScoreController* score = nullptr;
    LeaderboardController* leaderboard = nullptr;
    FleetIndicatorController* fleetIndicators = nullptr;
    bool isMultiplayer = false;
    SceneObject* headsetPointer = nullptr;
    bool testmode = false;
    int difficulty = 3;
    int targetTests = 100;
    int gameCount = 0;
    int moveCount = 0;
    std::vector<TestResult> testResultsList;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Raises the display to the highest refresh rate it reports, once it reports any.
    Routine SetFrequency();
    void GetLoggedInUserCallback(const PlatformMessage<PlatformUser>& msg);
    void ShowHeadsetPointer();
    // 0 starts a two-player match, any other value a game against the computer.
    void StartNewGame(int difficulty);
    // Tells the peer which square the player fired at, through the local network cube.
    void UpdateTargetCube(int col, int row);
    void StartTestGame(int difficulty);
    void AddTestGame(int difficulty, int movecount);

private:
    void FindControllers();

    // A duplicate brought by a scene load removes itself and must not run the start-up.
    bool duplicate_ = false;
};

// The scene's global controller, found by its tag; nullptr when there is none.
[[nodiscard]] GlobalController* FindGlobalController(const Scene& scene);

}  // namespace salvo
