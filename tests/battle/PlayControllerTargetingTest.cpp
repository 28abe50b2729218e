// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BattleFixture.h"

namespace salvo {
namespace {

// Checks how the computer picks its next square: by hunting around hits on ships still afloat, or
// by searching the rest of the board. The HuntCase table sets up shots with Fire and compares the
// hunt's candidates directly. Most later tests place a fleet, mark squares and ask for a decision,
// often many times, because the choice is random and the set of chosen squares is what can be
// compared. The outcome also depends on global->difficulty and firstShotsCount, so these are set
// before drawing.
struct Shot {
    int col;
    int row;
    std::string part;  // empty for a miss
};

// expected is compared as a list, so both the order of the candidates and repeated squares count.
// hitTargets names the hits to hunt from and is kept apart from shots, because shots also holds
// misses.
struct HuntCase {
    const char* name;
    int difficulty;
    int longest;
    int shortest;
    std::vector<Shot> shots;
    std::vector<Square> hitTargets;
    std::vector<Square> expected;
};

// Names the case in test listings, which would otherwise show its bytes.
void PrintTo(const HuntCase& c, std::ostream* out) { *out << c.name; }

class PlayControllerTargetingTest : public BattleFixture {
protected:
    void Fire(const Shot& shot) {
        BoardSquare* square = Player(shot.col, shot.row);
        square->hasPart = !shot.part.empty();
        square->shipPart = shot.part;
        Mark(square);
    }

    std::vector<Square> Hunt(int longest, int shortest, const std::vector<Square>& targets) {
        std::vector<BoardController::BoardSquareList> hitTargets;
        // The board list runs row by row from 1-based coordinates: column 5, row 4 is entry (4 -
        // 1) * 10 + (5 - 1) = 34. An entry points to its square, so the copies made here still see
        // the shots fired before.
        for (const Square& t : targets)
            hitTargets.push_back(board->playerSquares[(t.row - 1) * 10 + (t.col - 1)]);
        std::vector<Square> found;
        for (BoardSquare* square :
             play->GetListOfBoardSquaresForHuntMode(longest, shortest, hitTargets))
            found.push_back({square->col, square->row});
        return found;
    }

    int Count(int col, int row) {
        return board->playerSquares[(row - 1) * 10 + (col - 1)].probablilityCount;
    }

