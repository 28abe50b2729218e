// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "control/GlobalController.h"

#include <optional>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/vr/VrRuntime.h"
#include "presentation/FleetIndicatorController.h"
#include "presentation/SoundController.h"
#include "scoring/LeaderboardController.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"

namespace salvo {
namespace {

// Keeps the one object through which the game's controllers reach each other and the mode flags
// they share. Awake claims Instance and carries the object across scene loads; Start then prepares
// the headset, asks for the logged-in user and finds the other controllers by tag. A second copy
// marks itself as a duplicate and does none of this. Later calls start games, pass the player's
// target to the network cube and collect test results.
constexpr double kShowPointerDelay = 2.0;

// Fills the reference from the object carrying the tag, unless the scene already set it.
template <typename T>
void FindByTagIfUnset(Scene& scene, T*& field, const char* tag) {
    // A reference set in the scene wins over the tag search. If the tag or the component is not
    // found, the field stays null.
    if (field) return;
    if (SceneObject* object = scene.FindWithTag(tag)) field = object->GetComponent<T>();
}

}  // namespace

// Searches the scene on each call and does not fall back on Instance; the result is null when the
// object or its component is absent.
GlobalController* FindGlobalController(const Scene& scene) {
    SceneObject* object = scene.FindWithTag("GlobalController");
    return object != nullptr ? object->GetComponent<GlobalController>() : nullptr;
}

GlobalController::GlobalController() {
    RegisterInvokable("ShowHeadsetPointer", [this] { ShowHeadsetPointer(); });
}

void GlobalController::Awake() {
    if (!Instance) {
        Log("Setting Instance");
        scene().DontDestroyOnLoad(gameObject());
        Instance = this;
    } else if (Instance != this) {
        // Destroy does not remove the object at once, so the flag keeps Start from setting
        // everything up a second time in the meantime.
        duplicate_ = true;
        scene().Destroy(&gameObject());
    }
}

void GlobalController::OnDestroy() {
    // Only the owner clears the pointer; the end of a duplicate must leave the surviving
    // controller in place.
    if (Instance == this) Instance = nullptr;
}

void GlobalController::Start() {
    if (duplicate_) return;
    // The headset, the platform services and the network are each optional, and whatever depends
    // on a missing one is skipped.
    VrRuntime* vr = scene().seams.vr;
    if (vr) vr->SetFoveationLevel(FoveationLevel::High);
    StartRoutine(SetFrequency());
    if (PlatformServices* services = scene().seams.services) {
        services->InitializeAsync(std::nullopt);
        services->GetLoggedInUser(
            [this](const PlatformMessage<PlatformUser>& msg) { GetLoggedInUserCallback(msg); });
    }
    FindControllers();
    if (vr && vr->IsDevelopmentRun()) {
        Invoke("ShowHeadsetPointer", kShowPointerDelay);
        vr->Recenter();
    }
}

void GlobalController::FindControllers() {
    FindByTagIfUnset(scene(), boardController, "BoardController");
    FindByTagIfUnset(scene(), playController, "PlayController");
    FindByTagIfUnset(scene(), sound, "SoundController");
    FindByTagIfUnset(scene(), text, "TextScreensController");
    FindByTagIfUnset(scene(), score, "ScoreController");
    FindByTagIfUnset(scene(), leaderboard, "LeaderboardController");
    FindByTagIfUnset(scene(), fleetIndicators, "FieldIndicatorController");
}

Routine GlobalController::SetFrequency() {
    // The list of rates may still be empty at startup, so the routine waits frame by frame until
    // it is filled. Without a headset it ends at once.
    VrRuntime* vr = scene().seams.vr;
    if (!vr) co_return;
    while (vr->AvailableRefreshRates().empty()) co_await NextFrame{};
    // Starts from the current rate, so the choice never goes below it: at 72 with 60, 72 and 90 on
    // offer, 90 is set.
    float kept = vr->CurrentRefreshRate();
    for (float rate : vr->AvailableRefreshRates())
        if (rate > kept) kept = rate;
    vr->SetRefreshRate(kept);
}

void GlobalController::GetLoggedInUserCallback(const PlatformMessage<PlatformUser>& msg) {
    if (msg.isError) {
        LogNotice("ERROR: " + msg.ToString());
        return;
    }
    // The platform id, not a display name, becomes the player's name and the network nickname.
    // After an error both stay as they were.
    PlayerName = msg.data.id;
    if (NetworkService* network = scene().seams.network) network->SetNickName(PlayerName);
}

void GlobalController::ShowHeadsetPointer() {
    if (headsetPointer) headsetPointer->SetActive(true);
}

void GlobalController::StartNewGame(int difficulty) {
    // Difficulty 0 selects the two-player game; any other value is a game against the computer.
    isMultiplayer = difficulty == 0;
    // A game a person plays after a self-play run must have its missiles, delays and sounds back.
    testmode = false;
    boardController->StartNewGame();
}

void GlobalController::UpdateTargetCube(int col, int row) {
    SceneObject* cube = MultiplayerCubeManager::LocalPlayerInstance;
    if (!cube) {
        Log("GlobalController::UpdateTargetCube: no local network cube; the shot is not sent");
        return;
    }
    // Without a manager the shot still goes out; only a manager that says the game is not running
    // holds it back.
    if (MultiplayerGameManager::instance && !MultiplayerGameManager::instance->gameStarted) {
        Log("GlobalController::UpdateTargetCube: the match is over; the shot is not sent");
        return;
    }
    // The target is sent twice over: as the cube's position, where column 4, row 7 becomes (4, 7,
    // 0), and as the two fields set below.
    cube->transform().SetPosition(
        glm::vec3(static_cast<float>(col), static_cast<float>(row), 0.0f));
    auto* state = cube->GetComponent<MultiplayerCubeManager>();
    state->TargetCol = col;
    state->TargetRow = row;
}

void GlobalController::StartTestGame(int difficulty) { boardController->StartTestGame(difficulty); }

// Results only accumulate here, one entry for each finished call, in the order they were added.
void GlobalController::AddTestGame(int difficulty, int movecount) {
    testResultsList.push_back(TestResult{difficulty, movecount});
}

}  // namespace salvo
