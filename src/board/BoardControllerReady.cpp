// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "battle/GameRecorder.h"
#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "board/GridBuilder.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"

namespace salvo {
namespace {

// Turns a finished placement into a battle. The placed fleet is copied from placementSquares onto
// a newly built player grid, the ship models are stood on it, and then either a first turn is
// drawn or the fleet is handed to the peer. Fleets travel as text, one piece per ship part:
// WritePlacementString makes it, and ParsePlacementString reads it for both ApplyFleet and
// SetMultiPlayerEnemyShipPositions. The player grid has to be filled before the models are stood
// and before its string is written, because both steps read playerSquares.
constexpr std::size_t kPieceLength = 6;
constexpr std::size_t kLoggedPieceLength = 16;
constexpr float kSceneryStep = 0.1f;
// A turn about z alone, so a model lying along a row comes to lie along a column in the plane of
// the grid.
const glm::vec3 kQuarterTurn{0.0f, 0.0f, -90.0f};

// Each ship model stands on its anchor part; the neighbour part tells its orientation.
struct ShipAnchor {
    const char* anchorPart;
    const char* neighbourPart;
    // Pointers to members let one loop in StandShipModels serve every ship; they are resolved
    // against the controller with this->*.
    SceneObject* BoardController::*model;
    SceneObject* BoardController::*scenery;
};

constexpr ShipAnchor kShipAnchors[] = {
    {"T3", "T2", &BoardController::transportModelPlayer, &BoardController::transportEnviroment},
    {"B2", "B1", &BoardController::battleshipModelPlayer, &BoardController::battleshipEnviroment},
    {"C2", "C1", &BoardController::cruiserModelPlayer, &BoardController::cruiserEnviroment},
    {"S2", "S1", &BoardController::submarineModelPlayer, &BoardController::submarineEnviroment},
    {"D2", "D1", &BoardController::destroyerModelPlayer, &BoardController::destroyerEnviroment},
};

// The result points into the vector, so it must not be kept across a call that appends squares. It
// is null when no square carries the code, and the first match wins if several do.
BoardController::BoardSquareList* FindPart(std::vector<BoardController::BoardSquareList>& squares,
                                           const std::string& partCode) {
    for (auto& record : squares)
        if (record.BoardSquare->shipPart == partCode) return &record;
    return nullptr;
}

// Expects 1 to 10. Seven becomes "07" and ten stays "10", so a coordinate always fills the two
// characters that the parser reads at a fixed offset.
std::string TwoDigits(int value) { return value == 10 ? "10" : "0" + std::to_string(value); }

// A plain range test accepts ASCII digits only, whatever the locale, and takes negative char
// values, which std::isdigit does not allow.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The caller must have checked the length and both digits first. For "T30410", offset 2 gives 0 *
// 10 + 4 = 4 and offset 4 gives 1 * 10 + 0 = 10.
int TwoDigitValue(const std::string& piece, std::size_t at) {
    return (piece[at] - '0') * 10 + (piece[at + 1] - '0');
}

// A peer's bytes go into the log only as printable text, and only a little of them.
std::string Printable(const std::string& piece) {
    std::string shown;
    for (std::size_t i = 0; i < piece.size() && i < kLoggedPieceLength; ++i) {
        // Made unsigned so that bytes from 0x80 up fail the range test below and print as two hex
        // digits; a negative char would be widened into a longer number.
        const auto c = static_cast<unsigned char>(piece[i]);
        // The quote and the backslash are escaped as well, since SkipLine puts the text between
        // quotes and a backslash starts an escape.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two hex digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    if (piece.size() > kLoggedPieceLength) shown += "...";
    return shown;
}

std::string SkipLine(std::size_t index, const std::string& piece, const char* reason) {
    return "BoardController::SetMultiPlayerEnemyShipPositions: skipped piece " +
           std::to_string(index) + " \"" + Printable(piece) + "\": " + reason;
}

}  // namespace

// Squares without a part are left out. A square at column 4, row 10 holding "T3" adds "T30410,".
// The comma after the last piece does no harm, as the parser passes over empty pieces.
std::string BoardController::WritePlacementString(const std::vector<BoardSquareList>& squares) {
    std::string placement;
    for (const BoardSquareList& record : squares) {
        const BoardSquare& square = *record.BoardSquare;
        if (!square.hasPart) continue;
        placement += square.shipPart + TwoDigits(square.col) + TwoDigits(square.row) + ",";
    }
    return placement;
}

BoardController::PlacementParse BoardController::ParsePlacementString(
    const std::string& placementString) {
    PlacementParse parse;
    std::size_t index = 0;
    std::size_t begin = 0;
    // The bound is inclusive so that the text after a final comma, or an empty string, is still
    // visited as one empty piece. When no comma is left, end becomes the size and begin moves past
    // it, which ends the loop.
    while (begin <= placementString.size()) {
        std::size_t end = placementString.find(',', begin);
        if (end == std::string::npos) end = placementString.size();
        const std::string piece = placementString.substr(begin, end - begin);
        begin = end + 1;
        // Counted before the empty check, so the logged index is the position between commas: in
        // "T30410,,T2" the short piece is number 2.
        const std::size_t pieceIndex = index++;
        if (piece.empty()) continue;
        // Must come before the digit tests, which read up to piece[5]. Longer pieces pass, and
        // what follows the sixth character is ignored.
        if (piece.size() < kPieceLength) {
            parse.skipped.push_back(SkipLine(pieceIndex, piece, "shorter than six characters"));
            continue;
        }
        if (!IsDigit(piece[2]) || !IsDigit(piece[3]) || !IsDigit(piece[4]) || !IsDigit(piece[5])) {
            parse.skipped.push_back(
                SkipLine(pieceIndex, piece, "coordinates are not decimal digits"));
            continue;
        }
        const int col = TwoDigitValue(piece, 2);
        const int row = TwoDigitValue(piece, 4);
        // Two digits can still name nothing on the board: "00" parses to 0 and falls below the
        // first column or row.
        if (col < 1 || col > kGridSize || row < 1 || row > kGridSize) {
            parse.skipped.push_back(SkipLine(pieceIndex, piece, "coordinates name no square"));
            continue;
        }
        parse.parts.push_back(ParsedPart{piece.substr(0, 2), col, row});
    }
    return parse;
}

void BoardController::BuildPlayerGridWithFleet() {
    // BuildGrid appends, so records still in playerSquares from an earlier grid would stay ahead
    // of the new ones.
    playerScreen->GetComponent<salvo::BuildPlayerBoard>()->BuildGrid();
    for (BoardSquareList& record : playerSquares) {
        // Matched by column and row, not by list position, so the two grids need not be stored in
        // the same order.
        if (BoardSquareList* placed = FindSquare(placementSquares, record.col, record.row)) {
            record.BoardSquare->hasPart = placed->BoardSquare->hasPart;
            record.BoardSquare->shipPart = placed->BoardSquare->shipPart;
        }
        // Called by hand after the copy because the square's own Start only looks up references;
        // RunStart is what paints it according to hasPart.
        record.BoardSquare->RunStart();
    }
}

void BoardController::StandShipModels() {
    for (const ShipAnchor& ship : kShipAnchors) {
        BoardSquareList* anchorRecord = FindPart(playerSquares, ship.anchorPart);
        BoardSquareList* neighbourRecord = FindPart(playerSquares, ship.neighbourPart);
        // Both parts are needed: the anchor gives the position and the neighbour the direction.
        // One missing ship does not stop the others from being stood.
        if (!anchorRecord || !neighbourRecord) {
            Log(std::string("BoardController::ReadyToPlay: no ") + ship.anchorPart + " or " +
                ship.neighbourPart + " on the player's grid; its model stays hidden");
            continue;
        }
        const BoardSquare& anchor = *anchorRecord->BoardSquare;
        const BoardSquare& neighbour = *neighbourRecord->BoardSquare;
        SceneObject* model = this->*ship.model;
        SceneObject* scenery = this->*ship.scenery;
        // An equal column means the ship runs down the rows. With T3 at (4, 5), a T2 at (4, 4)
        // turns the model, while a T2 at (3, 5) leaves its rotation as it is.
        if (anchor.col == neighbour.col) {
            model->transform().SetLocalEulerAngles(kQuarterTurn);
            scenery->transform().SetLocalEulerAngles(kQuarterTurn);
        }
        model->SetActive(true);
        BoardSquareList* under = FindSquare(playerSquares, anchor.col, anchor.row);
        model->transform().SetPosition(under->GO->transform().GetPosition());
        // The scenery is placed in its parent's space at a tenth of a unit per square, with rows
        // going down: column 4, row 7 gives (0.4, -0.7, 0).
        scenery->transform().localPosition =
            glm::vec3(static_cast<float>(anchor.col) * kSceneryStep,
                      static_cast<float>(anchor.row) * -kSceneryStep, 0.0f);
    }
}

void BoardController::PublishFleetToPeer() {
    SceneObject* local = MultiplayerCubeManager::LocalPlayerInstance;
    auto* cube = local ? local->GetComponent<MultiplayerCubeManager>() : nullptr;
    if (!cube) {
        // The session ended during placement; the disconnect has shown its screen.
        Log("BoardController::ReadyToPlay: no local network cube; the fleet is not sent");
        return;
    }
    // Both in the same frame: the peer acts on placedShips in the first update that carries it.
    cube->shipPositions = WritePlacementString(playerSquares);
    cube->placedShips = true;
    // The fleet is already on the cube at this point, so only the message depends on whether the
    // opponent has a cube yet; the screens change either way.
    if (!MultiplayerGameManager::instance->enemyCubeManager)
        MultiplayerGameManager::instance->feedbackText->text = "Waiting for player to join game";
    playerScreen->SetActive(false);
    enemyScreen->SetActive(true);
}

void BoardController::ReadyToPlay() {
    shipPlacementScreen->SetActive(false);
    BuildPlayerGridWithFleet();
    StandShipModels();
    GameRecorder* recorder = GameRecorder::Instance;
    if (globalController->isMultiplayer) {
        // Who fires first and the opponent's fleet come from the peer, later.
        // The peer's fleet may have come first.
        if (recorder)
            recorder->BattleBegins(WritePlacementString(playerSquares),
                                   WritePlacementString(enemnySquares), true);
        PublishFleetToPeer();
        return;
    }
    constexpr int kPlayerFirst = 2;
    const bool playerFirst = Random::Range(1, 3) == kPlayerFirst;
    // Told before the first turn starts, so that shots reported by BoardSquare::CheckHit come
    // after the beginning of their battle.
    if (recorder)
        recorder->BattleBegins(WritePlacementString(playerSquares),
                               WritePlacementString(enemnySquares), playerFirst);
    StartFirstTurn(playerFirst);
}

// Takes the same steps as the single-player path of ReadyToPlay, but the caller decides who
// starts, and neither the recorder nor a peer is told from here.
void BoardController::BeginBattle(bool playerFirst) {
    shipPlacementScreen->SetActive(false);
    BuildPlayerGridWithFleet();
    StandShipModels();
    StartFirstTurn(playerFirst);
}

void BoardController::StartFirstTurn(bool playerFirst) {
    if (playerFirst) {
        playerScreen->SetActive(false);
        enemyScreen->SetActive(true);
    } else {
        globalController->playController->EnemyTurn();
    }
}

// Replaces the whole fleet: every square is emptied first, so an empty string leaves a grid
// without parts. The grid must already be built, and the squares are not repainted here. If two
// pieces name the same square, the later one stays.
void BoardController::ApplyFleet(std::vector<BoardSquareList>& squares,
                                 const std::string& placementString) {
    for (BoardSquareList& record : squares) {
        record.BoardSquare->hasPart = false;
        record.BoardSquare->shipPart.clear();
    }
    const PlacementParse parse = ParsePlacementString(placementString);
    for (const std::string& line : parse.skipped) LogNotice(line);
    for (const ParsedPart& part : parse.parts) {
        BoardSquareList* record = FindSquare(squares, part.col, part.row);
        if (!record) continue;
        record->BoardSquare->hasPart = true;
        record->BoardSquare->shipPart = part.partCode;
    }
}

// Always gives the opening turn to the enemy side, without a draw, and stands no ship models.
void BoardController::ReadyToPlayTest() {
    shipPlacementScreen->SetActive(false);
    missileScreen->SetActive(true);
    BuildPlayerGridWithFleet();
    globalController->playController->EnemyTurn();
}

// The opponent's grid is built only when the peer's string arrives, and must be built before the
// parts are set, as they are written into its squares. RunStart is not called on them, so setting
// a part does not change a square's material.
void BoardController::SetMultiPlayerEnemyShipPositions(const std::string& placementString) {
    enemyScreen->GetComponent<salvo::BuildEnemyBoard>()->BuildGrid();
    std::ostringstream since;
    since << scene().Clock().time;
    Log("Placing Enemy ships " + since.str());
    if (placementString.empty()) LogNotice("Error: placement string was empty");
    const PlacementParse parse = ParsePlacementString(placementString);
    for (const std::string& line : parse.skipped) LogNotice(line);
    // The feedback text changes only when a part lands on a square, so an empty or wholly rejected
    // string leaves the earlier message standing.
    for (const ParsedPart& part : parse.parts) {
        BoardSquareList* record = FindSquare(enemnySquares, part.col, part.row);
        if (!record) continue;
        record->BoardSquare->hasPart = true;
        record->BoardSquare->shipPart = part.partCode;
        MultiplayerGameManager::instance->feedbackText->text = "Enemy placed their ships";
    }
    // The recorder gets the string as it was received, including pieces the parser skipped.
    if (GameRecorder* recorder = GameRecorder::Instance)
        recorder->OpponentFleetKnown(placementString);
}

}  // namespace salvo
