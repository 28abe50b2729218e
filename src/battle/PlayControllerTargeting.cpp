// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "rules/GameRules.h"

namespace salvo {

namespace {

// Chooses the square the computer fires at on the player's grid, without firing or marking it.
// GetEnemySquare first derives the state of the fleet from the square statuses. With a ship
// damaged but afloat it collects neighbours of the hits, limited by difficulty, and draws one;
// otherwise it searches, at random or by the placement counts that ScorePlacements writes into the
// grid's records. Besides the grid, the only state carried from shot to shot is firstShotsCount.
// The result can be null when no square qualifies, so callers must check it.
constexpr int kEasySkipDrawRange = 4;
constexpr int kEasySkipValue = 1;

using SquareList = std::vector<BoardController::BoardSquareList>;

bool StartsWith(std::string_view text, std::string_view prefix) {
    // The first characters are compared before starts_with to turn most squares away cheaply; the
    // empty checks make reading index 0 valid.
    return !prefix.empty() && !text.empty() && text[0] == prefix[0] && text.starts_with(prefix);
}

int CountParts(const SquareList& squares, const std::string& shipInitial, int status) {
    return static_cast<int>(std::count_if(squares.begin(), squares.end(), [&](const auto& square) {
        return StartsWith(square.BoardSquare->shipPart, shipInitial) &&
               square.BoardSquare->currentStatus == status;
    }));
}

// The first record at (col, row); a full grid keeps it at its row-major index.
template <typename List>
auto* SquareAt(List& squares, int col, int row) {
    // The operand of decltype is not evaluated, so an empty list is no problem here. The type is a
    // const or plain pointer to match List, and every return must agree with it.
    decltype(&squares[0]) found = nullptr;
    // Must precede the index: column 0 in row 1 would give -1, which turns into a huge unsigned
    // value. Callers may therefore pass positions off the grid and get null.
    if (col < 1 || col > kGridSize || row < 1 || row > kGridSize) return found;
    // Column 3 of row 2, for example, is at kGridSize + 2.
    const std::size_t index = static_cast<std::size_t>((row - 1) * kGridSize + (col - 1));
    if (index < squares.size() && squares[index].col == col && squares[index].row == row)
        return &squares[index];
    // Reached when the record at that index is absent or belongs to another position, as in a
    // partial or reordered list.
    for (auto& square : squares)
        if (square.col == col && square.row == row) return &square;
    return found;
}

// A window along a row (alongRow) or a column through (col, row), reaching less than `longest`
// squares from it on each side, in board order.
template <typename Visit>
void WalkWindow(const SquareList& squares, const BoardController::BoardSquareList& target,
                bool alongRow, int longest, Visit&& visit) {
    const int centre = alongRow ? target.col : target.row;
    // A ship of `longest` squares lying over the centre reaches at most longest - 1 squares to
    // either side. With longest 5 and centre 3 the window starts at max(1, -1) = 1 and ends at 7,
    // or at the grid's edge if that comes sooner.
    const int first = std::max(1, centre - longest + 1);
    const int last = std::min(kGridSize, centre + longest - 1);
    for (int i = first; i <= last; ++i) {
        const auto* square =
            alongRow ? SquareAt(squares, i, target.row) : SquareAt(squares, target.col, i);
        if (square) visit(*square->BoardSquare);
    }
}

// Tells whether the window has a stretch of at least `shortest` squares without a miss, so that
// the shortest ship afloat could lie in it.
bool WindowFits(const SquareList& squares, const BoardController::BoardSquareList& target,
                bool alongRow, int longest, int shortest) {
    int run = 0;
    bool fits = false;
    WalkWindow(squares, target, alongRow, longest, [&](const BoardSquare& square) {
        // Hit squares count like untouched ones. With shortest 3, the squares missed, untouched,
        // hit, untouched give runs of 0, 1, 2, 3, and the last one fits.
        run = square.currentStatus == kSquareMissed ? 0 : run + 1;
        if (run >= shortest) fits = true;
    });
    return fits;
}

// Length of the longest unbroken line of hits on the target's own ship. Hit, hit, untouched, hit
// gives 2; a hit on another ship breaks the line as well.
int WindowHitLine(const SquareList& squares, const BoardController::BoardSquareList& target,
                  bool alongRow, int longest) {
    const std::string letter = target.BoardSquare->shipPart.substr(0, 1);
    int run = 0;
    int longestRun = 0;
    WalkWindow(squares, target, alongRow, longest, [&](const BoardSquare& square) {
        if (square.currentStatus == kSquareHit && StartsWith(square.shipPart, letter)) {
            ++run;
            longestRun = std::max(longestRun, run);
        } else {
            run = 0;
        }
    });
    return longestRun;
}

BoardSquare* DrawUniform(const SquareList& squares) {
    // Without this an empty list would be indexed at 0.
    if (squares.empty()) return nullptr;
    // Hands out the square's pointer rather than the address of a record, so the result stays
    // usable when the list was a temporary, as with GetHitableSquares.
    return squares[Random::Range(0, static_cast<int>(squares.size()))].BoardSquare;
}

}  // namespace

BoardSquare* PlayController::GetEnemySquare() {
    const std::vector<AIShips> ships = AIBuildShipList();
    bool skip = false;
    // The upper bound is left out of the range, as the index draws here rely on, so Easy skips the
    // hunt in one draw out of four. The other levels never draw.
    if (globalController->difficulty == kEasy)
        skip = Random::Range(0, kEasySkipDrawRange) == kEasySkipValue;
    const bool damaged =
        std::any_of(ships.begin(), ships.end(), [](const AIShips& ship) { return ship.partSunk; });
    if (skip || !damaged) return GetProbabilityBoardSquare();

    const SquareList& squares = *PlayerSquares();
    SquareList hitTargets;
    // Hits on sunk ships are left out, because their neighbours promise nothing more.
    for (const AIShips& ship : ships) {
        if (!ship.partSunk) continue;
        for (const auto& square : squares)
            if (StartsWith(square.BoardSquare->shipPart, ship.shipInitial) &&
                square.BoardSquare->currentStatus == kSquareHit)
                hitTargets.push_back(square);
    }
    int longestShipLength = 0;
    // 0 means no ship seen yet; a plain minimum would stay at 0. Ships afloat of lengths 3, 2 and
    // 5 end with shortest 2 and longest 5.
    int shortestShipLengh = 0;
    for (const AIShips& ship : ships) {
        if (ship.sunk) continue;
        longestShipLength = std::max(longestShipLength, ship.shipLength);
        shortestShipLengh =
            shortestShipLengh == 0 ? ship.shipLength : std::min(shortestShipLengh, ship.shipLength);
    }
    const std::vector<BoardSquare*> candidates =
        GetListOfBoardSquaresForHuntMode(longestShipLength, shortestShipLengh, hitTargets);
    if (candidates.empty()) return nullptr;
    // A square next to two hits is in the list twice and so is twice as likely to be drawn.
    return candidates[Random::Range(0, static_cast<int>(candidates.size()))];
}

std::vector<PlayController::AIShips> PlayController::AIBuildShipList() {
    // One pass over the grid for the whole fleet: the computer asks before every shot.
    std::array<int, kFleet.size()> untouched{};
    std::array<int, kFleet.size()> hits{};
    static_assert(std::all_of(kFleet.begin(), kFleet.end(),
                              [](const ShipKind& ship) { return ship.initial.size() == 1; }),
                  "a part belongs to the one ship whose initial is its first letter");
    for (const auto& square : *PlayerSquares()) {
        const int status = square.BoardSquare->currentStatus;
        // Misses say nothing about a ship, so they are dropped before the lookup; squares whose
        // part belongs to no ship are dropped by the null check below.
        if (status != kSquareUntouched && status != kSquareHit) continue;
        if (const ShipKind* ship = ShipOfPart(square.BoardSquare->shipPart))
            (status == kSquareUntouched ? untouched : hits)[FleetIndex(*ship)] += 1;
    }
    // A ship of length 3 with 1 untouched and 2 hit squares is partly sunk; with 0 untouched and 3
    // hits it is sunk and no longer partly sunk. A ship absent from the grid has nothing untouched
    // and counts as sunk.
    std::vector<AIShips> ships;
    ships.reserve(kFleet.size());
    for (std::size_t i = 0; i < kFleet.size(); ++i)
        ships.push_back({std::string(kFleet[i].initial), kFleet[i].length, untouched[i] == 0,
                         hits[i] > 0 && hits[i] < kFleet[i].length});
    return ships;
}

// Applies the same rule as the list above to a single ship, at the cost of a full pass over the
// grid.
bool PlayController::AICheckIfShipSunk(const std::string& shipInitial) {
    return CountParts(*PlayerSquares(), shipInitial, kSquareUntouched) == 0;
}

bool PlayController::AICheckIfPartSunk(const std::string& shipInitial, int shipLength) {
    const int hits = CountParts(*PlayerSquares(), shipInitial, kSquareHit);
    return hits > 0 && hits < shipLength;
}

// Returns copies of the records, so their placement counts are those of the moment of the call.
std::vector<BoardController::BoardSquareList> PlayController::GetHitableSquares() {
    SquareList hitable;
    for (const auto& square : *PlayerSquares())
        if (square.BoardSquare->currentStatus == kSquareUntouched) hitable.push_back(square);
    return hitable;
}

// Gathers untouched neighbours of each hit. Easy takes all four sides, Regular only the directions
// where a ship still fits, and Hard also prefers the direction in which the hits already form the
// longer line.
std::vector<BoardSquare*> PlayController::GetListOfBoardSquaresForHuntMode(
    int longestShipLength, int shortestShipLengh, const SquareList& hitTargets) {
    const SquareList& squares = *PlayerSquares();
    const int difficulty = globalController->difficulty;
    std::vector<BoardSquare*> result;
    for (const auto& target : hitTargets) {
        const int cx = target.col;
        const int rx = target.row;
        if (difficulty == kEasy) {
            AddNeighbour(result, cx - 1, rx);
            AddNeighbour(result, cx + 1, rx);
            AddNeighbour(result, cx, rx - 1);
            AddNeighbour(result, cx, rx + 1);
        } else if (difficulty == kRegular) {
            AddRegularCandidates(result, target, longestShipLength, shortestShipLengh);
        } else if (difficulty == kHard) {
            const bool rowFits =
                WindowFits(squares, target, true, longestShipLength, shortestShipLengh);
            const bool columnFits =
                WindowFits(squares, target, false, longestShipLength, shortestShipLengh);
            // A direction that does not fit gets 0 and so can never outrank the other. Two hits
            // side by side in a row give h = 2, v = 1 and only the squares left and right; a lone
            // hit gives 1 and 1 and keeps both directions.
            const int h = rowFits ? WindowHitLine(squares, target, true, longestShipLength) : 0;
            const int v = columnFits ? WindowHitLine(squares, target, false, longestShipLength) : 0;
            if (rowFits && h >= v) {
                AddNeighbour(result, cx - 1, rx);
                AddNeighbour(result, cx + 1, rx);
            }
            if (columnFits && v >= h) {
                AddNeighbour(result, cx, rx - 1);
                AddNeighbour(result, cx, rx + 1);
            }
        }
    }
    // Hard can end up empty when both ends of the longer line are already shot. The Regular rule
    // then adds the other direction too; if that finds nothing either, the list stays empty and
    // GetEnemySquare returns null.
    if (result.empty()) {
        Log("Didn't have a target square");
        for (const auto& target : hitTargets)
            AddRegularCandidates(result, target, longestShipLength, shortestShipLengh);
    }
    return result;
}

// Tests row and column separately, so one hit can add up to four squares.
void PlayController::AddRegularCandidates(std::vector<BoardSquare*>& result,
                                          const BoardController::BoardSquareList& target,
                                          int longest, int shortest) const {
    const SquareList& squares = *PlayerSquares();
    if (WindowFits(squares, target, true, longest, shortest)) {
        AddNeighbour(result, target.col - 1, target.row);
        AddNeighbour(result, target.col + 1, target.row);
    }
    if (WindowFits(squares, target, false, longest, shortest)) {
        AddNeighbour(result, target.col, target.row - 1);
        AddNeighbour(result, target.col, target.row + 1);
    }
}

// Filters for all callers: a position off the grid finds no record, and a square already fired at
// is not added. Duplicates are kept.
void PlayController::AddNeighbour(std::vector<BoardSquare*>& result, int col, int row) const {
    const auto* square = SquareAt(*PlayerSquares(), col, row);
    if (square && square->BoardSquare->currentStatus == kSquareUntouched)
        result.push_back(square->BoardSquare);
}

BoardSquare* PlayController::GetProbabilityBoardSquare() {
    constexpr int kOpeningShots = 3;
    constexpr std::size_t kRegularChoices = 30;
    const int difficulty = globalController->difficulty;
    // The first three searches are random at every level. Shots chosen by the hunt do not pass
    // through here and leave the count alone.
    if (firstShotsCount < kOpeningShots) {
        firstShotsCount += 1;
        return DrawUniform(GetHitableSquares());
    }
    if (difficulty == kEasy) return DrawUniform(GetHitableSquares());
    if (difficulty != kRegular && difficulty != kHard) {
        Log("This shouldn't have happened");
        return nullptr;
    }
    // Has to run before any count is read, since each shot changes which squares are open.
    ScorePlacements();
    SquareList& squares = *PlayerSquares();
    if (difficulty == kHard) {
        // Stays 0 when no ship afloat fits on the open squares; all untouched squares then tie,
        // and the draw is made among them.
        int best = 0;
        for (const auto& square : squares) best = std::max(best, square.probablilityCount);
        SquareList candidates;
        // Only untouched squares: with every ship afloat on untouched squares the best count is
        // at least 1 and fired-at squares, counted 0, never reach it anyway.
        for (const auto& square : squares)
            if (square.probablilityCount == best &&
                square.BoardSquare->currentStatus == kSquareUntouched)
                candidates.push_back(square);
        return DrawUniform(candidates);
    }
    // Copied after scoring, so the records carry the fresh counts the sort needs.
    SquareList ranked = GetHitableSquares();
    // Squares with equal counts keep their grid order, which decides which of them survive the cut
    // to 30.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.probablilityCount > b.probablilityCount;
    });
    if (ranked.size() > kRegularChoices) ranked.resize(kRegularChoices);
    // Each of the remaining squares is equally likely, so Regular often passes over the best one.
    return DrawUniform(ranked);
}

