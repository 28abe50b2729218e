// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "platform/engine/Pointer.h"

namespace salvo {
namespace {

// Checks which turn step follows a shot result and after what delay, then plays longer stretches
// of the turn loop. The table tests reset what the screens, sounds and counters show, report one
// result to CheckForPlayerWin or CheckForEnemyWin, and read the step that followed from those same
// screens, sounds and counters. The later fixtures follow scoring, computer shots, wins and losses
// over simulated time, and check that a step scheduled in one game does nothing once that game is
// over or its grids are replaced. Tests advance time themselves, so each decides when a delayed
// step falls due.
enum class Mode { SinglePlayer, Online, TestMode };
// The HitLast values stand for the shot after which the side fired at has no unhit part left. Fire
// turns each value into marks on a grid and one call.
enum class Event { PlayerHit, PlayerHitLast, PlayerMiss, EnemyHit, EnemyMiss, EnemyHitLast };

struct TurnCase {
    const char* name;
    Mode mode;
    Event event;
    // Compared as text with the result of Seen, so it must be spelled exactly like one of the
    // strings returned there.
    const char* expected;  // the step that follows, or "" for none
    // In seconds. A value other than 0 must be above 0.03, because the test first steps to 0.03 s
    // before it.
    double delay;          // 0 for at once
};

// Names the case in test listings, which would otherwise show its bytes.
void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class PlayControllerTurnTest : public BattleFixture,
                               public ::testing::WithParamInterface<TurnCase> {
protected:
    // The frame runs after both fleets are placed, so whatever happens on the first frame finds
    // the parts already there.
    PlayControllerTurnTest() {
        PlaceFleet(board->enemnySquares);
        PlaceFleet(board->playerSquares);
        StepFrames(1);
    }

    // Must run after the mode is set and before Fire. It puts the screens in a state that no step
    // leaves behind unnoticed, and stores the counts from which Seen works out what is new.
    void ResetObservation() {
        board->playerScreen->SetActive(false);
        board->enemyScreen->SetActive(false);
        // Seen takes a missile screen that is off as the sign of a finished game, so it has to
        // start on.
        board->missileScreen->SetActive(true);
        fireWhenReadyBefore = Plays(sound->fireWhenReady);
        enemyFiringBefore = Plays(sound->enemyFiring);
        moveCountBefore = global->moveCount;
        gameCountBefore = global->gameCount;
    }

    // Which turn step has run since ResetObservation, read from what each step shows.
    std::string Seen() const {
        // The order of the checks matters: the results of a finished game come first, because a
        // win or loss also changes the screens that the later checks read.
        if (lostScreen->activeSelf()) return "ComputerWins";
        if (wonScreen->activeSelf()) return "PlayerWins";
        if (global->gameCount != gameCountBefore) return "ComputerWins";
        // Both endings turn the missile screen off; the enemy grid is shown only after a loss,
        // which tells the two apart.
        if (!board->missileScreen->activeSelf())
            return board->enemyScreen->activeSelf() ? "ComputerWins" : "PlayerWins";
        if (Plays(sound->fireWhenReady) != fireWhenReadyBefore) return "PlayerTurn";
        if (board->playerScreen->activeSelf()) {
            // EnemyTurn and MissedDelay both show the player's grid. Only the former also plays
            // the firing sound or counts a move, so either change is enough to name it.
            const bool fired = Plays(sound->enemyFiring) != enemyFiringBefore ||
                               global->moveCount != moveCountBefore;
            return fired ? "EnemyTurn" : "MissedDelay";
        }
        return "";
    }

    // The square is marked before the win check is called, so the check sees the grid with this
    // shot already on it. The argument says whether the shot hit.
    void Fire(Event event) {
        switch (event) {
            case Event::PlayerHit:
                Mark(Enemy(1, 1));
                play->CheckForPlayerWin(true);
                break;
            case Event::PlayerHitLast:
                // With nullptr no square is spared, so every part is marked and the hit reported
                // next is the last one.
                MarkAllPartsBut(board->enemnySquares, nullptr);
                play->CheckForPlayerWin(true);
                break;
            case Event::PlayerMiss:
                Mark(Enemy(10, 10));
                play->CheckForPlayerWin(false);
                break;
            case Event::EnemyHit:
                Mark(Player(1, 1));
                play->CheckForEnemyWin(true);
                break;
            case Event::EnemyMiss:
                Mark(Player(10, 10));
                play->CheckForEnemyWin(false);
                break;
            case Event::EnemyHitLast:
                MarkAllPartsBut(board->playerSquares, nullptr);
                play->CheckForEnemyWin(true);
                break;
        }
    }

    int fireWhenReadyBefore = 0;
    int enemyFiringBefore = 0;
    int moveCountBefore = 0;
    int gameCountBefore = 0;
};

TEST_P(PlayControllerTurnTest, StepFollowsAfterItsDelay) {
    const TurnCase& c = GetParam();
    // Single player is the case where both flags stay false.
    global->isMultiplayer = c.mode == Mode::Online;
    global->testmode = c.mode == Mode::TestMode;
    // The run ends at the first finished test game instead of setting up another.
    global->targetTests = 0;
    // Stops the computer's turn before its shot, so that only the step under test runs.
    play->vsComputer = false;
    ResetObservation();

    Fire(c.event);
    // An exact comparison works here because the table holds the literal 0.0. Such a step must be
    // visible before any frame has run.
    if (c.delay == 0.0) {
        EXPECT_EQ(Seen(), c.expected) << "at once";
        return;
    }
    EXPECT_EQ(Seen(), "") << "at once";
    // The two steps bracket the due time. For 2.1 s the first stops at 2.07 s, where nothing may
    // show yet, and the second at 2.13 s, where the step must have run.
    StepSeconds(c.delay - 0.03);
    EXPECT_EQ(Seen(), "") << "just before " << c.delay << " s";
    StepSeconds(0.06);
    EXPECT_EQ(Seen(), c.expected) << "just after " << c.delay << " s";
}

// The same event differs by mode: an enemy hit leads to EnemyTurn after 2.1 s in single player and
// at once in test mode. Online it expects no step at all, so its 3.5 s is only how long the test
// keeps watching.
INSTANTIATE_TEST_SUITE_P(
    TurnTable, PlayControllerTurnTest,
    ::testing::Values(
        TurnCase{"SinglePlayerHit", Mode::SinglePlayer, Event::PlayerHit, "PlayerTurn", 0.0},
        TurnCase{"SinglePlayerHitLast", Mode::SinglePlayer, Event::PlayerHitLast, "PlayerWins",
                 2.1},
        TurnCase{"SinglePlayerMiss", Mode::SinglePlayer, Event::PlayerMiss, "EnemyTurn", 2.1},
        TurnCase{"SingleEnemyHit", Mode::SinglePlayer, Event::EnemyHit, "EnemyTurn", 2.1},
        TurnCase{"SingleEnemyMiss", Mode::SinglePlayer, Event::EnemyMiss, "PlayerTurn", 2.1},
        TurnCase{"SingleEnemyHitLast", Mode::SinglePlayer, Event::EnemyHitLast, "ComputerWins",
                 0.0},
        TurnCase{"OnlinePlayerHit", Mode::Online, Event::PlayerHit, "PlayerTurn", 0.0},
        TurnCase{"OnlinePlayerHitLast", Mode::Online, Event::PlayerHitLast, "PlayerWins", 0.0},
        TurnCase{"OnlinePlayerMiss", Mode::Online, Event::PlayerMiss, "MissedDelay", 1.0},
        TurnCase{"OnlineEnemyHit", Mode::Online, Event::EnemyHit, "", 3.5},
        TurnCase{"OnlineEnemyMiss", Mode::Online, Event::EnemyMiss, "PlayerTurn", 2.1},
        TurnCase{"OnlineEnemyHitLast", Mode::Online, Event::EnemyHitLast, "ComputerWins", 0.0},
        TurnCase{"TestEnemyHit", Mode::TestMode, Event::EnemyHit, "EnemyTurn", 0.0},
        TurnCase{"TestEnemyMiss", Mode::TestMode, Event::EnemyMiss, "EnemyTurn", 0.0},
        TurnCase{"TestEnemyHitLast", Mode::TestMode, Event::EnemyHitLast, "ComputerWins", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

class PlayControllerTurnLoopTest : public BattleFixture {
protected:
    PlayControllerTurnLoopTest() {
        PlaceFleet(board->enemnySquares);
        PlaceFleet(board->playerSquares);
        StepFrames(1);
    }
    // Whether the sound controller's source was given the clip since the last look.
    bool Played(const std::string& clip) {
        // A play may carry no clip, so the pointer is checked before the name is read.
        for (const AudioPlay& play : source->TakePending())
            if (play.clip != nullptr && play.clip->name == clip) return true;
        return false;
    }
};

TEST_F(PlayControllerTurnLoopTest, StreakBooksHundredsAndAMissResetsIt) {
    // A hit is worth 100 times the length of the streak: 100, 200, 300. The miss costs 50 and ends
    // the streak, so the next hit is worth 100 again and consecutiveHits ends at 1.
    const std::vector<std::pair<Square, int>> shots = {
        {{1, 1}, 100}, {{2, 1}, 200}, {{3, 1}, 300}, {{10, 10}, -50}, {{4, 1}, 100}};
    for (const auto& [square, points] : shots) {
        // The score runs on across the shots, so each is judged by the difference it makes, not by
        // the total.
        const int before = score->score;
        BoardSquare* target = Enemy(square.col, square.row);
        Mark(target);
        play->CheckForPlayerWin(target->hasPart);
        EXPECT_EQ(score->score - before, points) << square;
    }
    EXPECT_EQ(play->consecutiveHits, 1);
}

TEST_F(PlayControllerTurnLoopTest, ComputerAimsOneSecondBeforeItsShot) {
    play->EnemyTurn();
    EXPECT_TRUE(board->playerScreen->activeSelf());
    EXPECT_FALSE(board->enemyScreen->activeSelf());
    EXPECT_EQ(Plays(sound->enemyFiring), 1);
    auto* camera = play->missedSam->cameraScreen;
    // Switched off by hand, so that finding it on later can only come from the shot.
    camera->SetActive(false);
    StepSeconds(0.97);
    EXPECT_FALSE(camera->activeSelf()) << "no shot before 1.0 s";
    StepSeconds(0.06);
    EXPECT_TRUE(camera->activeSelf()) << "the incoming missile view starts with the shot";
}

TEST_F(PlayControllerTurnLoopTest, ComputerHitGivesItTheNextShotAfterFlightAndAim) {
    auto* camera = play->missedSam->cameraScreen;
    camera->SetActive(false);
    Mark(Player(1, 1));
    play->CheckForEnemyWin(true);
    StepSeconds(2.13);
    EXPECT_TRUE(board->playerScreen->activeSelf()) << "the player's grid stays shown";
    EXPECT_FALSE(camera->activeSelf());
    // The hit resolves into a new turn at 2.1 s and the shot follows 1.0 s later, at 3.1 s. This
    // step ends at 3.07 s and the next one at 3.13 s.
    StepSeconds(0.94);
    EXPECT_FALSE(camera->activeSelf()) << "no shot before 2.1 s + 1.0 s";
    StepSeconds(0.06);
    EXPECT_TRUE(camera->activeSelf());
}

TEST_F(PlayControllerTurnLoopTest, TestModeGameRunsWithoutDelaysToTheStatistics) {
    global->testmode = true;
    global->targetTests = 0;
    play->EnemyTurn();
    int frames = 0;
    // The frame cap ends the loop if the statistics never appear. It lies well above the bound
    // checked below, which is 202 frames for 100 shots.
    while (!log.ContainsPrefix("Number of games: ") && frames < 400) {
        StepFrames(1);
        ++frames;
    }
    int fired = 0;
    // The comparison adds 1 for a square that was fired at and 0 for an untouched one.
    for (auto& square : board->playerSquares) fired += square.BoardSquare->currentStatus != 0;
    EXPECT_EQ(global->moveCount, fired) << "one count per shot";
    EXPECT_GE(fired, 17);
    EXPECT_LE(fired, 100);
    EXPECT_LE(frames, 2 * fired + 2) << "a frame to aim and a frame to resolve, per shot";
    EXPECT_TRUE(log.Contains("Number of games: 0"));
}

TEST_F(PlayControllerTurnLoopTest, ComputerWinRevealsTheEnemyFleet) {
    // One part and one empty square are fired at before the loss, so the reveal meets both kinds
    // next to untouched squares.
    Mark(Enemy(1, 1));
    Mark(Enemy(10, 10));
    Enemy(1, 1)->rend = Enemy(1, 1)->gameObject().GetComponent<MeshRenderer>();
    Enemy(1, 1)->rend->enabled = false;
    MarkAllPartsBut(board->playerSquares, nullptr);
    // The computer's last missile is still on the incoming view, the enemy grid still live.
    play->missedSam->cameraScreen->SetActive(true);
    board->UpdatePlayerEventTriggers(true);
    // Drops the sounds queued so far, so that the defeat sound found below belongs to this loss.
    source->TakePending();
    play->CheckForEnemyWin(true);
    EXPECT_TRUE(Played("defeat")) << "the loss has no sound of its own";
    EXPECT_FALSE(Played("victory"));

    EXPECT_FALSE(play->missedSam->cameraScreen->activeSelf()) << "the incoming view stays up";
    for (auto& record : board->enemnySquares)
        if (const auto* trigger = record.GO->GetComponent<PointerTrigger>())
            EXPECT_FALSE(trigger->enabled) << "an enemy square still takes shots";

    EXPECT_TRUE(lostScreen->activeSelf());
    EXPECT_TRUE(board->enemyScreen->activeSelf());
    EXPECT_FALSE(board->playerScreen->activeSelf());
    EXPECT_FALSE(board->missileScreen->activeSelf());
    EXPECT_EQ(Enemy(2, 1)->rend->material, shipPlacedMaterial) << "an untouched part shows";
    EXPECT_EQ(Enemy(9, 9)->rend->material, baseMaterial);
    EXPECT_FALSE(Enemy(1, 1)->rend->enabled) << "a fired-at square keeps only its pin";
    EXPECT_EQ(score->score, 0) << "the last hit is not booked as an enemy hit";
}

TEST_F(PlayControllerTurnLoopTest, PlayerWinShowsFinalScoreAfterFlightTime) {
    global->difficulty = 2;
    MarkAllPartsBut(board->enemnySquares, nullptr);
    play->CheckForPlayerWin(true);
    // The hit is booked at once, while the win screen and the final score wait for the flight
    // time. At difficulty 2 the 100 points become a final score of 200.
    EXPECT_EQ(score->score, 100);
    EXPECT_FALSE(wonScreen->activeSelf());
    source->TakePending();
    StepSeconds(2.13);
    EXPECT_TRUE(wonScreen->activeSelf());
    EXPECT_TRUE(Played("victory")) << "the win has no sound of its own";
    EXPECT_EQ(score->finalScore, 200);
    EXPECT_TRUE(log.Contains("Submitting Highscore"));
    EXPECT_FALSE(board->enemyScreen->activeSelf());
}

// A turn step still pending when the player leaves the game must not act on the next one.
class PlayControllerPendingStepTest : public PlayControllerTurnLoopTest {
protected:
    // Stands in for starting a new game while a step is pending: the old squares are cleared
    // first, then both lists are filled with fresh grids and fleets.
    void ReplaceGrids() {
        board->ClearBoards();
        board->enemnySquares = MakeGrid(false);
        board->playerSquares = MakeGrid(true);
        PlaceFleet(board->enemnySquares);
        PlaceFleet(board->playerSquares);
    }
};

TEST_F(PlayControllerPendingStepTest, EnemyTurnAfterBackButtonIsSkipped) {
    Mark(Enemy(10, 10));
    play->CheckForPlayerWin(false);
    board->playerScreen->SetActive(false);
    board->ClearBoards();
    // The miss scheduled EnemyTurn for 2.1 s, so 3.5 s goes well past the moment it would have
    // run.
    StepSeconds(3.5);
    EXPECT_FALSE(board->playerScreen->activeSelf());
    EXPECT_EQ(Plays(sound->enemyFiring), 0);
    EXPECT_TRUE(
        log.Contains("PlayController::EnemyTurn: skipped, the game it was scheduled in "
                     "is over"));
}

TEST_F(PlayControllerPendingStepTest, ComputerShotAfterNewGameIsSkipped) {
    play->EnemyTurn();
    ReplaceGrids();
    // Long enough for the 1.0 s of aiming and the 2.1 s of flight, so a shot that was not skipped
    // would have marked a square by now.
    StepSeconds(4.0);
    for (auto& square : board->playerSquares)
        EXPECT_EQ(square.BoardSquare->currentStatus, 0) << "the new game's grid is not fired at";
    EXPECT_TRUE(
        log.Contains("PlayController::ContinueEnemyTurn: skipped, the game it was "
                     "scheduled in is over"));
}

TEST_F(PlayControllerPendingStepTest, WinOfAnOldGameIsNotShownInTheNewOne) {
    MarkAllPartsBut(board->enemnySquares, nullptr);
    play->CheckForPlayerWin(true);
    ReplaceGrids();
    StepSeconds(2.5);
    EXPECT_FALSE(wonScreen->activeSelf());
    EXPECT_EQ(score->finalScore, 0);
}

TEST_F(PlayControllerPendingStepTest, StepOfAFinishedGameIsSkipped) {
    global->isMultiplayer = true;
    Mark(Enemy(10, 10));
    play->CheckForPlayerWin(false);
    play->ComputerWins();  // the local player surrenders meanwhile
    // Hidden again after the surrender, so that a late MissedDelay, due 1.0 s after the miss,
    // would be seen turning it on.
    board->playerScreen->SetActive(false);
    StepSeconds(1.5);
    EXPECT_FALSE(board->playerScreen->activeSelf()) << "MissedDelay does not cover the result";
}

TEST_F(PlayControllerPendingStepTest, StepsOfTheCurrentGameStillRun) {
    play->EnemyTurn();
    StepSeconds(0.5);
    // A change to a square within the same game must not count as a new game and cancel the
    // pending shot.
    Mark(Enemy(10, 10));
    // Ends at 3.5 s. The shot leaves at 1.0 s and lands at 3.1 s; even after a hit the next turn
    // would start only at 5.2 s, so exactly one square is marked.
    StepSeconds(3.0);
    int fired = 0;
    for (auto& square : board->playerSquares) fired += square.BoardSquare->currentStatus != 0;
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(log.ContainsPrefix("PlayController::ContinueEnemyTurn: skipped"));
}

}  // namespace
}  // namespace salvo
