// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <map>
#include <set>

#include "BoardFixture.h"
#include "platform/engine/Random.h"

namespace salvo::testing {
namespace {

// Checks the random fleets that BuildEnemyBoard and BuildPlayerBoard lay out, and the fit test
// beneath them. A fleet is read back from its grid and held against the rules on part codes and
// straight runs. Many seeded fleets together show that the whole grid can be reached. The fit test
// and the position setters share a record of occupied squares, one for each side.
class RandomPlacementTest : public BoardFixture {
protected:
    // A fresh enemy grid with a random fleet, as every game against the computer gets.
    void PlaceFreshEnemyFleet() {
        for (auto& record : board->enemnySquares) scene.Destroy(record.GO);
        // A build appends to the list, so without this the grid would grow to 200 squares and
        // lookups would find the destroyed ones.
        board->enemnySquares.clear();
        StepFrames(1);
        board->BuildEnemyBoard();
    }
};

// Checks the fleet rules on a grid: 17 parts, each code once, each ship one straight run with
// part 1 at its lowest end.
void ExpectValidFleet(Squares& squares) {
    // Maps a part code to its column and row. The insertion fails for a code that is already
    // present, which exposes duplicates.
    std::map<std::string, std::pair<int, int>> parts;
    for (auto& record : squares) {
        if (!record.BoardSquare->hasPart) continue;
        const std::string& code = record.BoardSquare->shipPart;
        EXPECT_TRUE(parts.emplace(code, std::pair{record.col, record.row}).second)
            << code << " occurs twice";
    }
    // Together with the run check below, which needs 5 + 4 + 3 + 3 + 2 codes, a total of 17 leaves
    // no room for a stray code.
    ASSERT_EQ(parts.size(), 17u);
    for (auto [initial, length] : {std::pair{'T', 5}, {'B', 4}, {'C', 3}, {'S', 3}, {'D', 2}}) {
        const std::string first = std::string(1, initial) + "1";
        ASSERT_TRUE(parts.count(first)) << first;
        const auto [col1, row1] = parts[first];
        const std::string second = std::string(1, initial) + "2";
        // The direction is read from the second part: if it shares the first part's row, the ship
        // lies along that row. With T1 at column 6, row 4, T3 is then expected at column 8, row 4.
        const bool alongRow = parts[second].second == row1;
        for (int n = 1; n <= length; ++n) {
            const std::string code = std::string(1, initial) + std::to_string(n);
            ASSERT_TRUE(parts.count(code)) << code;
            EXPECT_EQ(parts[code],
                      alongRow ? std::pair(col1 + n - 1, row1) : std::pair(col1, row1 + n - 1))
                << code;
        }
    }
}

TEST_F(RandomPlacementTest, RandomFleetsFollowTheRulesAndReachEverySquare) {
    // A fixed seed makes the run repeatable, so a failure can be reproduced.
    Random::Seed(20240611);
    std::set<std::pair<int, int>> everOccupied;
    for (int fleet = 0; fleet < 150; ++fleet) {
        PlaceFreshEnemyFleet();
        ASSERT_EQ(board->enemnySquares.size(), 100u);
        ExpectValidFleet(board->enemnySquares);
        for (auto& record : board->enemnySquares) {
            if (!record.BoardSquare->hasPart) continue;
            everOccupied.insert({record.col, record.row});
            EXPECT_EQ(MaterialOf(*record.BoardSquare), baseMaterial)
                << "the computer's fleet stays hidden";
        }
    }
    // A random range that stopped one short would leave column 10 or row 10 empty in all 150
    // fleets.
    EXPECT_EQ(everOccupied.size(), 100u) << "the last column and row are reachable";
}

TEST_F(RandomPlacementTest, PlayerFleetGoesOnThePlacementGridUnseen) {
    placementBuilder->BuildGrid();
    board->BuildPlayerBoard();
    ExpectValidFleet(board->placementSquares);
    EXPECT_TRUE(board->enemnySquares.empty());
    for (auto& record : board->placementSquares)
        EXPECT_EQ(MaterialOf(*record.BoardSquare), baseMaterial);
}

TEST_F(RandomPlacementTest, FitTestChecksOverlapOnly) {
    enemyBuilder->BuildGrid();
    EXPECT_TRUE(board->CheckEnemyCanFit(3, 1, 1, 1));
    // Direction 2 runs down the column, so the Destroyer takes rows 1 and 2 of column 2.
    board->SetEnemyPosition("D", 2, 2, 1, 2);
    EXPECT_EQ(PartAt(board->enemnySquares, 2, 1), "D1");
    EXPECT_EQ(PartAt(board->enemnySquares, 2, 2), "D2");
    // Three squares from column 1 along row 1 now cross D1 at column 2, although the same call
    // succeeded before.
    EXPECT_FALSE(board->CheckEnemyCanFit(3, 1, 1, 1));
    EXPECT_TRUE(board->CheckEnemyCanFit(3, 3, 1, 1)) << "touching is allowed";
    EXPECT_FALSE(board->CheckEnemyCanFit(3, 2, 1, 2));
    EXPECT_TRUE(board->CheckEnemyCanFit(3, 2, 1, 3)) << "an unknown direction does not look";
    board->SetEnemyPosition("C", 3, 5, 5, 3);
    EXPECT_EQ(CountParts(board->enemnySquares), 2) << "an unknown direction writes nothing";
    EXPECT_TRUE(board->CheckPlayerCanFit(3, 1, 1, 1)) << "the other grid's set is separate";
}

}  // namespace
}  // namespace salvo::testing
