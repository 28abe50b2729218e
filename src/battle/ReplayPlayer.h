// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardController.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"
#include "platform/services/store/Replay.h"

namespace salvo {

class BoardSquare;
class GlobalController;
class SceneObject;
class TextMesh;

// Plays a recorded game through the real battle: the same grids, missiles, sounds and score,
// the shots taken from the recording instead of the pointer and the computer's aim. It runs the
// scene's clock at 1x, 2x or 4x, pauses it, and steps one shot at a time.
class ReplayPlayer : public Component {
public:
    static inline SceneSlot<ReplayPlayer> Instance;

    // How the played game ended, read from the scene as the game itself would show it.
    struct Outcome {
        std::string result;
        int score = 0;
        int finalScore = 0;
        int moves = 0;
    };

    GlobalController* globalController = nullptr;
    // Shown while a replay plays: its speed, pause and step buttons and its status line.
    SceneObject* controls = nullptr;
    TextMesh* statusText = nullptr;
    // Reads "Pause", or "Play" while paused.
    TextMesh* pauseLabel = nullptr;
    // Called once the played game is over (tests and the command line wait for it).
    std::function<void(const Outcome&)> onFinished;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Starts the recorded battle in place of whatever the scene shows.
    void Play(const store::Replay& replay);
    // Leaves the replay; the caller shows the menu.
    void Stop();
    void SetSpeed(double speed);
    void TogglePause();
    // While paused: plays on until the next shot has landed, then pauses again.
    void Step();

    [[nodiscard]] bool Playing() const { return replay_.has_value(); }
    [[nodiscard]] bool Paused() const { return paused_; }
    [[nodiscard]] double Speed() const { return speed_; }
    [[nodiscard]] const std::optional<Outcome>& Finished() const { return outcome_; }
    // The recorded shots fired so far.
    [[nodiscard]] std::size_t ShotsPlayed() const { return next_; }

    // The battle's hooks. The player's turn has begun: the recording's next shot follows.
    void PlayerTurnBegins();
    // The opponent's square for its turn; nullptr when the recording has none (its game ended
    // there).
    [[nodiscard]] BoardSquare* NextOpponentTarget();
    // The game on the grids ended: "won" or "lost".
    void GameEnds(const std::string& result);

private:
    [[nodiscard]] const store::ReplayShot* NextShot(bool byPlayer);
    void FirePlayerShot();
    // The shot's square when it is still open, counted as fired; otherwise the replay ends.
    [[nodiscard]] BoardSquare* OpenSquare(std::vector<BoardController::BoardSquareList>& squares,
                                          const store::ReplayShot& shot);
    void AfterShot();
    void ApplyTimeScale();
    void ShowStatus();
    void EndHere(const std::string& result);

    std::optional<store::Replay> replay_;
    std::size_t next_ = 0;
    double battleStart_ = 0.0;
    // The player's shot waits for this game time; negative while it is not the player's turn.
    double playerShotDue_ = -1.0;
    double speed_ = 1.0;
    bool paused_ = false;
    // Stepping: the game time at which the stepped shot has landed.
    double pauseAt_ = -1.0;
    std::optional<Outcome> outcome_;
};

}  // namespace salvo