    // Draws many computer decisions and collects the squares chosen.
    std::set<std::pair<int, int>> Choices(int draws, int openingShotsTaken) {
        std::set<std::pair<int, int>> chosen;
        for (int i = 0; i < draws; ++i) {
            // GetEnemySquare raises this counter for a search shot, so it is put back before each
            // draw. With 0 the draw is an opening shot; with 3 the opening is over. The chosen
            // square is not marked as fired at, so the draws all face the same board.
            play->firstShotsCount = openingShotsTaken;
            BoardSquare* square = play->GetEnemySquare();
            if (square) chosen.insert({square->col, square->row});
        }
        return chosen;
    }
};

class HuntModeCandidatesTest : public PlayControllerTargetingTest,
                               public ::testing::WithParamInterface<HuntCase> {};

TEST_P(HuntModeCandidatesTest, ProposesTheSquaresOfTheRule) {
    const HuntCase& c = GetParam();
    global->difficulty = c.difficulty;
    for (const Shot& shot : c.shots) Fire(shot);
    EXPECT_EQ(Hunt(c.longest, c.shortest, c.hitTargets), c.expected);
}

std::vector<Shot> MissesAcrossRow5() { return {{5, 5, "C2"}, {4, 5, ""}, {6, 5, ""}}; }

// Candidates come target by target in the order left, right, above, below, so in
// EasySharedNeighbourTwice both hits list (5, 5). At difficulties 2 and 3 a direction also needs
// room for the shortest ship: in RegularCornerRowBlocked the miss at (3, 1) leaves two squares in
// the row for a length of 3, so (1, 2) alone remains. At difficulty 3 two hits on one ship fix the
// line and leave just its ends, while C2 and S2 side by side are treated as separate ships.
INSTANTIATE_TEST_SUITE_P(
    Table, HuntModeCandidatesTest,
    ::testing::Values(
        HuntCase{"EasyAllFourNeighbours",
                 1,
                 5,
                 2,
                 {{5, 5, "C2"}},
                 {{5, 5}},
                 {{4, 5}, {6, 5}, {5, 4}, {5, 6}}},
        HuntCase{"EasySharedNeighbourTwice",
                 1,
                 5,
                 2,
                 {{4, 5, "C3"}, {6, 5, "S1"}},
                 {{4, 5}, {6, 5}},
                 {{3, 5}, {5, 5}, {4, 4}, {4, 6}, {5, 5}, {7, 5}, {6, 4}, {6, 6}}},
        HuntCase{"EasySkipsFiredNeighbours",
                 1,
                 5,
                 2,
                 {{5, 5, "C2"}, {4, 5, ""}, {5, 4, "C1"}},
                 {{5, 5}, {5, 4}},
                 {{6, 5}, {5, 6}, {4, 4}, {6, 4}, {5, 3}}},
        HuntCase{
            "RegularCornerOnlyRightAndBelow", 2, 5, 2, {{1, 1, "T1"}}, {{1, 1}}, {{2, 1}, {1, 2}}},
        HuntCase{
            "RegularCornerRowBlocked", 2, 5, 3, {{1, 1, "T1"}, {3, 1, ""}}, {{1, 1}}, {{1, 2}}},
        HuntCase{"RegularBoxedInHitRowStillFits",
                 2,
                 5,
                 3,
                 MissesAcrossRow5(),
                 {{5, 5}},
                 {{5, 4}, {5, 6}}},
        HuntCase{"RegularColumnFailsTooShort",
                 2,
                 3,
                 3,
                 {{5, 5, "D1"}, {5, 4, ""}, {5, 6, ""}, {4, 5, ""}},
                 {{5, 5}},
                 {{6, 5}}},
        HuntCase{"HardTwoHitsInARowOnlyTheEnds",
                 3,
                 5,
                 2,
                 {{4, 5, "B1"}, {5, 5, "B2"}},
                 {{4, 5}, {5, 5}},
                 {{3, 5}, {6, 5}}},
        HuntCase{"HardLoneHitBothDirections",
                 3,
                 5,
                 2,
                 {{5, 5, "C2"}},
                 {{5, 5}},
                 {{4, 5}, {6, 5}, {5, 4}, {5, 6}}},
        HuntCase{
            "HardRowFailsOnlyColumn",
            3,
            5,
            3,
            {{5, 5, "C2"}, {4, 5, ""}, {6, 5, ""}, {3, 5, ""}, {7, 5, ""}, {2, 5, ""}, {8, 5, ""}},
            {{5, 5}},
            {{5, 4}, {5, 6}}},
        HuntCase{"HardHitLineCountsOnlyItsOwnShip",
                 3,
                 5,
                 2,
                 {{5, 5, "C2"}, {6, 5, "S2"}},
                 {{5, 5}, {6, 5}},
                 {{4, 5}, {5, 4}, {5, 6}, {7, 5}, {6, 4}, {6, 6}}},
        HuntCase{"UnknownDifficultyFallsBackToRegular",
                 7,
                 5,
                 2,
                 {{1, 1, "T1"}},
                 {{1, 1}},
                 {{2, 1}, {1, 2}}},
        HuntCase{"NoHitTargetsNoCandidates", 3, 5, 2, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayControllerTargetingTest, EmptyHuntResultIsLoggedBeforeTheFallback) {
    // No hunting rule belongs to difficulty 9, so the first pass finds nothing and logs it; the
    // four neighbours come from the fallback.
    global->difficulty = 9;
    Fire({5, 5, "C2"});
    EXPECT_EQ(Hunt(5, 2, {{5, 5}}).size(), 4u);
    EXPECT_TRUE(log.Contains("Didn't have a target square"));
}

TEST_F(PlayControllerTargetingTest, ShipListFollowsTheBoard) {
    PlaceFleet(board->playerSquares);
    for (int col = 1; col <= 5; ++col) Mark(Player(col, 1));  // transport sunk
    Mark(Player(1, 3));                                       // cruiser damaged
    const std::vector<PlayController::AIShips> ships = play->AIBuildShipList();
    ASSERT_EQ(ships.size(), 5u);
    // sunk and partSunk exclude each other: five transport parts hit out of five set sunk alone,
    // and one cruiser part out of three sets partSunk alone.
    const std::vector<std::tuple<std::string, int, bool, bool>> expected = {{"T", 5, true, false},
                                                                            {"B", 4, false, false},
                                                                            {"C", 3, false, true},
                                                                            {"S", 3, false, false},
                                                                            {"D", 2, false, false}};
    for (std::size_t i = 0; i < ships.size(); ++i) {
        EXPECT_EQ(
            std::tie(ships[i].shipInitial, ships[i].shipLength, ships[i].sunk, ships[i].partSunk),
            std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i]),
                     std::get<3>(expected[i])))
            << i;
    }
}

TEST_F(PlayControllerTargetingTest, DamagedShipIsHuntedAtEveryDifficultyButEasySometimesSearches) {
    PlaceFleet(board->playerSquares);
    Mark(Player(2, 3));  // the cruiser's middle part
    const std::set<std::pair<int, int>> neighbours = {{1, 3}, {3, 3}, {2, 2}, {2, 4}};
    for (int difficulty : {2, 3}) {
        global->difficulty = difficulty;
        for (const auto& choice : Choices(200, 3))
            EXPECT_TRUE(neighbours.count(choice))
                << difficulty << ": " << choice.first << "," << choice.second;
    }
    global->difficulty = 1;
    int searched = 0;
    // About 200 of the 800 draws are searches. Four of the 99 untouched squares are neighbours, so
    // about 8 of those searches go uncounted, leaving roughly 192, well between the limits of 120
    // and 240.
    constexpr int kDraws = 800;
    for (int i = 0; i < kDraws; ++i) {
        BoardSquare* square = play->GetEnemySquare();
        if (!neighbours.count({square->col, square->row})) ++searched;
    }
    // One Easy turn in four searches; a search still lands next to the hit now and then.
    EXPECT_GT(searched, kDraws * 15 / 100);
    EXPECT_LT(searched, kDraws * 30 / 100);
}

TEST_F(PlayControllerTargetingTest, SunkShipSendsTheComputerBackToSearch) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 3;
    for (int col = 1; col <= 3; ++col) Mark(Player(col, 3));
    play->firstShotsCount = 0;
    (void)play->GetEnemySquare();
    // The cruiser's parts are all hit, so none of them is a hunt target any more; the raised
    // counter is the sign that the search path was taken.
    EXPECT_EQ(play->firstShotsCount, 1) << "a search shot";
}

