// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/AutoplayBot.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// A stand-in for the game with nothing but what the bot looks at: a menu with the Hard button,
// an enemy grid whose squares show a pin when selected, the opponent's ship names that turn red
// when sunk, and the won screen. The fleet is known only to the fixture.
class FakeEnemyWaters {
public:
    // Of the three screens only the menu starts active, so the bot has to press the Hard button
    // before there is a grid to shoot at.
    explicit FakeEnemyWaters(uint64_t seed) {
        PlaceFleet(seed);
        menu_ = &scene.CreateObject(SceneNames::kMenuScreen);
        SceneObject& hard = scene.CreateObject(SceneNames::kHardButton, &menu_->transform());
        hard.transform().localPosition = {0.0f, 0.0f, 3.0f};
        hard.AddComponent<BoxCollider>();
        hard.AddComponent<PointerTrigger>().onPointerClick = [this] {
            menu_->SetActive(false);
            enemy_->SetActive(true);
        };
        enemy_ = &scene.CreateObject(SceneNames::kEnemyScreen);
        enemy_->transform().localPosition = {0.0f, 0.0f, 3.0f};
        enemy_->SetActive(false);
        for (int row = 1; row <= 10; ++row)
            for (int col = 1; col <= 10; ++col) MakeSquare(col, row);
        for (std::size_t ship = 0; ship < kFleet.size(); ++ship) {
            names_[ship] =
                &scene.CreateObject(SceneNames::kEnemyShipTexts[ship]).AddComponent<TextMesh>();
            // Green means afloat. The click handler turns the name red when the ship's last square
            // is hit.
            names_[ship]->color = {0.0f, 1.0f, 0.0f, 1.0f};
        }
        won_ = &scene.CreateObject(SceneNames::kWonScreen);
        won_->SetActive(false);
        SceneObject& score = scene.CreateObject(SceneNames::kFinalScoreText);
        // The test expects the bot to report "42", the line below the heading.
        score.AddComponent<TextMesh>().text = "Final Score\n42";
    }

    [[nodiscard]] bool Won() const { return won_->activeSelf(); }

    Scene scene;
    int shots = 0;
    // Counts clicks on squares that were already shot at; the test requires it to stay 0.
    int repeatedShots = 0;

private:
    void PlaceFleet(uint64_t seed) {
        // The generator's output is fixed by the C++ standard and is reduced with a plain
        // remainder, so a seed gives the same fleet with any standard library.
        std::mt19937_64 random(seed);
        for (std::size_t ship = 0; ship < kFleet.size(); ++ship) {
            // Draws a direction and a start square until the ship fits; a failed draw changes
            // nothing in fleet_.
            for (;;) {
                const bool alongRow = random() % 2 == 0;
                const int col = 1 + static_cast<int>(random() % 10);
                const int row = 1 + static_cast<int>(random() % 10);
                std::vector<std::pair<int, int>> squares;
                for (int i = 0; i < kFleet[ship].length; ++i)
                    squares.emplace_back(alongRow ? col + i : col, alongRow ? row : row + i);
                bool free = true;
                // The bounds are tested before fleet_ is indexed, and the short circuit keeps the
                // lookup inside the grid. A ship of length 4 starting at column 8 along a row
                // would need columns 8 to 11, so it is drawn again.
                for (auto [c, r] : squares)
                    free = free && c <= 10 && r <= 10 && fleet_[r - 1][c - 1] < 0;
                if (!free) continue;
                for (auto [c, r] : squares) fleet_[r - 1][c - 1] = ship;
                break;
            }
        }
    }

    void MakeSquare(int col, int row) {
        SceneObject& square = scene.CreateObject(SceneNames::kEnemySquare, &enemy_->transform());
        // Columns run to the right and rows downwards, 1.15 apart: column 10, row 10 lies at
        // 10.35, -10.35 from the grid's origin.
        square.transform().localPosition = {(col - 1) * 1.15f, -(row - 1) * 1.15f, 0.0f};
        square.AddComponent<BoxCollider>();
        auto& trigger = square.AddComponent<PointerTrigger>();
        SceneObject& hit = scene.CreateObject(SceneNames::kHitPin, &square.transform());
        SceneObject& miss = scene.CreateObject(SceneNames::kMissedPin, &square.transform());
        hit.SetActive(false);
        miss.SetActive(false);
        // The handler keeps references to the trigger and both pins, so they must stay in place
        // for as long as the square can be clicked.
        trigger.onPointerClick = [this, col, row, &trigger, &hit, &miss] {
            ++shots;
            // Tested before the trigger is disabled: the first shot finds it enabled, and a later
            // one on the same square counts as a repeat.
            if (!trigger.enabled) ++repeatedShots;
            trigger.enabled = false;
            const int ship = fleet_[row - 1][col - 1];
            (ship >= 0 ? hit : miss).SetActive(true);
            if (ship < 0) return;
            // A second shot at a hit square would count down again, so these counters are right
            // only while no square is shot twice.
            if (--remaining_[ship] == 0) names_[ship]->color = {1.0f, 0.0f, 0.0f, 1.0f};
            if (--partsLeft_ == 0) won_->SetActive(true);
        };
    }

    // Water is -1 because 0 is a valid ship index. The initialiser runs before the constructor's
    // body, so PlaceFleet starts on an empty grid.
    std::array<std::array<int, 10>, 10> fleet_ = [] {
        std::array<std::array<int, 10>, 10> empty{};
        for (auto& row : empty) row.fill(-1);
        return empty;
    }();
    std::array<int, kFleet.size()> remaining_ = [] {
        std::array<int, kFleet.size()> lengths{};
        for (std::size_t ship = 0; ship < kFleet.size(); ++ship)
            lengths[ship] = kFleet[ship].length;
        return lengths;
    }();
    // Must equal the sum of the lengths in kFleet; otherwise the won screen would appear too early
    // or not at all.
    int partsLeft_ = 17;
    SceneObject* menu_ = nullptr;
    SceneObject* enemy_ = nullptr;
    SceneObject* won_ = nullptr;
    std::array<TextMesh*, kFleet.size()> names_{};
};

// Firing at random takes about 95 shots to sink a fleet; hunting around hits and searching where
// ships still fit takes far fewer.
TEST(AutoplayBotTest, SinksAFleetInFarFewerShotsThanFiringAtRandom) {
    SetLogToStderr(false);
    int total = 0;
    constexpr int kGames = 8;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        SCOPED_TRACE(seed);
        FakeEnemyWaters waters(seed);
        AutoplayBot bot(waters.scene, {.games = 1, .difficulty = 3, .seed = seed});
        // The frame cap ends the loop for a bot that gets stuck, and the assertions below then
        // fail instead of the test hanging.
        for (int frame = 0; frame < 20000 && !bot.Done(); ++frame) {
            bot.Tick();
            waters.scene.Step(kFrame);
        }
        ASSERT_TRUE(waters.Won());
        ASSERT_TRUE(bot.Done());
        // Asserted, not just expected, because the next lines index the first result.
        ASSERT_EQ(bot.Results().size(), 1u);
        EXPECT_TRUE(bot.Results()[0].won);
        EXPECT_EQ(bot.Results()[0].score, "42");
        EXPECT_EQ(waters.repeatedShots, 0);
        EXPECT_LE(waters.shots, 85);
        total += waters.shots;
    }
    // Integer division rounds down, so a total of 527 shots still passes as 65 and 528 fails as
    // 66.
    EXPECT_LE(total / kGames, 65);
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