void PlayController::ScorePlacements() {
    SquareList& squares = *PlayerSquares();
    // The grid read into plain arrays once; each ship afloat is counted over the runs of open
    // squares along every row and column.
    std::array<std::array<bool, kGridSize + 1>, kGridSize + 1> open{};
    // Both arrays are indexed by column, then row, from 1; the extra cell at 0 stays unused.
    std::array<std::array<int, kGridSize + 1>, kGridSize + 1> count{};
    // The last loop writes positive counts only, so old values would survive without this reset.
    for (auto& square : squares) square.probablilityCount = 0;
    for (int c = 1; c <= kGridSize; ++c)
        for (int r = 1; r <= kGridSize; ++r) {
            const auto* square = SquareAt(squares, c, r);
            open[c][r] = square && square->BoardSquare->currentStatus == kSquareUntouched;
        }
    // A run of `length` open squares holds a ship of n in length - n + 1 places; the square `at`
    // squares into the run lies under this many of them.
    const auto placesOver = [](int at, int length, int n) {
        // For a run of 5 and a ship of 3 this gives 1, 2, 3, 2, 1: three places of three squares
        // each, 9 in all. The first and third terms limit the places near the two ends of the run.
        return std::min({at + 1, n, length - at, length - n + 1});
    };
    for (const AIShips& ship : AIBuildShipList()) {
        // Damaged ships are still counted, but on untouched squares only, as their hit squares are
        // not open.
        if (ship.sunk) continue;
        const int n = ship.shipLength;
        for (const bool alongRow : {true, false}) {
            for (int line = 1; line <= kGridSize; ++line) {
                // Swaps the indices so that one loop serves both directions; i moves along the
                // line and `line` picks it.
                const auto isOpen = [&](int i) { return alongRow ? open[i][line] : open[line][i]; };
                for (int start = 1; start <= kGridSize;) {
                    if (!isOpen(start)) {
                        ++start;
                        continue;
                    }
                    int end = start;
                    while (end < kGridSize && isOpen(end + 1)) ++end;
                    const int length = end - start + 1;
                    // A run shorter than the ship adds nothing; placesOver would give 0 or less
                    // for it.
                    for (int at = 0; length >= n && at < length; ++at)
                        (alongRow ? count[start + at][line] : count[line][start + at]) +=
                            placesOver(at, length, n);
                    // The square after the run is closed or off the grid, so every run is counted
                    // once and as a whole.
                    start = end + 1;
                }
            }
        }
    }
    // A positive count arises only on an open square, and open squares have a record, so the
    // lookup here cannot return null.
    for (int c = 1; c <= kGridSize; ++c)
        for (int r = 1; r <= kGridSize; ++r)
            if (count[c][r] > 0) SquareAt(squares, c, r)->probablilityCount = count[c][r];
}

}  // namespace salvo
