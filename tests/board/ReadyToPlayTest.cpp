// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <cctype>
#include <string>
#include <tuple>

#include "BoardFixture.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkView.h"

namespace salvo::testing {
namespace {

// Covers the step from placement to play. ReadyToPlay copies the placement grid to the player's
// grid, sets up models and scenery, and against the computer decides who fires first. In a
// two-player game it also writes the fleet as a string on the local cube. The peer's string goes
// the other way: it is parsed and fills the enemy grid, and bad pieces are skipped. The tests need
// a game started first, since that builds the placement grid and settles which kind of game it is.
class ReadyToPlayTest : public BoardFixture {
protected:
    ReadyToPlayTest() {
        AddCollaborators();
        StepFrames(1);
    }

    // A fixed fleet: Transport along row 4 from column 6, Battleship along column 10 from row 5,
    // Cruiser along row 1 from column 1, Submarine along column 1 from row 8, vertical Destroyer
    // at column 5, rows 9 and 10.
    void PlaceKnownFleet() {
        // The arguments are ship, length, first column, first row and direction, where 1 runs
        // along the row and 2 down the column.
        board->SetPlayerPosition("T", 5, 6, 4, 1);
        board->SetPlayerPosition("B", 4, 10, 5, 2);
        board->SetPlayerPosition("C", 3, 1, 1, 1);
        board->SetPlayerPosition("S", 3, 1, 8, 2);
        board->SetPlayerPosition("D", 2, 5, 9, 2);
    }
};

TEST_F(ReadyToPlayTest, FleetIsCopiedAndTheModelsStandOnTheirAnchors) {
    global->StartNewGame(1);
    PlaceKnownFleet();
    board->ReadyToPlay();
    EXPECT_FALSE(board->shipPlacementScreen->activeSelf());
    ASSERT_EQ(board->playerSquares.size(), 100u);
    for (auto& record : board->playerSquares) {
        // Squares are matched by column and row, so the test does not depend on both lists having
        // the same order.
        auto& placed = At(board->placementSquares, record.col, record.row);
        EXPECT_EQ(record.BoardSquare->hasPart, placed.hasPart);
        EXPECT_EQ(record.BoardSquare->shipPart, placed.shipPart);
        EXPECT_EQ(MaterialOf(*record.BoardSquare), placed.hasPart ? shipPlaced : baseMaterial);
    }
    // The Transport starts at column 6, so its third part is at 6 + 2 = 8. That part is the anchor
    // on which the model stands.
    EXPECT_EQ(PartAt(board->playerSquares, 8, 4), "T3");
    const glm::vec3 anchor = At(board->playerSquares, 8, 4).gameObject().transform().GetPosition();
    EXPECT_NEAR(glm::distance(board->transportModelPlayer->transform().GetPosition(), anchor), 0.0f,
                1e-4f);
    for (SceneObject* model : PlayerModels()) EXPECT_TRUE(model->activeSelf());
    const glm::vec3 scenery = board->transportEnviroment->transform().localPosition;
    EXPECT_NEAR(scenery.x, 0.8f, 1e-5f);
    EXPECT_NEAR(scenery.y, -0.4f, 1e-5f);

    // Brings angles into the range from 0 up to 360, so that a quarter turn stored as -90 reads as
    // 270.
    auto z = [](SceneObject* object) {
        return std::fmod(object->transform().GetLocalEulerAngles().z + 360.0f, 360.0f);
    };
    EXPECT_NEAR(z(board->destroyerModelPlayer), 270.0f, 1e-3f) << "vertical: a quarter turn";
    EXPECT_NEAR(z(board->destroyerEnviroment), 270.0f, 1e-3f);
    EXPECT_NEAR(z(board->transportModelPlayer), 0.0f, 1e-3f) << "horizontal keeps its turn";
    // The scenery rests at 180 degrees after a new game, and a horizontal ship leaves it so.
    EXPECT_NEAR(z(board->transportEnviroment), 180.0f, 1e-3f);
}

TEST_F(ReadyToPlayTest, PlacementStringListsPartsRowByRowInTwoDigitForm) {
    global->StartNewGame(0);
    MultiplayerCubeManager& cube = AddLocalCube();
    PlaceKnownFleet();
    board->ReadyToPlay();
    // A piece is the part code, a two-digit column, a two-digit row and a comma: "T51004," is T5
    // at column 10, row 4. The order follows the grid and not the ships, which is why S1 and B4,
    // both on row 8, stand next to each other. 17 parts of 7 characters make 119.
    EXPECT_EQ(cube.shipPositions,
              "C10101,C20201,C30301,T10604,T20704,T30804,T40904,T51004,B11005,B21006,B31007,"
              "S10108,B41008,S20109,D10509,S30110,D20510,");
    EXPECT_EQ(cube.shipPositions.size(), 119u);
    EXPECT_TRUE(cube.placedShips);
    // The waiting text appears because the manager has no enemyCubeManager yet. The next test sets
    // one and expects the text to stay.
    EXPECT_EQ(manager->feedbackText->text, "Waiting for player to join game");
    EXPECT_FALSE(board->playerScreen->activeSelf());
    EXPECT_TRUE(board->enemyScreen->activeSelf());
}

TEST_F(ReadyToPlayTest, ConfirmingAfterThePeerIsKnownShowsNoWaitingText) {
    global->StartNewGame(0);
    AddLocalCube();
    SceneObject& peer = scene.CreateObject("PeerCube");
    peer.AddComponent<NetworkView>().isMine = false;
    manager->enemyCubeManager = &peer.AddComponent<MultiplayerCubeManager>();
    manager->feedbackText->text = "Joined room";
    PlaceKnownFleet();
    board->ReadyToPlay();
    EXPECT_EQ(manager->feedbackText->text, "Joined room");
    manager->enemyCubeManager = nullptr;
}

TEST_F(ReadyToPlayTest, ReaderFillsTheEnemyGridFromAnyOrderAndKeepsItHidden) {
    global->StartNewGame(0);
    StepFrames(1);
    // The pieces are out of grid order, one is empty and the fleet is incomplete. The reader
    // places what it gets: it neither sorts nor asks for all 17 parts.
    board->SetMultiPlayerEnemyShipPositions("D20510,,T10604,C21004");
    ASSERT_EQ(board->enemnySquares.size(), 100u);
    EXPECT_TRUE(log.ContainsPrefix("Placing Enemy ships "));
    EXPECT_EQ(CountParts(board->enemnySquares), 3);
    EXPECT_EQ(PartAt(board->enemnySquares, 5, 10), "D2");
    EXPECT_EQ(PartAt(board->enemnySquares, 6, 4), "T1");
    EXPECT_EQ(PartAt(board->enemnySquares, 10, 4), "C2");
    EXPECT_EQ(MaterialOf(At(board->enemnySquares, 6, 4)), baseMaterial);
    EXPECT_EQ(manager->feedbackText->text, "Enemy placed their ships");
    // An empty piece between two commas is passed over without a log line, unlike a malformed one.
    EXPECT_FALSE(log.ContainsPrefix("BoardController::SetMultiPlayerEnemyShipPositions"));
}

TEST_F(ReadyToPlayTest, EmptyPlacementStringStillBuildsTheGrid) {
    global->StartNewGame(0);
    // Blanked beforehand, so that the check at the end shows that an empty string does not
    // announce a placed fleet.
    manager->feedbackText->text = "";
    board->SetMultiPlayerEnemyShipPositions("");
    EXPECT_TRUE(log.Contains("Error: placement string was empty"));
    EXPECT_EQ(board->enemnySquares.size(), 100u);
    EXPECT_EQ(CountParts(board->enemnySquares), 0);
    EXPECT_EQ(manager->feedbackText->text, "");
}

TEST_F(ReadyToPlayTest, MalformedPiecesAreSkippedWithALogLineAndNeverPlaced) {
    global->StartNewGame(0);
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow,
    // and would swallow 0101. Of the seven pieces only S20203 is good. The others are too short,
    // have a character that is no digit, or name column 11 or row 0; the sixth opens with a line
    // break where the ship's letter belongs.
    board->SetMultiPlayerEnemyShipPositions(
        "T1,B2x304,C31100,S10000,D1-102,\nZ\x01"
        "0101,S20203");
    EXPECT_EQ(CountParts(board->enemnySquares), 1);
    EXPECT_EQ(PartAt(board->enemnySquares, 2, 3), "S2");
    int skipped = 0;
    for (const std::string& line : log.Lines()) {
        // A search that may match only at position 0 tests for a prefix, so other log lines are
        // left out.
        if (line.rfind("BoardController::SetMultiPlayerEnemyShipPositions: skipped piece", 0) != 0)
            continue;
        ++skipped;
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "peer bytes are escaped";
    }
    EXPECT_EQ(skipped, 6);
    // Pieces are counted from 0. C31100 is well formed but asks for column 11, row 0, so it is the
    // range that rejects it.
    EXPECT_TRUE(log.ContainsPrefix(
        "BoardController::SetMultiPlayerEnemyShipPositions: skipped piece 2 \"C31100\": "
        "coordinates name no square"));
}

// A placement string with the code, column and row of the parts expected from it, in string order,
// and the number of pieces to be reported as skipped.
struct ParseCase {
    const char* text;
    std::vector<std::tuple<std::string, int, int>> parts;
    std::size_t skipped;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as ParseCase.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

// The placement string as a test name: letters and digits kept, a comma as "_", anything else as
// "x".
std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) {
    // GoogleTest allows only letters, digits and underscores in these names. The fixed start and
    // the index at the end keep them filled and distinct: the empty string becomes "Text_0" and
    // "T1+101" becomes "TextT1x101_8".
    std::string name = "Text";
    for (const char* c = info.param.text; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : *c == ',' ? '_' : 'x';
    return name + "_" + std::to_string(info.index);
}

class ParsePlacementStringTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePlacementStringTest, ReadsWellFormedPiecesAndReportsTheRest) {
    const auto parse = BoardController::ParsePlacementString(GetParam().text);
    // A fatal check, because the loop below uses the same index for both lists and would read past
    // the end of the shorter one.
    ASSERT_EQ(parse.parts.size(), GetParam().parts.size());
    for (std::size_t i = 0; i < parse.parts.size(); ++i) {
        EXPECT_EQ(parse.parts[i].partCode, std::get<0>(GetParam().parts[i]));
        EXPECT_EQ(parse.parts[i].col, std::get<1>(GetParam().parts[i]));
        EXPECT_EQ(parse.parts[i].row, std::get<2>(GetParam().parts[i]));
    }
    EXPECT_EQ(parse.skipped.size(), GetParam().skipped);
}

// Only the first six characters of a piece count, so "B40909extra" is B4 at column 9, row 9.
// Blanks and signs do not pass as digits, although a number parser might accept them. "T10011" has
// column 0 and row 11, and in "T11101,T10100" one piece fails on column 11 and the other on row 0.
INSTANTIATE_TEST_SUITE_P(
    Strings, ParsePlacementStringTest,
    ::testing::Values(
        ParseCase{"", {}, 0}, ParseCase{",,,", {}, 0}, ParseCase{"T11010,", {{"T1", 10, 10}}, 0},
        ParseCase{"T10101", {{"T1", 1, 1}}, 0}, ParseCase{"B40909extra,", {{"B4", 9, 9}}, 0},
        ParseCase{"T10101,,D20203", {{"T1", 1, 1}, {"D2", 2, 3}}, 0}, ParseCase{"T1010", {}, 1},
        ParseCase{"T1 1 1", {}, 1}, ParseCase{"T1+101", {}, 1}, ParseCase{"T10011", {}, 1},
        ParseCase{"T11101,T10100", {}, 2}, ParseCase{"T19901", {}, 1}),
    CaseName);

TEST_F(ReadyToPlayTest, WriterAndReaderAgreeOnARandomFleet) {
    placementBuilder->BuildGrid();
    board->BuildPlayerBoard();
    // What the writer produces has to be read back without loss, since both ends of a match rely
    // on the same format.
    const std::string text = BoardController::WritePlacementString(board->placementSquares);
    const auto parse = BoardController::ParsePlacementString(text);
    EXPECT_TRUE(parse.skipped.empty());
    ASSERT_EQ(parse.parts.size(), 17u);
    for (const auto& part : parse.parts)
        EXPECT_EQ(PartAt(board->placementSquares, part.col, part.row), part.partCode);
}

// The winner of a match can start the rematch while the loser, a missile's flight behind, still
// shows the finished match's fleet: that fleet is not the next match's.
TEST_F(ReadyToPlayTest, ARematchTakesThePeersNextFleetNotTheLastOne) {
    AddLocalCube().gameObject().tag = kUntagged;
    SceneObject& peer = scene.CreateObject("PeerCube");
    peer.AddComponent<NetworkView>().isMine = false;
    MultiplayerCubeManager& peerState = peer.AddComponent<MultiplayerCubeManager>();
    manager->enemyTargetCube = &peer;
    manager->enemyCubeManager = &peerState;
    const std::string first = "T10604,T20704";
    const std::string second = "T10101,T20201";
    // The manager's defaults come back before the new game, as the flags of the last match would
    // otherwise stand. The frames then let the manager look at the peer's cube.
    const auto newMatch = [&] {
        manager->SetToDefaults();
        global->StartNewGame(0);
        StepFrames(2);
    };
    // Sets the peer's flag and string together before a frame runs, so the manager does not see
    // one without the other. An empty fleet stands for a peer that has not placed yet.
    const auto place = [&](const std::string& fleet) {
        peerState.placedShips = !fleet.empty();
        peerState.shipPositions = fleet;
        StepFrames(2);
    };

    newMatch();
    place(first);
    ASSERT_TRUE(manager->havePlacedShips);
    EXPECT_EQ(PartAt(board->enemnySquares, 6, 4), "T1");

    // The rematch starts while the peer still shows the first match's fleet: nothing is taken.
    newMatch();
    // The peer still shows a placed fleet, but its string is the one taken in the last match, so
    // it is held back.
    EXPECT_FALSE(manager->havePlacedShips);
    // Once the peer has shown no fleet, even the same fleet again is the new match's.
    place("");
    EXPECT_FALSE(manager->havePlacedShips);
    place(first);
    ASSERT_TRUE(manager->havePlacedShips);
    EXPECT_EQ(PartAt(board->enemnySquares, 6, 4), "T1");

    // A peer quick enough to show its next fleet before this side saw it unplaced: the other
    // fleet is taken at once.
    newMatch();
    EXPECT_FALSE(manager->havePlacedShips);
    // This string differs from the one taken last, which is enough to accept it although the peer
    // was not seen unplaced in between.
    place(second);
    ASSERT_TRUE(manager->havePlacedShips);
    EXPECT_EQ(PartAt(board->enemnySquares, 1, 1), "T1");
    // The first fleet's T1 stood here. An empty code shows that the enemy grid was made anew and
    // not merely added to.
    EXPECT_EQ(PartAt(board->enemnySquares, 6, 4), "");
    manager->enemyCubeManager = nullptr;
    manager->enemyTargetCube = nullptr;
}

TEST_F(ReadyToPlayTest, CoinFlipLetsEitherSideFireFirst) {
    Random::Seed(99);
    int playerFirst = 0;
    int computerFirst = 0;
    for (int game = 0; game < 200; ++game) {
        global->StartNewGame(1);
        board->BuildPlayerBoard();
        // Both screens are hidden so that the one found visible was opened by this game's coin
        // flip and is not left from the previous round.
        board->playerScreen->SetActive(false);
        board->enemyScreen->SetActive(false);
        board->ReadyToPlay();
        // The visible enemy screen means that the player fires first, and the visible player
        // screen that the computer does.
        if (board->enemyScreen->activeSelf() && !board->playerScreen->activeSelf()) ++playerFirst;
        if (board->playerScreen->activeSelf() && !board->enemyScreen->activeSelf()) ++computerFirst;
        StepFrames(1);
    }
    // Games in which both screens or neither were open are counted on no side, so a sum of 200
    // rules them out.
    EXPECT_EQ(playerFirst + computerFirst, 200);
    // A fair coin gives about 100 for each side. The bound of 70 is wide enough to hold for other
    // seeds too, yet fails for a clearly lopsided flip.
    EXPECT_GT(playerFirst, 70);
    EXPECT_GT(computerFirst, 70);
}

}  // namespace
}  // namespace salvo::testing