TEST_F(PlayControllerTargetingTest, HuntShotsDoNotCountAsOpeningShots) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 3;
    Mark(Player(2, 3));
    play->firstShotsCount = 1;
    (void)play->GetEnemySquare();
    EXPECT_EQ(play->firstShotsCount, 1);
}

TEST_F(PlayControllerTargetingTest, ThreeRandomOpeningShotsThenTheBestSquares) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 3;
    play->firstShotsCount = 0;
    for (int shot = 1; shot <= 3; ++shot) {
        (void)play->GetEnemySquare();
        EXPECT_EQ(play->firstShotsCount, shot);
    }
    // Even draws would reach about 87 of the 100 squares in 200 tries, so a limit of 60 leaves
    // wide room for chance.
    EXPECT_GT(Choices(200, 0).size(), 60u) << "opening shots spread over the whole grid";
    const std::set<std::pair<int, int>> best = {{5, 5}, {5, 6}, {6, 5}, {6, 6}};
    EXPECT_EQ(Choices(200, 3), best) << "scored shots pick every maximum, and only those";
}

TEST_F(PlayControllerTargetingTest, CountsOnAnEmptyBoard) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 3;
    play->firstShotsCount = 3;
    (void)play->GetProbabilityBoardSquare();
    // A count is the number of ship placements that cover the square. In the corner each of the
    // five ships fits once across and once down, which gives 10. At (5, 1) there are 5 + 4 + 3 + 3
    // + 2 = 17 across plus 5 down, and in the middle 17 each way gives 34.
    EXPECT_EQ(Count(1, 1), 10);
    EXPECT_EQ(Count(5, 1), 22);
    for (const auto& [col, row] : {std::pair{5, 5}, {5, 6}, {6, 5}, {6, 6}})
        EXPECT_EQ(Count(col, row), 34);
    int highest = 0;
    for (auto& square : board->playerSquares) highest = std::max(highest, square.probablilityCount);
    EXPECT_EQ(highest, 34);
}

