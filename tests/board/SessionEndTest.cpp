// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "BoardFixture.h"
#include "board/BoardSquare.h"
#include "platform/engine/Pointer.h"
#include "platform/net/NetworkView.h"

namespace salvo::testing {
namespace {

// What the board and the turn loop do once an online session or match has ended under them.
class SessionEndTest : public BoardFixture {
protected:
    SessionEndTest() {
        AddCollaborators();
        StepFrames(1);
        global->StartNewGame(0);
    }

    void PlaceFleet() {
        board->SetPlayerPosition("T", 5, 6, 4, 1);
        board->SetPlayerPosition("B", 4, 10, 5, 2);
        board->SetPlayerPosition("C", 3, 1, 1, 1);
        board->SetPlayerPosition("S", 3, 1, 8, 2);
        board->SetPlayerPosition("D", 2, 5, 9, 2);
    }

    int OpenEnemySquares() const {
        int open = 0;
        for (const auto& record : board->enemnySquares)
            if (auto* trigger = record.GO->GetComponent<PointerTrigger>();
                trigger && trigger->enabled)
                ++open;
        return open;
    }
};

TEST_F(SessionEndTest, ReadyAfterTheSessionEndedSendsNothingAndDoesNotCrash) {
    // The service removed the local cube with the session, before the player pressed Ready.
    ASSERT_EQ(MultiplayerCubeManager::LocalPlayerInstance, nullptr);
    PlaceFleet();
    board->ReadyToPlay();
    EXPECT_TRUE(
        log.Contains("BoardController::ReadyToPlay: no local network cube; the fleet is not sent"));
}

TEST_F(SessionEndTest, RematchAfterTheSessionEndedReturnsToTheMainMenu) {
    screens->multiplayerWon = &scene.CreateObject("WonScreen");
    screens->multiplayerWon->SetActive(true);
    board->StartRematch();
    EXPECT_TRUE(log.Contains(
        "BoardController::StartRematch: no local network cube; the session has ended"));
    EXPECT_TRUE(screens->main->activeSelf());
    EXPECT_FALSE(screens->multiplayerWon->activeSelf());
}

TEST_F(SessionEndTest, AMissileLandingAfterThePeerSurrenderedChangesNothingAndSendsNothing) {
    screens->multiplayerWon = &scene.CreateObject("WonScreen");
    MultiplayerCubeManager& cube = AddLocalCube();
    SceneObject& peer = scene.CreateObject("PeerCube");
    peer.AddComponent<NetworkView>().isMine = false;
    manager->enemyCubeManager = &peer.AddComponent<MultiplayerCubeManager>();
    PlaceFleet();
    board->SetMultiPlayerEnemyShipPositions(
        BoardController::WritePlacementString(board->placementSquares));
    manager->CanPlaceShips = true;
    manager->havePlacedShips = true;
    manager->gameStarted = true;
    board->UpdatePlayerEventTriggers(true);

    // A hit on its way when the peer's surrender arrives: the match ends as a win.
    BoardSquare* target = nullptr;
    for (const auto& record : board->enemnySquares)
        if (record.BoardSquare->hasPart) target = record.BoardSquare;
    ASSERT_NE(target, nullptr);
    target->CheckHit();
    ASSERT_EQ(OpenEnemySquares(), 0);
    play->PlayerWins();
    ASSERT_FALSE(manager->gameStarted);

    // It lands on nothing: the result is up, and no square changes under it.
    StepSeconds(3.0);
    EXPECT_EQ(target->currentStatus, 0);
    EXPECT_EQ(OpenEnemySquares(), 0) << "no grid opens again";
    EXPECT_TRUE(log.ContainsPrefix("BoardSquare::ContinueCheckHit: square ("));

    // Even a click that reached a square would not reach the peer.
    const glm::vec3 before = cube.gameObject().transform().GetPosition();
    board->enemnySquares.front().BoardSquare->CheckHit();
    EXPECT_EQ(cube.gameObject().transform().GetPosition(), before);
    manager->enemyCubeManager = nullptr;
}

TEST_F(SessionEndTest, APeerShotWhoseTurnStepComesDueAfterTheEndHandsOutNoTurn) {
    PlaceFleet();
    board->ReadyToPlay();
    manager->gameStarted = true;
    // The peer missed us: our turn is due 2.1 s later, but the session ends before it.
    play->CheckForEnemyWin(false);
    manager->SetToDefaults();
    StepSeconds(3.0);
    EXPECT_EQ(OpenEnemySquares(), 0);
    EXPECT_TRUE(log.Contains("PlayController::PlayerTurn: the match is over; nothing follows"));
}

}  // namespace
}  // namespace salvo::testing
