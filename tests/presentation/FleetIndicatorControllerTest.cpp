// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/FleetIndicatorController.h"

namespace salvo {
namespace {

// Checks the two halves of the fleet display: 17 part indicators that switch material when hit,
// and five enemy ship names that turn from green to red when sunk. The fixture creates a renderer
// or text for each field of FleetIndicatorController, wires it in and resets both halves. Tests
// pass in part codes or ship names, then use HitCodes and RedShips to read back the whole display,
// so a change to the wrong entry shows up as well as a missing one.
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};

// Shares its order with the fields table in the fixture: entry i here names the indicator wired at
// index i there. A part added to one list needs the same place in the other.
const char* const kCodes[] = {"T1", "T2", "T3", "T4", "T5", "B1", "B2", "B3", "B4",
                              "C1", "C2", "C3", "S1", "S2", "S3", "D1", "D2"};
// Doubles as object names and as the exact strings handed to UpdateEnemyShipText. The order must
// match the names table in the fixture.
const char* const kShips[] = {"Transport", "Battleship", "Cruiser", "Submarine", "Destroyer"};

class FleetIndicatorControllerTest : public ::testing::Test {
protected:
    FleetIndicatorControllerTest() {
        fleet = &scene.CreateObject("Fleet").AddComponent<FleetIndicatorController>();
        // The tests compare material pointers, not colours, so base and hit must be two separate
        // materials.
        fleet->baseMaterial = scene.CreateMaterial("Base", "Standard", glm::vec4(0.5f));
        fleet->hitMaterial = scene.CreateMaterial("Hit", "Standard", kRed);
        // Pointers to data members let one loop fill 17 separately named fields.
        MeshRenderer* FleetIndicatorController::*fields[] = {
            &FleetIndicatorController::T1, &FleetIndicatorController::T2,
            &FleetIndicatorController::T3, &FleetIndicatorController::T4,
            &FleetIndicatorController::T5, &FleetIndicatorController::B1,
            &FleetIndicatorController::B2, &FleetIndicatorController::B3,
            &FleetIndicatorController::B4, &FleetIndicatorController::C1,
            &FleetIndicatorController::C2, &FleetIndicatorController::C3,
            &FleetIndicatorController::S1, &FleetIndicatorController::S2,
            &FleetIndicatorController::S3, &FleetIndicatorController::D1,
            &FleetIndicatorController::D2};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            auto& indicator = scene.CreateObject(kCodes[i]).AddComponent<MeshRenderer>();
            fleet->*fields[i] = &indicator;
            indicators.push_back(&indicator);
        }
        TextMesh* FleetIndicatorController::*names[] = {
            &FleetIndicatorController::EnemyTransport, &FleetIndicatorController::EnemyBattleship,
            &FleetIndicatorController::EnemyCruiser, &FleetIndicatorController::EnemySubmarine,
            &FleetIndicatorController::EnemyDestroyer};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            auto& text = scene.CreateObject(kShips[i]).AddComponent<TextMesh>();
            fleet->*names[i] = &text;
            shipTexts.push_back(&text);
        }
        // Runs after the wiring loops, because the resets work on the renderers and texts those
        // loops assign.
        fleet->SetPlayerFleetIndicatorsToBase();
        fleet->SetEnemyShipTextToBase();
    }

    // Lists the hit parts in kCodes order, whatever order they were hit in, so an expected list
    // with several codes must follow that order too.
    std::vector<std::string> HitCodes() const {
        std::vector<std::string> hit;
        for (std::size_t i = 0; i < indicators.size(); ++i)
            if (indicators[i]->material == fleet->hitMaterial) hit.push_back(kCodes[i]);
        return hit;
    }

    // Compares all four colour channels exactly, so only a text set to precisely this red counts.
    std::vector<std::string> RedShips() const {
        std::vector<std::string> red;
        for (std::size_t i = 0; i < shipTexts.size(); ++i)
            if (shipTexts[i]->color == kRed) red.push_back(kShips[i]);
        return red;
    }

    Scene scene;
    FleetIndicatorController* fleet = nullptr;
    std::vector<MeshRenderer*> indicators;
    std::vector<TextMesh*> shipTexts;
};

TEST_F(FleetIndicatorControllerTest, EachPartCodeMarksOnlyItsOwnIndicator) {
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        // Without a reset on each pass, earlier hits would pile up and the list would hold more
        // than the current code.
        fleet->SetPlayerFleetIndicatorsToBase();
        fleet->UpdateToHit(code);
        EXPECT_EQ(HitCodes(), std::vector<std::string>{code});
    }
}

TEST_F(FleetIndicatorControllerTest, UnknownPartCodesChangeNothing) {
    // Includes near misses of valid codes: a lower-case letter, a number one past a ship's last
    // part (T6, B5, C4, D3), a zero, a missing or extra digit and a leading space. No reset is
    // needed between them, since none may mark anything.
    for (const char* code : {"", "t1", "T6", "B5", "C4", "S0", "D3", "T", "T10", "X1", " T1"}) {
        SCOPED_TRACE(code);
        fleet->UpdateToHit(code);
        EXPECT_TRUE(HitCodes().empty());
    }
}

TEST_F(FleetIndicatorControllerTest, HittingAPartTwiceKeepsItHit) {
    fleet->UpdateToHit("C2");
    fleet->UpdateToHit("C2");
    EXPECT_EQ(HitCodes(), std::vector<std::string>{"C2"});
}

TEST_F(FleetIndicatorControllerTest, EachSunkShipNameTurnsRedAlone) {
    for (const char* ship : kShips) {
        SCOPED_TRACE(ship);
        // Clears the name turned red on the previous pass, so each list can hold one ship.
        fleet->SetEnemyShipTextToBase();
        fleet->UpdateEnemyShipText(ship);
        EXPECT_EQ(RedShips(), std::vector<std::string>{ship});
    }
    fleet->SetEnemyShipTextToBase();
    // Names must match in full and in case: "transport" and the bare "T" leave the Transport text
    // alone.
    for (const char* other : {"", "transport", "Carrier", "T"}) fleet->UpdateEnemyShipText(other);
    EXPECT_TRUE(RedShips().empty());
}

TEST_F(FleetIndicatorControllerTest, NewGameResetsBothHalves) {
    // Marks all 17 parts, and the next line all five names, so each entry has a change for the
    // resets to undo.
    for (const char* code : kCodes) fleet->UpdateToHit(code);
    for (const char* ship : kShips) fleet->UpdateEnemyShipText(ship);
    fleet->SetPlayerFleetIndicatorsToBase();
    fleet->SetEnemyShipTextToBase();
    for (MeshRenderer* indicator : indicators) EXPECT_EQ(indicator->material, fleet->baseMaterial);
    for (TextMesh* text : shipTexts) EXPECT_EQ(text->color, kGreen);
}

}  // namespace
}  // namespace salvo