TEST_F(PlayControllerTargetingTest, MissSplitsThePlacementsThroughIt) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 3;
    play->firstShotsCount = 3;
    Fire({5, 5, ""});
    (void)play->GetProbabilityBoardSquare();
    EXPECT_EQ(Count(5, 5), 0);
    // Below the miss, column 5 keeps five squares, so each ship fits once down from (5, 6): 17 + 5
    // = 22. Left of it, row 5 keeps four squares, too few for the transport, so (4, 5) gets 17 + 4
    // = 21.
    EXPECT_LT(Count(5, 6), 34);
    EXPECT_LT(Count(4, 5), 34);
    // Along row 4 nothing changes (5 + 4 + 3 + 3 + 2); down column 5 only the placements within
    // rows 1 to 4 remain (battleship 1, cruiser 1, submarine 1, destroyer 1).
    EXPECT_EQ(Count(5, 4), 17 + 4);
}

TEST_F(PlayControllerTargetingTest, SunkShipsNoLongerCount) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 3;
    play->firstShotsCount = 3;
    // Everything but the destroyer sunk: only placements of length 2 count.
    for (auto& square : board->playerSquares)
        if (square.BoardSquare->hasPart && square.BoardSquare->shipPart[0] != 'D')
            Mark(square.BoardSquare);
    (void)play->GetProbabilityBoardSquare();
    // In the corner the destroyer fits once across and once down; one square further in, twice
    // each way.
    EXPECT_EQ(Count(10, 10), 2);
    EXPECT_EQ(Count(9, 9), 4);
    EXPECT_EQ(Count(1, 1), 0) << "hit squares keep 0";
}

TEST_F(PlayControllerTargetingTest, RegularChoosesAmongTheThirtyBestInBoardOrderOnTies) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 2;
    play->firstShotsCount = 3;
    (void)play->GetProbabilityBoardSquare();
    std::vector<BoardController::BoardSquareList> ranked = board->playerSquares;
    // A stable sort keeps equal counts in board order, which settles which of the tied squares
    // fall within the thirty.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.probablilityCount > b.probablilityCount;
    });
    ASSERT_EQ(ranked[29].probablilityCount, ranked[30].probablilityCount)
        << "the empty board ties across the cut";
    std::set<std::pair<int, int>> top;
    for (int i = 0; i < 30; ++i) top.insert({ranked[i].col, ranked[i].row});
    // 3000 draws over 30 squares give about 100 each, so a missing square points to a different
    // rule rather than to chance.
    EXPECT_EQ(Choices(3000, 3), top);
}

TEST_F(PlayControllerTargetingTest, RegularWithFewUntouchedSquaresChoosesAmongAll) {
    PlaceFleet(board->playerSquares);  // wholly inside the untouched corner
    global->difficulty = 2;
    std::set<std::pair<int, int>> untouched;
    for (auto& square : board->playerSquares) {
        if (square.row <= 5 && square.col <= 5)
            untouched.insert({square.col, square.row});
        else
            Mark(square.BoardSquare);
    }
    // The 25 untouched squares are fewer than thirty, so no cut applies. The marked squares
    // outside hold no parts and count as misses, so no hunt starts.
    EXPECT_EQ(Choices(2000, 3), untouched);
}

TEST_F(PlayControllerTargetingTest, EasyNeverScores) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 1;
    const auto chosen = Choices(400, 3);
    EXPECT_GT(chosen.size(), 90u);
    // Counts still at 0 show that the scoring pass did not run at all, not merely that its result
    // was ignored.
    for (auto& square : board->playerSquares) EXPECT_EQ(square.probablilityCount, 0);
}

TEST_F(PlayControllerTargetingTest, UnknownDifficultyGivesNoSearchTargetButTheTurnStillFires) {
    PlaceFleet(board->playerSquares);
    global->difficulty = 5;
    global->targetTests = 0;
    play->firstShotsCount = 3;
    EXPECT_EQ(play->GetEnemySquare(), nullptr);
    EXPECT_TRUE(log.Contains("This shouldn't have happened"));

    global->testmode = true;
    StepFrames(1);
    play->ContinueEnemyTurn();
    StepFrames(2);
    int fired = 0;
    // Adds one for each square whose status has left 0. The turn has to fire exactly once,
    // although asking for a target at this difficulty gave null just before.
    for (auto& square : board->playerSquares) fired += square.BoardSquare->currentStatus != 0;
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace salvo
