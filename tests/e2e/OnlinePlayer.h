// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "multiplayer/ConnectivityProbe.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/EnetNetworkService.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/ButtonController.h"
#include "presentation/ScreenController.h"
#include "scene/SalvoScene.h"
#include "support/SceneSteps.h"
#include "support/TestKeys.h"
#include "support/TestPaths.h"

namespace salvo::testing {

// One player's headless game connected to a server on loopback, driven as the player would:
// the pointer on buttons and squares, the controller's back button. The player's key is its
// name's, as a real player's is its own.
struct OnlinePlayer {
    // With `pins`, the player pins the servers' keys there, as the game does in its config folder.
    OnlinePlayer(const std::string& nick, std::uint16_t port, std::uint32_t timeoutMs = 0,
                 std::shared_ptr<const store::KnownServers> pins = nullptr)
        : network(scene, EnetNetworkSettings{"127.0.0.1",
                                             port,
                                             nick,
                                             {TestKey(nick), {}, std::move(pins)},
                                             timeoutMs,
                                             timeoutMs}) {
        scene.seams.vr = &vr;
        scene.seams.network = &network;
        network.SetNickName(nick);
        SceneOptions options;
        options.ambient = false;
        options.assetDir = TestSourceDir() + "/assets";
        BuildSalvoScene(scene, options);
    }
    ~OnlinePlayer() {
        // The scene's components unregister from the service while they are destroyed.
        scene.Load([](Scene&) {});
    }
    OnlinePlayer(const OnlinePlayer&) = delete;
    OnlinePlayer& operator=(const OnlinePlayer&) = delete;

    void Step() { scene.Step(kFrame); }
    // Runs the action inside this player's scene, as the pointer's events would.
    template <typename F>
    void Run(F&& action) {
        scene.MakeCurrent();
        action();
    }

    // The single instances of this player's scene.
    GlobalController& Global() { return *In(GlobalController::Instance); }
    ScreenController& Screens() { return *In(ScreenController::Instance); }
    ButtonController& Buttons() { return *In(ButtonController::Instance); }
    MultiplayerGameManager& Manager() { return *In(MultiplayerGameManager::instance); }
    BoardController& Board() { return *Global().boardController; }
    MultiplayerCubeManager* LocalCube() {
        SceneObject* cube = In(MultiplayerCubeManager::LocalPlayerInstance);
        return cube ? cube->GetComponent<MultiplayerCubeManager>() : nullptr;
    }
    std::string Feedback() { return Manager().feedbackText->text; }

    // Enemy squares the pointer can fire at now.
    std::vector<BoardSquare*> OpenEnemySquares() {
        std::vector<BoardSquare*> open;
        for (auto& record : Board().enemnySquares) {
            auto* trigger = record.GO->GetComponent<PointerTrigger>();
            if (trigger && trigger->enabled && record.GO->activeInHierarchy())
                open.push_back(record.BoardSquare);
        }
        return open;
    }

    // Clicks, as the pointer would, an enemy square whose trigger is on: a ship part when
    // `hit`, open water otherwise. False when no such square is selectable now.
    bool Fire(bool hit) {
        for (BoardSquare* square : OpenEnemySquares()) {
            if (square->hasPart != hit) continue;
            Run([&] { square->gameObject().GetComponent<PointerTrigger>()->onPointerClick(); });
            return true;
        }
        return false;
    }

    // Aims the pointer at the named button and pulls the trigger: nothing happens when the
    // button is not on screen. False when the scene has no such button.
    bool Press(const std::string& name) {
        SceneObject* button = FindSceneObject(scene, name);
        if (!button) return false;
        Run([&] {
            scene.Pointer().AimAt(*button);
            scene.Pointer().Click();
        });
        return true;
    }

    // Presses a button that asks for a second press (surrender, back in a battle) twice, a frame
    // apart, as a player who means it would.
    bool PressConfirmed(const std::string& name) {
        if (!Press(name)) return false;
        Step();
        return Press(name);
    }

    // The controller's back button held for one frame, which opens the back-button panel.
    void PressControllerBack() {
        vr.backPressed = true;
        Step();
        vr.backPressed = false;
    }

    // The labelled buttons the player can see now.
    std::vector<std::string> VisibleButtons() {
        std::vector<std::string> names;
        for (PointerTrigger* trigger : scene.FindAll<PointerTrigger>()) {
            SceneObject& object = trigger->gameObject();
            if (!object.activeInHierarchy() || !trigger->enabled) continue;
            if (FindSceneObject(scene, object.name + "Label")) names.push_back(object.name);
        }
        return names;
    }

    Scene scene;
    HeadlessVrRuntime vr;
    EnetNetworkService network;

private:
    template <typename T>
    T* In(const SceneSlot<T>& slot) {
        scene.MakeCurrent();
        return slot;
    }
};

// Steps the players' scenes frame by frame, game time running at most `speedUp` times real time:
// at sixteen a 2 s pulse in the shared state still spans a few network ticks (every 50 ms).
class MatchClock {
public:
    // A wait of N game seconds lasts at least N / kPatientSpeedUp seconds of real time.
    static constexpr double kPatientSpeedUp = 4.0;

    explicit MatchClock(double speedUp = 16.0) : speedUp_(speedUp) {}

    // Steps until `done`, giving up only once `gameSeconds` of game time are spent and a quarter of
    // them has passed in real time too: what arrives over the network or from a timer in real time
    // gets as long as at a quarter of the speed, however fast the frames go.
    bool StepUntil(const std::vector<OnlinePlayer*>& players, const std::function<bool()>& done,
                   double gameSeconds) {
        const Clock::time_point began = Clock::now();
        const auto patience = std::chrono::duration<double>(gameSeconds / kPatientSpeedUp);
        for (double t = 0.0; t < gameSeconds || Clock::now() - began < patience; t += kFrame) {
            if (done()) return true;
            Frame(players, began, t);
        }
        return done();
    }

    // Exactly `gameSeconds` of game time, for what must happen within them (a missile still on its
    // way, a pulse not yet over).
    void Step(const std::vector<OnlinePlayer*>& players, double gameSeconds) {
        const Clock::time_point began = Clock::now();
        for (double t = 0.0; t < gameSeconds; t += kFrame) Frame(players, began, t);
    }

private:
    using Clock = std::chrono::steady_clock;

    void Frame(const std::vector<OnlinePlayer*>& players, Clock::time_point began, double t) {
        for (OnlinePlayer* player : players) player->Step();
        const auto due = began + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>((t + kFrame) / speedUp_));
        std::this_thread::sleep_until(due);
    }

    double speedUp_;
};

}  // namespace salvo::testing
