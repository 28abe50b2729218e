// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <string>
#include <vector>

#include "BattleFixture.h"

namespace salvo {
namespace {

// Checks what happens when a ship loses its last part: the announcement, sound, score, wreck and
// series of small explosions. Both fleets are placed first, and then parts are marked as hit
// before the sinking check is called with a part code. Where the end of the game matters, Land
// resolves the last hit itself, so the check and the win or loss follow from it. Explosions are
// observed by stepping the scene clock and counting the objects alive at that moment.
class PlayControllerSinkingTest : public BattleFixture {
protected:
    PlayControllerSinkingTest() {
        PlaceFleet(board->enemnySquares);
        PlaceFleet(board->playerSquares);
        StepFrames(1);
    }

    // Hits a square through its own resolution, as a shot that has landed.
    static void Land(BoardSquare* square) { square->ContinueCheckHit(); }

    // The tests index this list, so they rely on the scene keeping objects in creation order:
    // entry 0 is the oldest explosion still alive.
    std::vector<SceneObject*> Explosions() const {
        std::vector<SceneObject*> found;
        for (SceneObject* object : scene.Objects())
            if (object->name == "MiniExplosion") found.push_back(object);
        return found;
    }
};

TEST_F(PlayControllerSinkingTest, HitOnAShipStillAfloatAnnouncesNothing) {
    Land(Enemy(1, 5));
    Mark(Player(1, 5));
    play->CheckForSunkShip("D1");
    EXPECT_EQ(texts->right1->text, "");
    EXPECT_EQ(Plays(sound->destroyerDestroyed), 0);
    EXPECT_TRUE(play->destroyedShips.empty());
}

TEST_F(PlayControllerSinkingTest, LastEnemyPartIsAnnouncedAtOnceAndTheWinFollows) {
    MarkAllPartsBut(board->enemnySquares, Enemy(2, 5));
    const int before = score->score;
    Land(Enemy(2, 5));
    EXPECT_EQ(texts->right1->text, "You sank their destroyer");
    EXPECT_EQ(Plays(sound->destroyerDestroyed), 1);
    EXPECT_NE(fleet->EnemyDestroyer->color, fleet->EnemyCruiser->color) << "its name turned red";
    EXPECT_EQ(score->score - before, 100 + 1000) << "the hit with its run bonus, then the sinking";
    EXPECT_FALSE(wonScreen->activeSelf());
    StepSeconds(2.13);
    EXPECT_TRUE(wonScreen->activeSelf());
}

TEST_F(PlayControllerSinkingTest, LastPlayerPartEndsTheGameThenAnnouncesTheSinking) {
    // The other four ships are marked as hit without being announced, which is why one alarm and
    // one wreck are expected although the whole fleet is gone. Unlike the win screen, which
    // appears after a delay, the loss screen is up as soon as the hit resolves.
    MarkAllPartsBut(board->playerSquares, Player(2, 5));
    const int before = score->score;
    Land(Player(2, 5));
    EXPECT_TRUE(lostScreen->activeSelf());
    EXPECT_EQ(Enemy(1, 1)->rend->material, shipPlacedMaterial) << "the enemy fleet is revealed";
    EXPECT_EQ(texts->right1->text, "They sank your destroyer");
    EXPECT_EQ(score->score - before, -1000) << "only the sinking is booked";
    EXPECT_EQ(Plays(sound->alarm), 1);
    ASSERT_EQ(play->destroyedShips.size(), 1u);
    EXPECT_EQ(play->destroyedShips[0]->name, "DestroyerWreck");
}

TEST_F(PlayControllerSinkingTest, SunkPlayerShipsLeaveWrecksWhereTheirSceneryWas) {
    // An uneven position and a quarter turn are set first, so a wreck left at a default placement
    // could not pass the comparison.
    board->cruiserEnviroment->transform().SetPosition({3.0f, -2.0f, 7.0f});
    board->cruiserEnviroment->transform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
    for (int col = 1; col <= 3; ++col) Mark(Player(col, 3));
    play->CheckForSunkShip("C3");
    Mark(Player(1, 5));
    Mark(Player(2, 5));
    play->CheckForSunkShip("D2");

    ASSERT_EQ(play->destroyedShips.size(), 2u);
    SceneObject* wreck = play->destroyedShips[0];
    EXPECT_EQ(wreck->name, "CruiserWreck");
    EXPECT_EQ(wreck->transform().GetPosition(), glm::vec3(3.0f, -2.0f, 7.0f));
    const glm::quat expected = board->cruiserEnviroment->transform().GetRotation();
    EXPECT_NEAR(glm::dot(wreck->transform().GetRotation(), expected), 1.0f, 1e-5f);
    EXPECT_FALSE(board->cruiserEnviroment->activeSelf());
    EXPECT_FALSE(board->cruiserModelPlayer->activeSelf());
    EXPECT_TRUE(board->transportEnviroment->activeSelf());
    // The text shows the later sinking, while the wreck list keeps both in the order they
    // happened. Two sinkings at -1000 each give the score.
    EXPECT_EQ(texts->right1->text, "They sank your destroyer");
    EXPECT_EQ(Plays(sound->alarm), 2);
    EXPECT_EQ(score->score, -2000);
}

TEST_F(PlayControllerSinkingTest, MiniExplosionsEveryHalfSecondEachGoneThreeSecondsLater) {
    for (int col = 1; col <= 5; ++col) Mark(Enemy(col, 1));
    const double sunkAt = scene.Clock().time;
    play->CheckForEnemySunkShip("T5");
    // Explosion k goes off at k x 0.5 s and is gone 3.0 s after that.
    const std::vector<std::pair<double, int>> timeline = {
        {0.47, 0}, {0.53, 1}, {1.03, 2}, {1.53, 3}, {2.03, 4}, {2.53, 5},
        {3.47, 5}, {3.53, 4}, {4.03, 3}, {5.03, 1}, {5.53, 0}};
    // The times sit 0.03 s to either side of a change, which leaves room for frame steps. At 3.53
    // s the first explosion (0.5 to 3.5) is gone and four remain; at 5.03 s the fourth (2.0 to
    // 5.0) has gone too, leaving one.
    for (const auto& [time, expected] : timeline) {
        StepUntil(sunkAt + time);
        EXPECT_EQ(static_cast<int>(Explosions().size()), expected) << "at " << time << " s";
    }
    EXPECT_EQ(Plays(sound->miniExplosion), 5);
}

TEST_F(PlayControllerSinkingTest, MiniExplosionsSitOnTheShipsSquaresInBoardOrder) {
    Place(board->playerSquares, "D", 2, 9, 8, false);
    // The destroyer placed by the fixture is removed by hand, so that the only D parts on the
    // player's board are the two at (9, 8) and (9, 9).
    Player(1, 5)->hasPart = false;
    Player(1, 5)->shipPart = "";
    Player(2, 5)->hasPart = false;
    Player(2, 5)->shipPart = "";
    Mark(Player(9, 8));
    Mark(Player(9, 9));
    play->CheckForSunkShip("D1");
    StepSeconds(0.53);
    ASSERT_EQ(Explosions().size(), 1u);
    EXPECT_EQ(&Explosions()[0]->transform().Parent()->Object(), &Player(9, 8)->gameObject());
    StepSeconds(0.5);
    ASSERT_EQ(Explosions().size(), 2u);
    EXPECT_EQ(&Explosions()[1]->transform().Parent()->Object(), &Player(9, 9)->gameObject());
    // Each is heard from its square.
    std::vector<glm::vec3> heardAt;
    for (const AudioPlay& play : source->History())
        if (play.clip == sound->miniExplosion) heardAt.push_back(play.at);
    ASSERT_EQ(heardAt.size(), 2u);
    EXPECT_LT(glm::distance(heardAt[0], Player(9, 8)->transform().GetPosition()), 1e-4f);
    EXPECT_LT(glm::distance(heardAt[1], Player(9, 9)->transform().GetPosition()), 1e-4f);
}

TEST_F(PlayControllerSinkingTest, ExplosionsOfAGameLeftMidwayDoNotReachItsRemovedSquares) {
    for (int col = 1; col <= 5; ++col) Mark(Enemy(col, 1));
    play->CheckForEnemySunkShip("T1");
    StepSeconds(0.7);
    ASSERT_EQ(Explosions().size(), 1u);
    // At 0.7 s one explosion has gone off and four are still due, at 1.0 to 2.5 s. The 3.0 s that
    // follow cover all those times, so the sound count would rise if a pending one survived the
    // clearing.
    board->ClearBoards();
    StepSeconds(3.0);
    EXPECT_TRUE(Explosions().empty());
    EXPECT_EQ(Plays(sound->miniExplosion), 1);
}

TEST_F(PlayControllerSinkingTest, UnknownPartCodeAnnouncesNothing) {
    Player(10, 10)->hasPart = true;
    Player(10, 10)->shipPart = "X1";
    Mark(Player(10, 10));
    play->CheckForSunkShip("X1");
    play->CheckForEnemySunkShip("");
    EXPECT_EQ(texts->right1->text, "");
    EXPECT_TRUE(play->destroyedShips.empty());
    // This is longer than the 0.5 s before a first explosion, so a series started by mistake would
    // be visible by now.
    StepSeconds(1.0);
    EXPECT_TRUE(Explosions().empty());
}

}  // namespace
}  // namespace salvo
