// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/ReplayPlayer.h"

#include <algorithm>
#include <cstdio>

#include "battle/GameRecorder.h"
#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "rules/GameRules.h"
#include "scoring/ScoreController.h"

namespace salvo {
namespace {

// A recorded shot never comes sooner than this after its turn began: the missile before it
// has to be seen landing.
constexpr double kLeastThinkSeconds = 0.4;
// From a shot's launch to the turn that follows its landing.
constexpr double kShotLandsSeconds = 2.3;

}  // namespace

// The first player to wake keeps the place; a second one does not replace it.
void ReplayPlayer::Awake() {
    if (Instance == nullptr) Instance = this;
}

void ReplayPlayer::OnDestroy() {
    // Only the registered player clears the pointer, so destroying a spare one leaves the other
    // reachable.
    if (Instance == this) Instance = nullptr;
}

// Sets up the recorded game on the real boards and lets the normal battle run, with shots taken
// from the recording. The fleets go on after StartNewGame and before BeginBattle. Calling it
// during a replay starts over with the new one.
void ReplayPlayer::Play(const store::Replay& replay) {
    if (!globalController) globalController = FindGlobalController(scene());
    // Keeps its own copy, so the caller's list may change while the replay runs.
    replay_ = replay;
    next_ = 0;
    outcome_.reset();
    paused_ = false;
    pauseAt_ = -1.0;
    playerShotDue_ = -1.0;
    // Suspended before the game starts, so the replayed game is not recorded as a new one. The end
    // of the replay does not lift this; Stop does.
    if (GameRecorder* recorder = GameRecorder::Instance) recorder->suspended = true;
    globalController->isMultiplayer = false;
    globalController->testmode = false;
    globalController->difficulty = replay.difficulty;
    BoardController* board = globalController->boardController;
    board->StartNewGame();
    board->ApplyFleet(board->placementSquares, replay.playerFleet);
    board->ApplyFleet(board->enemnySquares, replay.opponentFleet);
    if (controls) controls->SetActive(true);
    // Recorded shot times count from this moment, so it must be set before the first turn is
    // planned.
    battleStart_ = scene().Clock().time;
    Log("ReplayPlayer: playing a " + replay.kind + " game of " +
        std::to_string(replay.shots.size()) + " shots, " + replay.result);
    board->BeginBattle(replay.playerFirst);
    board->UpdatePlayerEventTriggers(false);
    // When the opponent begins, its shot is asked for through NextOpponentTarget instead.
    if (replay.playerFirst) PlayerTurnBegins();
    // Play does not reset speed_, so a speed chosen in an earlier replay applies again.
    ApplyTimeScale();
    ShowStatus();
}

void ReplayPlayer::Stop() {
    // Without a replay nothing is touched, so a stray call cannot change the time scale or the
    // recorder of a normal game.
    if (!replay_) return;
    replay_.reset();
    paused_ = false;
    pauseAt_ = -1.0;
    playerShotDue_ = -1.0;
    scene().SetTimeScale(1.0);
    if (GameRecorder* recorder = GameRecorder::Instance) recorder->suspended = false;
    if (controls) controls->SetActive(false);
}

void ReplayPlayer::SetSpeed(double speed) {
    // A request for 10 becomes 8. Choosing a speed also resumes a paused replay and cancels a step
    // in progress.
    speed_ = std::clamp(speed, 0.25, 8.0);
    paused_ = false;
    pauseAt_ = -1.0;
    ApplyTimeScale();
    ShowStatus();
}

void ReplayPlayer::TogglePause() {
    paused_ = !paused_;
    pauseAt_ = -1.0;
    ApplyTimeScale();
    ShowStatus();
}

// While the replay runs, the first press only pauses it. From a pause, a press runs the clock
// until the next shot has landed and then pauses again.
void ReplayPlayer::Step() {
    if (!replay_ || outcome_) return;
    if (!paused_) {
        TogglePause();
        return;
    }
    paused_ = false;
    // Set once the next shot is fired; until then the clock runs.
    pauseAt_ = 0.0;
    ApplyTimeScale();
    ShowStatus();
}

void ReplayPlayer::ApplyTimeScale() {
    // Outside a replay a new speed is only remembered and the scene keeps its own scale.
    if (replay_) scene().SetTimeScale(paused_ ? 0.0 : speed_);
}

void ReplayPlayer::ShowStatus() {
    // The label names what the next press will do, not the present state.
    if (pauseLabel) pauseLabel->text = paused_ ? "Play" : "Pause";
    if (!statusText || !replay_) return;
    char speed[16];
    // %g drops trailing zeros, giving 0.25x, 1x or 8x.
    std::snprintf(speed, sizeof speed, "%gx", speed_);
    std::string line = "Replay: " + (replay_->playerName.empty() ? "Player" : replay_->playerName) +
                       " against " +
                       (replay_->opponentName.empty() ? "Opponent" : replay_->opponentName);
    if (outcome_)
        line += "\nOver: " + outcome_->result + ", score " + std::to_string(outcome_->score);
    else
        line += paused_ ? "\nPaused" : "\n" + std::string(speed);
    statusText->text = line;
}

void ReplayPlayer::Update() {
    if (!replay_) return;
    const double now = scene().Clock().time;
    // pauseAt_ is negative when no pause is planned and 0 while a step waits for its shot; only a
    // positive value is a time to compare.
    if (pauseAt_ > 0.0 && now >= pauseAt_) {
        pauseAt_ = -1.0;
        paused_ = true;
        ApplyTimeScale();
        ShowStatus();
    }
    if (playerShotDue_ >= 0.0 && now >= playerShotDue_) FirePlayerShot();
}

// Looks at the next shot without using it up, so PlayerTurnBegins and FirePlayerShot can both ask
// for the same one; OpenSquare moves on. It ends the replay itself when the shots run out or the
// turn is the wrong side's, and null tells the caller to do nothing.
const store::ReplayShot* ReplayPlayer::NextShot(bool byPlayer) {
    if (!replay_ || outcome_) return nullptr;
    if (next_ >= replay_->shots.size()) {
        // The recorded game stopped here: left or given up before its end.
        EndHere(replay_->result.empty() ? "surrendered" : replay_->result);
        return nullptr;
    }
    const store::ReplayShot& shot = replay_->shots[next_];
    if (shot.byPlayer != byPlayer) {
        LogNotice(std::string("ReplayPlayer: shot ") + std::to_string(next_ + 1) + " is the " +
                  (shot.byPlayer ? "player's" : "opponent's") +
                  ", but the game gives the turn to the other side; the replay ends here");
        EndHere("broken");
        return nullptr;
    }
    return &shot;
}

void ReplayPlayer::PlayerTurnBegins() {
    const store::ReplayShot* shot = NextShot(true);
    if (!shot) return;
    const double now = scene().Clock().time;
    // Keeps the recorded timing unless that comes too soon. With the battle begun at 10 and a shot
    // recorded at 5, a turn starting at 12 fires at 15, but one starting at 14.8 waits until 15.2.
    playerShotDue_ = std::max(now + kLeastThinkSeconds, battleStart_ + shot->time);
}

void ReplayPlayer::FirePlayerShot() {
    // Cleared first, or Update would fire again on the next frame.
    playerShotDue_ = -1.0;
    const store::ReplayShot* shot = NextShot(true);
    if (!shot) return;
    BoardSquare* target = OpenSquare(globalController->boardController->enemnySquares, *shot);
    if (!target) return;
    target->CheckHit();
}

// Returns the square and leaves the firing to the caller, unlike the player's shot, which is fired
// here.
BoardSquare* ReplayPlayer::NextOpponentTarget() {
    const store::ReplayShot* shot = NextShot(false);
    if (!shot) return nullptr;
    return OpenSquare(globalController->boardController->playerSquares, *shot);
}

BoardSquare* ReplayPlayer::OpenSquare(std::vector<BoardController::BoardSquareList>& squares,
                                      const store::ReplayShot& shot) {
    BoardController::BoardSquareList* target =
        BoardController::FindSquare(squares, shot.col, shot.row);
    // Advanced before the check, so a player's shot that names no open square still counts among
    // the moves in EndHere.
    ++next_;
    if (!target || target->BoardSquare->currentStatus != kSquareUntouched) {
        LogNotice(std::string("ReplayPlayer: the ") + (shot.byPlayer ? "player's" : "opponent's") +
                  " shot at (" + std::to_string(shot.col) + ", " + std::to_string(shot.row) +
                  ") names no open square; the replay ends here");
        EndHere("broken");
        return nullptr;
    }
    AfterShot();
    return target->BoardSquare;
}

void ReplayPlayer::AfterShot() {
    // Acts only when Step has set 0: a shot at 40.0 then plans the pause for 42.3. A time already
    // planned is left alone.
    if (pauseAt_ == 0.0) pauseAt_ = scene().Clock().time + kShotLandsSeconds;
}

void ReplayPlayer::GameEnds(const std::string& result) {
    // A replay that has already ended keeps its first outcome.
    if (!replay_ || outcome_) return;
    EndHere(result);
}

// Every ending passes through here, and replay_ must be set. It stays set afterwards so that the
// status line can show the result until Stop.
void ReplayPlayer::EndHere(const std::string& result) {
    Outcome outcome;
    outcome.result = result;
    if (globalController && globalController->score) {
        outcome.score = globalController->score->score;
        outcome.finalScore = globalController->score->finalScore;
    }
    // Counts the player's shots among those used so far: after player, opponent, player, opponent,
    // player it gives 3.
    outcome.moves = static_cast<int>(std::count_if(
        replay_->shots.begin(), replay_->shots.begin() + static_cast<std::ptrdiff_t>(next_),
        [](const store::ReplayShot& s) { return s.byPlayer; }));
    // From here on NextShot and GameEnds refuse further work, and ShowStatus prints the result.
    outcome_ = outcome;
    playerShotDue_ = -1.0;
    pauseAt_ = -1.0;
    paused_ = false;
    // The ending's screens and sounds run at the speed a player knows.
    scene().SetTimeScale(1.0);
    ShowStatus();
    Log("ReplayPlayer: the replay is over: " + result + ", score " + std::to_string(outcome.score) +
        ", final score " + std::to_string(outcome.finalScore) + ", " +
        std::to_string(outcome.moves) + " moves");
    // Called last, when the outcome is stored and the clock is back to normal, so the handler
    // finds a finished replay.
    if (onFinished) onFinished(outcome);
}

}  // namespace salvo
