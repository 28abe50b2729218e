// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "BoardFixture.h"
#include "board/BoardSquare.h"
#include "platform/net/NetworkView.h"

namespace salvo::testing {
namespace {

// The peer's shots as its ticks bring them, however many arrive between two frames.
class PeerShotTest : public BoardFixture {
protected:
    PeerShotTest() {
        AddCollaborators();
        StepFrames(1);
        global->StartNewGame(0);
        board->SetPlayerPosition("T", 5, 6, 4, 1);
        board->SetPlayerPosition("B", 4, 10, 5, 2);
        board->SetPlayerPosition("C", 3, 1, 1, 1);
        board->SetPlayerPosition("S", 3, 1, 8, 2);
        board->SetPlayerPosition("D", 2, 5, 9, 2);
        AddLocalCube().gameObject().tag = kUntagged;
        board->ReadyToPlay();
        SceneObject& peer = scene.CreateObject("PeerCube");
        peer.tag = "EnemyTargetCube";
        peer.AddComponent<NetworkView>().isMine = false;
        peerState = &peer.AddComponent<MultiplayerCubeManager>();
        manager->enemyTargetCube = &peer;
        manager->enemyCubeManager = peerState;
        manager->CanPlaceShips = true;
        manager->havePlacedShips = true;
        manager->gameStarted = true;
    }
    ~PeerShotTest() override { manager->enemyCubeManager = nullptr; }

    // One tick of the peer's as the networking service applies it: values, then transform.
    void PeerTick(int col, int row) {
        peerState->TargetCol = col;
        peerState->TargetRow = row;
        peerState->gameObject().transform().SetPosition(
            glm::vec3(static_cast<float>(col), static_cast<float>(row), 0.0f));
        peerState->OnStateApplied();
    }
    int Status(int col, int row) {
        return BoardController::FindSquare(board->playerSquares, col, row)
            ->BoardSquare->currentStatus;
    }

    MultiplayerCubeManager* peerState = nullptr;
};

TEST_F(PeerShotTest, ShotsArrivingTogetherAreEachResolvedInTurn) {
    // A lossy link held three ticks back and hands them over at once: all three shots count.
    PeerTick(6, 4);  // the Transport
    PeerTick(7, 4);  // the Transport again
    PeerTick(3, 3);  // open water
    StepSeconds(8.0);
    EXPECT_EQ(Status(6, 4), 1);
    EXPECT_EQ(Status(7, 4), 1);
    EXPECT_EQ(Status(3, 3), 2);
}

TEST_F(PeerShotTest, ATickThatRepeatsThePositionIsNoNewShot) {
    PeerTick(6, 4);
    PeerTick(6, 4);
    StepSeconds(3.0);
    EXPECT_EQ(Status(6, 4), 1);
    EXPECT_TRUE(peerState->shotsReceived.empty());
    int fired = 0;
    for (const auto& record : board->playerSquares) fired += record.BoardSquare->currentStatus != 0;
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace salvo::testing
