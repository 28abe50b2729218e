// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
class BoardSquare;
class SceneObject;

// Owns the three grids and the fleet placement: manual and random placement, new game and
// reset, and the end of placement with the fleet placement message.
class BoardController : public Component {
public:
    // The record of one grid square.
    struct BoardSquareList {
        int col = 0;
        int row = 0;
        int probablilityCount = 0;
        SceneObject* GO = nullptr;
        salvo::BoardSquare* BoardSquare = nullptr;
    };

    // One entry of a placement string that names a part and a square of the grid.
    struct ParsedPart {
        std::string partCode;
        int col = 0;
        int row = 0;
    };

    // A placement string read into parts, with one line per piece that had to be skipped.
    struct PlacementParse {
        std::vector<ParsedPart> parts;
        std::vector<std::string> skipped;
    };

    BoardController();

    GlobalController* globalController = nullptr;
    std::vector<BoardSquareList> placementSquares;
    std::vector<BoardSquareList> enemnySquares;
    std::vector<BoardSquareList> playerSquares;
    int currentShipLength = 0;
    std::string currentShipInitial;
    int shipPart = 0;
    int shipRotation = 0;
    SceneObject* transportScreen = nullptr;
    SceneObject* battleshipScreen = nullptr;
    SceneObject* cruiserScreen = nullptr;
    SceneObject* submarineScreen = nullptr;
    SceneObject* destroyerScreen = nullptr;
    SceneObject* missileScreen = nullptr;
    SceneObject* transportModel = nullptr;
    SceneObject* battleshipModel = nullptr;
    SceneObject* cruiserModel = nullptr;
    SceneObject* submarineModel = nullptr;
    SceneObject* destroyerModel = nullptr;
    SceneObject* transportEnviroment = nullptr;
    SceneObject* battleshipEnviroment = nullptr;
    SceneObject* cruiserEnviroment = nullptr;
    SceneObject* submarineEnviroment = nullptr;
    SceneObject* destroyerEnviroment = nullptr;
    SceneObject* rotateButton = nullptr;
    SceneObject* readyButton = nullptr;
    SceneObject* randomFleetButton = nullptr;
    bool canPlace = false;
    SceneObject* shipPlacementScreen = nullptr;
    SceneObject* playerScreen = nullptr;
    SceneObject* enemyScreen = nullptr;
    SceneObject* transportModelPlayer = nullptr;
    SceneObject* battleshipModelPlayer = nullptr;
    SceneObject* cruiserModelPlayer = nullptr;
    SceneObject* submarineModelPlayer = nullptr;
    SceneObject* destroyerModelPlayer = nullptr;

    void Start() override;

    // The first record of the list at (col, row), or nullptr: off the grid, or an emptied list.
    [[nodiscard]] static BoardSquareList* FindSquare(std::vector<BoardSquareList>& squares, int col,
                                                     int row);

    // Manual placement.
    void SelectNextShip();
    void RotateShip();
    void CheckPlacement(int col, int row);
    void SetPlacementSquaresToBase();
    void PlaceShip(int col, int row);
    // Places the whole fleet as the computer places its own, in place of any ships placed so
    // far; pressed again, it places a new one.
    void PlaceRandomFleet();
    // Switches the player's firing triggers on the enemy squares not yet fired at.
    void UpdatePlayerEventTriggers(bool active);

    // Random placement on the enemy grid.
    void PlaceEnemyShip(const std::string& shipInitial, int shipLength);
    [[nodiscard]] bool CheckEnemyCanFit(int shipLength, int col, int row, int direction);
    void SetEnemyPosition(const std::string& shipInitial, int shipLength, int col, int row,
                          int direction);
    // Random placement on the placement grid.
    void PlacePlayerShip(const std::string& shipInitial, int shipLength);
    [[nodiscard]] bool CheckPlayerCanFit(int shipLength, int col, int row, int direction);
    void SetPlayerPosition(const std::string& shipInitial, int shipLength, int col, int row,
                           int direction);
    // Builds the enemy grid and places the computer's fleet on it.
    void BuildEnemyBoard();
    // Places a random fleet on the already built placement grid.
    void BuildPlayerBoard();

    // New game, self-play game, reset and rematch.
    void StartNewGame();
    void StartTestGame(int difficulty);
    void ClearBoards();
    void StartRematch();
    void TurnOffWantsRematch();

    // End of placement and the fleet placement message.
    void ReadyToPlay();
    // The battle on the placed fleets: the player's grid and ships stand, and the first turn
    // is the player's or the computer's.
    void BeginBattle(bool playerFirst);
    // A watcher's two grids, empty of ships, taking no shots; titled with whose fleet each is.
    void PrepareWatchGrids(const std::string& firstTitle, const std::string& secondTitle);
    // Puts a placement string's fleet on a grid in place of what it held.
    static void ApplyFleet(std::vector<BoardSquareList>& squares,
                           const std::string& placementString);
    void ReadyToPlayTest();
    void SetMultiPlayerEnemyShipPositions(const std::string& placementString);

    // The placement string of the fleet on the given grid, in list order.
    [[nodiscard]] static std::string WritePlacementString(
        const std::vector<BoardSquareList>& squares);
    // Reads a peer's placement string; malformed pieces are reported, never applied.
    [[nodiscard]] static PlacementParse ParsePlacementString(const std::string& placementString);

private:
    [[nodiscard]] SceneObject* PlacementModelFor(const std::string& initial) const;
    void TearDownGrids();
    void TearDownWrecks();
    void MakeShipBodiesKinematic();
    void BuildPlayerGridWithFleet();
    void StandShipModels();
    void PublishFleetToPeer();
    void StartFirstTurn(bool playerFirst);
    // Empty titles put back the scene's own.
    void SetGridTitles(const std::string& playerTitle, const std::string& enemyTitle);

    std::string ownTitles_[2];
};

}  // namespace salvo
