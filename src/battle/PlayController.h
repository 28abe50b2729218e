// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "board/BoardController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace salvo {

class GlobalController;
class MissedMissile;
class SceneObject;
class Rigidbody;
class Transform;
class BoardSquare;
struct Template;

// The battle: alternates the turns of the player and the computer, reacts to every shot's
// result, announces sinkings, chooses the computer's targets and keeps the self-play books.
class PlayController : public Component {
public:
    // One ship of the player's fleet as the computer sees it.
    struct AIShips {
        std::string shipInitial;
        int shipLength = 0;
        bool sunk = false;
        bool partSunk = false;
    };

    PlayController();

    GlobalController* globalController = nullptr;
    bool playerTurn = true;
    bool vsComputer = true;
    MissedMissile* missedSam = nullptr;
    SceneObject* lostScreen = nullptr;
    SceneObject* wonScreen = nullptr;
    Rigidbody* transport = nullptr;
    Rigidbody* battleship = nullptr;
    Rigidbody* cruiser = nullptr;
    Rigidbody* submarine = nullptr;
    Rigidbody* destroyer = nullptr;
    const Template* destroyedTransportTemplate = nullptr;
    const Template* destroyedBattleshipTemplate = nullptr;
    const Template* destroyedCruiserTemplate = nullptr;
    const Template* destroyedSubmarineTemplate = nullptr;
    const Template* destroyedDestroyerTemplate = nullptr;
    std::vector<SceneObject*> destroyedShips;
    const Template* miniExplosion = nullptr;
    int firstShotsCount = 0;
    int consecutiveHits = 0;

    void Start() override;

    // Turn loop.
    void PlayerTurn();
    void EnemyTurn();
    // The computer's shot, after its aiming pause.
    void ContinueEnemyTurn();
    // Online games: the player watches the own grid while the remote player fires.
    void MissedDelay();
    void CheckForPlayerWin(bool hit);
    void CheckForEnemyWin(bool hit);
    void PlayerWins();
    void ComputerWins();
    // The game is over ("won", "lost" or "surrendered"): the recorder keeps it, a replay playing
    // ends there. Within a shot's result it waits for the shot's sinking to be scored.
    void GameOver(const std::string& result);
    // Around the handling of one shot's result.
    void BeginShotResult();
    void EndShotResult();
    // The game on the grids has ended in a win or a loss (a surrender included): a missile still
    // in flight lands on nothing.
    [[nodiscard]] bool GameEnded() const;
    // Small explosions over the squares of a sunk ship, one every half second.
    void PlayMiniExplosionsForDestroyedShip(const std::string& initial, bool playerShip);
    Routine SetOffExplosion(Transform& transform, float delayTime);

    // Sinking checks after a hit on the enemy grid and on the player's grid.
    void CheckForEnemySunkShip(const std::string& shipPart);
    void CheckForSunkShip(const std::string& shipPart);

    // The computer's choice of target on the player's grid; nullptr when it finds none.
    [[nodiscard]] BoardSquare* GetEnemySquare();
    [[nodiscard]] std::vector<AIShips> AIBuildShipList();
    [[nodiscard]] bool AICheckIfShipSunk(const std::string& shipInitial);
    [[nodiscard]] bool AICheckIfPartSunk(const std::string& shipInitial, int shipLength);
    // The squares of the player's grid not yet fired at, in board order.
    [[nodiscard]] std::vector<BoardController::BoardSquareList> GetHitableSquares();
    // Squares next to the hits of damaged ships; a square may stand more than once.
    [[nodiscard]] std::vector<BoardSquare*> GetListOfBoardSquaresForHuntMode(
        int longestShipLength, int shortestShipLengh,
        const std::vector<BoardController::BoardSquareList>& hitTargets);
    // Search mode: random opening shots, then where the remaining ships fit best.
    [[nodiscard]] BoardSquare* GetProbabilityBoardSquare();

private:
    // Identifies the game a delayed turn step was scheduled in: the first square objects of the
    // two battle grids, which every new game and every return to the menu replace.
    using GameToken = std::pair<unsigned long long, unsigned long long>;
    struct PendingStep {
        std::string name;
        double due = 0.0;
        GameToken game;
    };

    void ScheduleStep(const std::string& name, double seconds);
    // Runs a delayed turn step only when the game it was scheduled in is still on.
    void RunScheduledStep(const std::string& name, void (PlayController::*step)());
    [[nodiscard]] GameToken CurrentGame() const;
    [[nodiscard]] bool IsOnline() const;
    // True, with a log line naming the step, for an online game whose match has ended.
    [[nodiscard]] bool OnlineMatchOver(const char* step) const;
    [[nodiscard]] bool IsTestMode() const;
    [[nodiscard]] std::vector<BoardController::BoardSquareList>* PlayerSquares() const;
    [[nodiscard]] std::vector<BoardController::BoardSquareList>* EnemySquares() const;
    void ShowBattleScreens(bool playerScreenShown, bool enemyScreenShown);
    void HideBattleScreens();
    void ResetLocalMatchState();

    // Self-play bookkeeping at the end of a test game.
    void FinishTestGame();
    void WriteTestStatistics();
    void StartFreshTestRun();

    // Hunt mode.
    void AddNeighbour(std::vector<BoardSquare*>& result, int col, int row) const;
    void AddRegularCandidates(std::vector<BoardSquare*>& result,
                              const BoardController::BoardSquareList& target, int longest,
                              int shortest) const;
    void ScorePlacements();

    [[nodiscard]] bool IsLive(const SceneObject* object, unsigned long long id) const;

    std::vector<PendingStep> pendingSteps_;
    bool settlingShot_ = false;
    std::string pendingOver_;
    // The game that last ended in a win or a loss; its late turn steps are dropped.
    GameToken endedGame_{};
    // Set when a self-play game ends inside a shot's handling and the next game is already set up:
    // the rest of that shot's handling belongs to the finished game.
    bool finishedTestShot_ = false;
    unsigned long long finishedTestShotFrame_ = 0;
    // Set once a self-play run has written its statistics; the next self-play game starts a run.
    bool testRunReported_ = false;
};

}  // namespace salvo
