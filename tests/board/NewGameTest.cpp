// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>

#include "BoardFixture.h"
#include "control/MenuController.h"

namespace salvo::testing {
namespace {

// Checks what the ways of starting or clearing a game reset and what they keep. StartNewGame takes
// 0 for a two-player game and another number for the computer's difficulty; StartTestGame starts
// self-play, StartRematch repeats a match and ClearBoards only empties. Tests first dirty the
// shared state, such as grids, wrecks, score, texts and flags, then start again and look at it.
// Lists are emptied at once, while the old scene objects are gone only after the next frame, so
// tests step a frame before asking whether an object is alive.
class NewGameTest : public BoardFixture {
protected:
    NewGameTest() {
        AddCollaborators();
        StepFrames(1);
    }

    void PlaceFleetByHand() {
        for (int row : {1, 3, 5, 7, 9}) {
            board->CheckPlacement(3, row);
            board->PlaceShip(3, row);
        }
    }

    // Compares addresses and does not follow the pointer, so it can be asked about an object that
    // has already been destroyed.
    bool Alive(const SceneObject* object) const {
        const auto objects = scene.Objects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }
};

TEST_F(NewGameTest, NewGameAgainstTheComputerAfterAFinishedOneStartsClean) {
    global->StartNewGame(1);
    PlaceFleetByHand();
    board->ReadyToPlay();
    StepFrames(1);
    // Leftovers of the finished game.
    play->consecutiveHits = 3;
    play->firstShotsCount = 4;
    score->score = 1234;
    score->finalScore = 3702;
    text->left1->text = "Hit";
    text->right1->text = "You sank their transport";
    SceneObject* wreck = &scene.CreateObject("Wreck");
    play->destroyedShips.push_back(wreck);
    // The addresses are collected now because the new game empties the lists. At this point all
    // three grids are built, which makes 300 squares.
    std::vector<const SceneObject*> oldSquares;
    for (auto* squares : {&board->placementSquares, &board->playerSquares, &board->enemnySquares})
        for (auto& record : *squares) oldSquares.push_back(record.GO);
    for (SceneObject* piece : Scenery()) piece->SetActive(false);
    // The quarter turn of a vertical ship. A horizontal ship leaves its model's turn as it is, so
    // one not undone here would show up in the next game.
    board->transportModelPlayer->transform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
    manager->CanPlaceShips = false;

    global->StartNewGame(1);
    EXPECT_EQ(board->placementSquares.size(), 100u);
    EXPECT_EQ(board->enemnySquares.size(), 100u);
    // The player's grid stays empty until ReadyToPlay copies the placed fleet into it.
    EXPECT_TRUE(board->playerSquares.empty());
    EXPECT_EQ(CountParts(board->enemnySquares), 17);
    EXPECT_EQ(CountParts(board->placementSquares), 0);
    EXPECT_EQ(score->score, 0);
    EXPECT_EQ(score->finalScore, 0);
    EXPECT_EQ(text->left2->text, "0");
    EXPECT_EQ(text->left1->text, "");
    EXPECT_EQ(text->right1->text, "");
    EXPECT_EQ(play->consecutiveHits, 0);
    EXPECT_EQ(play->firstShotsCount, 0);
    EXPECT_TRUE(play->destroyedShips.empty());
    EXPECT_TRUE(manager->CanPlaceShips);
    EXPECT_TRUE(play->transport->isKinematic);
    EXPECT_TRUE(play->destroyer->isKinematic);
    EXPECT_TRUE(board->shipPlacementScreen->activeSelf());
    EXPECT_TRUE(board->transportScreen->activeSelf());
    EXPECT_TRUE(board->rotateButton->activeSelf());
    EXPECT_FALSE(board->readyButton->activeSelf());
    for (SceneObject* model : PlacementModels()) EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(board->currentShipInitial, "T");
    EXPECT_EQ(board->shipRotation, 1);
    for (SceneObject* piece : Scenery()) {
        EXPECT_TRUE(piece->activeSelf());
        // The scenery is parked at (-100, -100, -100), out of the way until the next fleet is
        // confirmed.
        EXPECT_NEAR(glm::distance(piece->transform().GetPosition(), glm::vec3(-100.0f)), 0.0f,
                    1e-3f);
        // The sign is dropped because 180 and -180 degrees are the same turn.
        EXPECT_NEAR(std::abs(piece->transform().GetLocalEulerAngles().z), 180.0f, 1e-3f);
    }
    EXPECT_NEAR(board->transportModelPlayer->transform().GetLocalEulerAngles().z, 0.0f, 1e-4f);

    // Destroyed objects leave the scene with this frame, so the checks on old objects have to come
    // after it.
    StepFrames(1);
    EXPECT_FALSE(Alive(wreck));
    for (const SceneObject* square : oldSquares) EXPECT_FALSE(Alive(square));
    // 100 placement squares and 100 enemy squares. A higher number would mean that squares of the
    // old game are still in the scene.
    EXPECT_EQ(scene.FindAll<BoardSquare>().size(), 200u);
}

TEST_F(NewGameTest, MenuStoresTheDifficultyAndARoomJoinKeepsIt) {
    auto& menu = scene.CreateObject("Menu").AddComponent<MenuController>();
    menu.mainMenu = &scene.CreateObject("MainMenuScreen");
    menu.shipPlacementScreen = board->shipPlacementScreen;
    StepFrames(1);
    ASSERT_EQ(menu.globalController, global);
    // Set to the opposite of what the menu's game needs, so that the start itself has to clear it.
    global->isMultiplayer = true;
    menu.StartNewGame(2);
    EXPECT_EQ(global->difficulty, 2);
    EXPECT_FALSE(global->isMultiplayer);
    EXPECT_FALSE(menu.mainMenu->activeSelf());
    EXPECT_TRUE(board->shipPlacementScreen->activeSelf()) << "the new game opens placement";
    // 0 selects the two-player game and is not stored as a difficulty, so the 2 chosen in the menu
    // survives.
    global->StartNewGame(0);
    EXPECT_TRUE(global->isMultiplayer);
    EXPECT_EQ(global->difficulty, 2);
}

TEST_F(NewGameTest, AGameStartedAfterASelfPlayRunIsPlayedWithItsDelaysAgain) {
    board->StartTestGame(3);
    ASSERT_TRUE(global->testmode);
    global->StartNewGame(1);
    EXPECT_FALSE(global->testmode);
    BoardSquare* target = board->enemnySquares.front().BoardSquare;
    target->CheckHit();
    // Two frames are far less than a missile's flight. In a normal game the status is still 0,
    // whereas a leftover testmode could have settled the shot by now.
    StepFrames(2);
    EXPECT_EQ(target->currentStatus, 0) << "the missile is still in flight";
}

TEST_F(NewGameTest, TwoPlayerNewGameLeavesTheEnemyGridEmpty) {
    global->StartNewGame(0);
    EXPECT_TRUE(global->isMultiplayer);
    // In a two-player game this grid is built later, from the placement string that the peer
    // sends.
    EXPECT_TRUE(board->enemnySquares.empty());
    EXPECT_EQ(board->placementSquares.size(), 100u);
    EXPECT_TRUE(manager->CanPlaceShips);
}

TEST_F(NewGameTest, RematchRaisesTheSignalForTwoSecondsAndResetsTheBoard) {
    MultiplayerCubeManager& cube = AddLocalCube();
    global->StartNewGame(0);
    manager->processedSurrender = true;
    // The initial is blanked so that the "T" found below can only come from the reset.
    board->currentShipInitial = "";
    board->StartRematch();
    EXPECT_TRUE(cube.wantsRematch);
    EXPECT_FALSE(manager->processedSurrender);
    EXPECT_EQ(board->currentShipInitial, "T") << "reset in the frame of the raise";
    EXPECT_TRUE(board->enemnySquares.empty()) << "still a two-player game";
    // Stops one frame short of two seconds, so the next single frame is the one that has to lower
    // the signal.
    StepSeconds(2.0 - kFrame);
    EXPECT_TRUE(cube.wantsRematch);
    StepFrames(1);
    EXPECT_FALSE(cube.wantsRematch);
}

TEST_F(NewGameTest, ClearBoardsEmptiesTheGridsAndWrecksAndIsHarmlessWithoutAGame) {
    // With empty lists and no wrecks there is nothing to destroy, and the call has to cope with
    // that.
    board->ClearBoards();
    EXPECT_TRUE(board->placementSquares.empty());
    global->StartNewGame(1);
    SceneObject* wreck = &scene.CreateObject("Wreck");
    play->destroyedShips.push_back(wreck);
    board->ClearBoards();
    EXPECT_TRUE(board->placementSquares.empty());
    EXPECT_TRUE(board->enemnySquares.empty());
    EXPECT_TRUE(play->destroyedShips.empty());
    StepFrames(1);
    EXPECT_FALSE(Alive(wreck));
    EXPECT_TRUE(scene.FindAll<BoardSquare>().empty());
}

TEST_F(NewGameTest, ShotInFlightWhenANewGameStartsIsDroppedSafely) {
    global->StartNewGame(1);
    PlaceFleetByHand();
    board->ReadyToPlay();
    StepFrames(1);
    // The reference points to the component on the scene object and not into the list. It
    // therefore outlives the clearing of enemnySquares, but only until the old square is destroyed
    // in the next frame.
    BoardSquare& inFlight = board->enemnySquares[55].BoardSquare[0];
    inFlight.CheckHit();
    StepFrames(10);
    global->StartNewGame(1);
    // A delayed resolution due in this very frame, before the old squares go.
    inFlight.ContinueCheckHit();
    // The late call finds that its square no longer belongs to the game, logs that and stops
    // before it touches status, score or hit count.
    EXPECT_TRUE(log.ContainsPrefix("BoardSquare::ContinueCheckHit: square ("));
    EXPECT_EQ(inFlight.currentStatus, 0);
    EXPECT_EQ(score->score, 0);
    EXPECT_EQ(play->consecutiveHits, 0);
    // Long enough for delayed steps of the old shot to come due. The reference inFlight must not
    // be used from here on, as its object is gone.
    StepSeconds(6.0);
    for (auto& record : board->enemnySquares) EXPECT_EQ(record.BoardSquare->currentStatus, 0);
    EXPECT_EQ(score->score, 0) << "nothing of the old shot reaches the new game";
}

TEST_F(NewGameTest, SelfPlayStartFillsAllThreeGridsAndLeavesScoreAndTextsAlone) {
    score->score = 500;
    text->left1->text = "Hit";
    board->StartTestGame(0);
    EXPECT_TRUE(global->testmode);
    EXPECT_EQ(board->placementSquares.size(), 100u);
    EXPECT_EQ(board->playerSquares.size(), 100u);
    EXPECT_EQ(board->enemnySquares.size(), 100u);
    EXPECT_EQ(CountParts(board->enemnySquares), 17);
    EXPECT_EQ(CountParts(board->playerSquares), 17);
    for (auto& record : board->playerSquares) {
        // The player's grid is a copy of the placement grid, matched by column and row, just as
        // after a fleet placed by hand.
        auto& placed = At(board->placementSquares, record.col, record.row);
        EXPECT_EQ(record.BoardSquare->shipPart, placed.shipPart);
        EXPECT_EQ(MaterialOf(*record.BoardSquare),
                  record.BoardSquare->hasPart ? shipPlaced : baseMaterial);
    }
    EXPECT_FALSE(board->shipPlacementScreen->activeSelf());
    EXPECT_TRUE(board->missileScreen->activeSelf());
    for (SceneObject* model : PlayerModels()) EXPECT_TRUE(model->activeSelf());
    for (SceneObject* model : PlacementModels()) EXPECT_FALSE(model->activeSelf());
    // Score and texts are kept, unlike in StartNewGame, so they carry over from one self-play game
    // to the next.
    EXPECT_EQ(score->score, 500);
    EXPECT_EQ(text->left1->text, "Hit");
    // The argument was 0, so self-play sets its own difficulty and does not take it from the
    // caller.
    EXPECT_EQ(global->difficulty, 3);
}

TEST_F(NewGameTest, EachSelfPlayGameClearsThePreviousGamesWrecks) {
    board->StartTestGame(0);
    SceneObject* wreck = &scene.CreateObject("Wreck");
    play->destroyedShips.push_back(wreck);
    board->StartTestGame(1);
    EXPECT_TRUE(play->destroyedShips.empty());
    // The wreck is dropped from the list at once, but its object leaves the scene only with this
    // frame.
    StepFrames(1);
    EXPECT_FALSE(Alive(wreck)) << "a long run must not pile up wrecks";
}

}  // namespace
}  // namespace salvo::testing
