// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/PlayController.h"

#include <algorithm>
#include <utility>

#include "battle/GameRecorder.h"
#include "battle/ReplayPlayer.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/vr/VrRuntime.h"
#include "presentation/ButtonController.h"
#include "presentation/MissedMissile.h"
#include "presentation/ScreenController.h"
#include "presentation/SoundController.h"
#include "rules/GameRules.h"
#include "scoring/LeaderboardController.h"
#include "scoring/ScoreController.h"
#include "scoring/WonScreen.h"

namespace salvo {

namespace {

// Runs the battle as a loop of named steps, most of them delayed on the scene clock. PlayerTurn
// and EnemyTurn open a turn; the shot's result comes back through CheckForPlayerWin or
// CheckForEnemyWin, which pick the next turn or end the game through PlayerWins or ComputerWins.
// ScheduleStep notes which game a step belongs to, and RunScheduledStep drops it once that game
// has ended or its grids were replaced. GameOver passes the outcome to a playing replay and to the
// recorder, but holds it back while a shot is still being settled.
constexpr double kFlightSeconds = 2.1;
constexpr double kComputerAimSeconds = 1.0;
constexpr double kOnlineMissedSeconds = 1.0;

// Untouched ship parts left on a grid.
int CountUntouchedParts(const std::vector<BoardController::BoardSquareList>& squares) {
    // Zero means every ship part on the grid has been hit; an empty list counts zero as well.
    return static_cast<int>(std::count_if(squares.begin(), squares.end(), [](const auto& square) {
        return square.BoardSquare->currentStatus == kSquareUntouched && square.BoardSquare->hasPart;
    }));
}

void SetShown(SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

PlayController::PlayController() {
    // Each name here must match the one given to ScheduleStep, since the pending record and the
    // engine's delayed call are both found by it.
    RegisterInvokable("PlayerTurn",
                      [this] { RunScheduledStep("PlayerTurn", &PlayController::PlayerTurn); });
    RegisterInvokable("EnemyTurn",
                      [this] { RunScheduledStep("EnemyTurn", &PlayController::EnemyTurn); });
    RegisterInvokable("ContinueEnemyTurn", [this] {
        RunScheduledStep("ContinueEnemyTurn", &PlayController::ContinueEnemyTurn);
    });
    RegisterInvokable("MissedDelay",
                      [this] { RunScheduledStep("MissedDelay", &PlayController::MissedDelay); });
    RegisterInvokable("PlayerWins",
                      [this] { RunScheduledStep("PlayerWins", &PlayController::PlayerWins); });
}

void PlayController::Start() {
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
}

void PlayController::PlayerTurn() {
    if (OnlineMatchOver("PlayerTurn")) return;
    ReplayPlayer* replay = ReplayPlayer::Instance;
    if (replay && replay->Playing()) {
        // The recording fires; the viewer's pointer does not.
        replay->PlayerTurnBegins();
        ShowBattleScreens(false, true);
        return;
    }
    globalController->boardController->UpdatePlayerEventTriggers(true);
    if (globalController->sound) globalController->sound->FireWhenReady();
    ShowBattleScreens(false, true);
}

void PlayController::EnemyTurn() {
    ShowBattleScreens(true, false);
    if (!IsTestMode()) {
        if (globalController->sound) globalController->sound->EnemyFiring();
        ScheduleStep("ContinueEnemyTurn", kComputerAimSeconds);
        return;
    }
    if (testRunReported_) StartFreshTestRun();
    // Goes through Invoke even with no delay: CheckForEnemyWin calls EnemyTurn while a shot is
    // still being handled, and firing directly from here would nest each self-play shot inside the
    // one before.
    ScheduleStep("ContinueEnemyTurn", 0.0);
    // Counts one move per computer shot in self-play; FinishTestGame stores the total and sets it
    // back to zero.
    globalController->moveCount += 1;
}

void PlayController::ContinueEnemyTurn() {
    if (!vsComputer) return;
    if (ReplayPlayer* replay = ReplayPlayer::Instance; replay && replay->Playing()) {
        // There is no random fallback in a replay: when the recording has no next target, nothing
        // is fired.
        if (BoardSquare* recorded = replay->NextOpponentTarget()) recorded->CheckHit();
        return;
    }
    BoardSquare* target = GetEnemySquare();
    if (!target) {
        // Keeps the game going rather than waiting for a shot that never comes.
        std::vector<BoardController::BoardSquareList> hitable = GetHitableSquares();
        if (hitable.empty()) {
            Log("PlayController::ContinueEnemyTurn: no square left to fire at");
            return;
        }
        Log("PlayController::ContinueEnemyTurn: no target chosen, firing at a random square");
        target = hitable[Random::Range(0, static_cast<int>(hitable.size()))].BoardSquare;
    }
    target->CheckHit();
}

void PlayController::MissedDelay() { ShowBattleScreens(true, false); }

// A hit keeps the turn, a miss passes it on, and an enemy grid without untouched parts wins.
// Starting from 0, two hits and a miss take consecutiveHits through 1 and 2 and back to 0; it is
// raised before score->Hit() and cleared after score->Missed().
void PlayController::CheckForPlayerWin(bool hit) {
    if (OnlineMatchOver("CheckForPlayerWin")) return;
    ScoreController* score = globalController->score;
    if (hit && scene().seams.vr) scene().seams.vr->Pulse(HapticPulse::Hit);
    // Reads the grid itself, so the square just hit must have its new status before this call, or
    // the last hit would not win.
    if (CountUntouchedParts(*EnemySquares()) == 0) {
        if (hit) {
            consecutiveHits += 1;
            if (score) score->Hit();
        }
        if (IsOnline())
            PlayerWins();
        else
            ScheduleStep("PlayerWins", kFlightSeconds);
        return;
    }
    if (hit) {
        consecutiveHits += 1;
        if (score) score->Hit();
        PlayerTurn();
        return;
    }
    if (score) score->Missed();
    consecutiveHits = 0;
    // Online, a miss only switches to the player's own grid after a second. No EnemyTurn is
    // scheduled, as the next shot comes from the remote player.
    if (IsOnline())
        ScheduleStep("MissedDelay", kOnlineMissedSeconds);
    else
        ScheduleStep("EnemyTurn", kFlightSeconds);
}

void PlayController::CheckForEnemyWin(bool hit) {
    if (OnlineMatchOver("CheckForEnemyWin")) return;
    if (CountUntouchedParts(*PlayerSquares()) == 0) {
        ComputerWins();
        return;
    }
    ScoreController* score = globalController->score;
    std::string nextStep;
    if (hit) {
        if (score) score->EnemyHit();
        // The remote player keeps the turn after a hit, so there is no step to schedule on this
        // side.
        if (IsOnline()) return;
        nextStep = "EnemyTurn";
    } else {
        if (score) score->EnemyMissed();
        nextStep = "PlayerTurn";
    }
    // Self-play ignores nextStep: the computer fires again after a hit or a miss, and the player
    // never gets a turn.
    if (IsTestMode())
        EnemyTurn();
    else
        ScheduleStep(nextStep, kFlightSeconds);
}

void PlayController::PlayerWins() {
    // Marks the game as ended before anything else runs, so GameEnded() holds and steps still
    // pending for these grids are skipped.
    endedGame_ = CurrentGame();
    HideBattleScreens();
    // Each ending has a sound of its own; self-play runs silent.
    if (!IsTestMode() && globalController->sound) globalController->sound->Victory();
    if (IsOnline()) {
        GameOver("won");
        if (ScreenController::Instance) ScreenController::Instance->ShowMultiplayerWon();
        ResetLocalMatchState();
        if (ButtonController::Instance) SetShown(ButtonController::Instance->surrender, false);
        if (MultiplayerGameManager::instance) MultiplayerGameManager::instance->SetToDefaults();
        return;
    }
    SetShown(wonScreen, true);
    // Has to come before GameOver, because GameRecorder::GameEnds copies finalScore into the
    // replay.
    if (globalController->score) globalController->score->CalculateFinalScore();
    if (wonScreen)
        if (auto* won = wonScreen->GetComponent<WonScreen>()) won->SetFinalScoreText();
    GameOver("won");
    // A replayed win was posted when it was played.
    if (ReplayPlayer* replay = ReplayPlayer::Instance; replay && replay->Playing()) return;
    if (globalController->leaderboard) globalController->leaderboard->SubmitHighScore();
}

void PlayController::ComputerWins() {
    endedGame_ = CurrentGame();
    HideBattleScreens();
    if (IsTestMode()) {
        // This may already set up the next self-play game, so the loss handling below must not run
        // on the new grids. GameOver is not reached either.
        FinishTestGame();
        return;
    }
    if (globalController->sound) globalController->sound->Defeat();
    const SceneObject* localCube = MultiplayerCubeManager::LocalPlayerInstance;
    const auto* cube = localCube ? localCube->GetComponent<MultiplayerCubeManager>() : nullptr;
    // A surrender is told apart only online; against the computer the result is "lost" whatever
    // the cube says.
    GameOver(IsOnline() && cube && cube->hasSurrendered ? "surrendered" : "lost");
    if (IsOnline()) {
        if (ScreenController::Instance) ScreenController::Instance->ShowMultiplayerLost();
        ResetLocalMatchState();
        if (MultiplayerGameManager::instance) MultiplayerGameManager::instance->SetToDefaults();
        if (ButtonController::Instance) SetShown(ButtonController::Instance->surrender, false);
    } else {
        SetShown(lostScreen, true);
    }
    // HideBattleScreens has just closed this grid; it is opened again to reveal the enemy's ships.
    SetShown(globalController->boardController->enemyScreen, true);
    for (auto& square : *EnemySquares()) square.BoardSquare->DisplayFromLost();
    // The game is over: the incoming missile's view goes with it, and the revealed enemy grid
    // is for looking at, not a target as if the battle went on.
    if (missedSam != nullptr && missedSam->cameraScreen != nullptr)
        SetShown(missedSam->cameraScreen, false);
    globalController->boardController->UpdatePlayerEventTriggers(false);
}

void PlayController::BeginShotResult() { settlingShot_ = true; }

void PlayController::EndShotResult() {
    // Cleared first, or GameOver would store the result again instead of passing it on. The
    // exchange empties pendingOver_ so that the next shot does not report it a second time.
    settlingShot_ = false;
    if (!pendingOver_.empty()) GameOver(std::exchange(pendingOver_, {}));
}

void PlayController::GameOver(const std::string& result) {
    if (settlingShot_) {
        // A second result within the same shot replaces the first.
        pendingOver_ = result;
        return;
    }
    if (ReplayPlayer* replay = ReplayPlayer::Instance; replay && replay->Playing())
        replay->GameEnds(result);
    if (GameRecorder* recorder = GameRecorder::Instance) recorder->GameEnds(result);
}

void PlayController::ScheduleStep(const std::string& name, double seconds) {
    // The due time tells apart several pending steps of one name: scheduled at 10.0 with 2.1
    // seconds, a step is due at 12.1 and is matched before one due at 14.0.
    pendingSteps_.push_back({name, scene().Clock().time + seconds, CurrentGame()});
    Invoke(name, seconds);
}

void PlayController::RunScheduledStep(const std::string& name, void (PlayController::*step)()) {
    // The engine runs due calls in order of due time, so the earliest record of this name is the
    // one that is firing now.
    auto firing = pendingSteps_.end();
    for (auto it = pendingSteps_.begin(); it != pendingSteps_.end(); ++it)
        if (it->name == name && (firing == pendingSteps_.end() || it->due < firing->due))
            firing = it;
    // A step invoked by name without ScheduleStep has no record and runs unchecked.
    if (firing != pendingSteps_.end()) {
        const GameToken game = firing->game;
        // Erased before the step runs, since the step may schedule another and so change the
        // vector under the iterator.
        pendingSteps_.erase(firing);
        // The first test catches grids replaced since scheduling, the second a game that has ended
        // with its grids still in place.
        if (game != CurrentGame() || game == endedGame_) {
            Log("PlayController::" + name + ": skipped, the game it was scheduled in is over");
            return;
        }
    }
    (this->*step)();
}

PlayController::GameToken PlayController::CurrentGame() const {
    const BoardController* board = globalController->boardController;
    const auto firstObject = [](const std::vector<BoardController::BoardSquareList>& squares) {
        // An empty grid or a missing object gives 0, so without boards the token is {0, 0}.
        return squares.empty() || !squares.front().GO ? 0ULL : squares.front().GO->Id();
    };
    return {firstObject(board->enemnySquares), firstObject(board->playerSquares)};
}

bool PlayController::GameEnded() const {
    // endedGame_ starts as {0, 0}, which is also the token of empty grids; the first test keeps
    // that match from counting as an ended game.
    return endedGame_ != GameToken{} && endedGame_ == CurrentGame();
}

bool PlayController::IsOnline() const { return globalController->isMultiplayer; }

bool PlayController::OnlineMatchOver(const char* step) const {
    // A missile still in flight when the peer surrendered or the session ended lands after the
    // match: it must neither hand out a turn nor open a grid again.
    if (!IsOnline()) return false;
    const MultiplayerGameManager* manager = MultiplayerGameManager::instance;
    // Without a manager the match counts as still on.
    if (!manager || manager->gameStarted) return false;
    Log(std::string("PlayController::") + step + ": the match is over; nothing follows");
    return true;
}

bool PlayController::IsTestMode() const { return globalController->testmode; }

std::vector<BoardController::BoardSquareList>* PlayController::PlayerSquares() const {
    return &globalController->boardController->playerSquares;
}

std::vector<BoardController::BoardSquareList>* PlayController::EnemySquares() const {
    return &globalController->boardController->enemnySquares;
}

void PlayController::ShowBattleScreens(bool playerScreenShown, bool enemyScreenShown) {
    BoardController* board = globalController->boardController;
    SetShown(board->playerScreen, playerScreenShown);
    SetShown(board->enemyScreen, enemyScreenShown);
}

void PlayController::HideBattleScreens() {
    BoardController* board = globalController->boardController;
    SetShown(board->playerScreen, false);
    SetShown(board->enemyScreen, false);
    SetShown(board->missileScreen, false);
}

void PlayController::ResetLocalMatchState() {
    SceneObject* localCube = MultiplayerCubeManager::LocalPlayerInstance;
    auto* cube = localCube ? localCube->GetComponent<MultiplayerCubeManager>() : nullptr;
    if (!cube) return;
    cube->placedShips = false;
    cube->shipPositions = "";
    cube->CalculateRandomNumber();
}

bool PlayController::IsLive(const SceneObject* object, unsigned long long id) const {
    // The pointer is only compared, never followed, so it may belong to an object that is already
    // destroyed.
    return object != nullptr && scene().FindById(id) == object;
}

}  // namespace salvo
