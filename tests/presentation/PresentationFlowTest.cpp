// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Whole-scene flows of the screens, the in-match buttons and the won screen.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/BackButtonPress.h"
#include "control/GlobalController.h"
#include "control/Surrender.h"
#include "multiplayer/FakeNetworkService.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Random.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/ButtonController.h"
#include "presentation/ScreenController.h"
#include "scene/SalvoScene.h"
#include "scoring/FakePlatformServices.h"
#include "scoring/LeaderboardController.h"
#include "scoring/ScoreController.h"
#include "scoring/WonScreen.h"
#include "support/SceneSteps.h"

namespace salvo::testing {
namespace {

// Runs the complete game scene against a headless VR runtime and fake network and platform
// services. The fixture connects these to the scene's seams, builds the scene and steps it a few
// frames. Tests then act through aimed clicks, the back button flag or direct calls on components,
// and read the result from the controllers' shared instances, the visible screens and what the
// fakes recorded. Together they cover leaving a local game, surrendering, leaving a room and
// winning on Hard.
class PresentationFlowTest : public ::testing::Test {
protected:
    PresentationFlowTest() {
        SetLogToStderr(false);
        // Seeded before the scene is built, so random draws made while building repeat from run to
        // run as well.
        Random::Seed(7);
        // The seams are filled before BuildSalvoScene, so components created there can already
        // reach the fakes.
        scene.seams.vr = &vr;
        scene.seams.services = &services;
        scene.seams.network = &network;
        SceneOptions options;
        options.ambient = false;
        BuildSalvoScene(scene, options);
        Run(3 * kFrame);
        global = GlobalController::Instance;
    }

    // Members are destroyed in reverse order of declaration, which would end network, services and
    // vr ahead of owned. The reset puts the scene first. From then on the reference scene is
    // dangling, so the fakes' destructors must not use it.
    ~PresentationFlowTest() override { owned.reset(); }

    void Run(double seconds) {
        // Steps whole frames until the end time is reached. The loop's margin of 1e-9 keeps a
        // rounding error in the summed time from adding a frame, so Run(2 * kFrame) takes two
        // steps.
        const double end = scene.Clock().time + seconds;
        while (scene.Clock().time < end - 1e-9) scene.Step(kFrame);
    }

    // Returns the active screens in the fixed order of the list below, so expected vectors must
    // use that order too, such as menu before main. Screens that are not wired are skipped. Only a
    // screen's own flag is read, not its parents'.
    std::vector<SceneObject*> VisibleScreens() const {
        ScreenController* s = ScreenController::Instance;
        std::vector<SceneObject*> shown;
        for (SceneObject* screen :
             {s->menu, s->main, s->multiplayer, s->multiplayerCreateGame, s->newGame, s->credits,
              s->testGame, s->highScores, s->lost, s->won, s->placement, s->player, s->enemy,
              s->multiplayerWon, s->multiplayerLost, s->noConnection, s->lostConnection,
              s->backButtonPressed})
            if (screen != nullptr && screen->activeSelf()) shown.push_back(screen);
        return shown;
    }

    void Click(const char* name) {
        SceneObject* button = FindSceneObject(scene, name);
        // A failed ASSERT leaves Click but not the calling test, which carries on without the
        // press.
        ASSERT_NE(button, nullptr) << name;
        scene.Pointer().AimAt(*button);
        scene.Pointer().Click();
        // Gives the scene frames in which to handle the click before the caller checks its effect.
        Run(2 * kFrame);
    }

    // Destroyed before the services it holds, whose components unregister from them.
    std::unique_ptr<Scene> owned = std::make_unique<Scene>();
    Scene& scene = *owned;
    HeadlessVrRuntime vr;
    FakePlatformServices services{scene};
    FakeNetworkService network{scene};
    GlobalController* global = nullptr;
};

TEST_F(PresentationFlowTest, OpensOnMainMenuAndBackButtonLeavesAGameWithoutTheNetwork) {
    ASSERT_NE(ScreenController::Instance, nullptr);
    ScreenController& screens = *ScreenController::Instance;
    EXPECT_EQ(VisibleScreens(), (std::vector<SceneObject*>{screens.menu, screens.main}));

    Click(SceneNames::kHardButton);
    ASSERT_EQ(global->boardController->enemnySquares.size(), 100u);
    EXPECT_EQ(global->difficulty, 3);

    // Held for a single frame, then released, so later steps do not see another press.
    vr.backPressed = true;
    scene.Step(kFrame);
    vr.backPressed = false;
    EXPECT_TRUE(screens.backButtonPressed->activeInHierarchy());

    auto* back = FindSceneObject(scene, SceneNames::kBackButton)->GetComponent<BackButtonPress>();
    ASSERT_NE(back, nullptr);
    back->BeckToMenuPressed();
    EXPECT_TRUE(global->boardController->enemnySquares.empty());
    EXPECT_TRUE(global->boardController->placementSquares.empty());
    EXPECT_TRUE(global->boardController->playerSquares.empty());
    EXPECT_FALSE(global->isMultiplayer);
    // The game was local, so leaving it must not touch the network; the room test below expects
    // one disconnect instead.
    EXPECT_EQ(network.disconnectCalls, 0);
    EXPECT_EQ(VisibleScreens(), (std::vector<SceneObject*>{screens.menu, screens.main}));
}

TEST_F(PresentationFlowTest, SurrenderIsATwoSecondSignalAndALocalLoss) {
    SceneObject& cube = scene.CreateObject("LocalCube");
    // Ownership is set before the manager is added. The check on LocalPlayerInstance follows
    // without a step, so the manager has to register while it is being added.
    cube.AddComponent<NetworkView>().isMine = true;
    auto& state = cube.AddComponent<MultiplayerCubeManager>();
    ASSERT_EQ(MultiplayerCubeManager::LocalPlayerInstance, &cube);
    global->isMultiplayer = true;
    // Shown by hand because no match was started; the check below can then see that surrendering
    // hides it.
    ButtonController::Instance->surrender->SetActive(true);

    auto* surrender =
        FindSceneObject(scene, SceneNames::kSurrenderButton)->GetComponent<Surrender>();
    ASSERT_NE(surrender, nullptr);
    const double pressed = scene.Clock().time;
    surrender->ProcessSurrender();
    EXPECT_TRUE(state.hasSurrendered);
    EXPECT_TRUE(ScreenController::Instance->multiplayerLost->activeSelf());
    EXPECT_FALSE(ButtonController::Instance->surrender->activeSelf());

    while (scene.Clock().time < pressed + 2.0 - kFrame - 1e-9) scene.Step(kFrame);
    EXPECT_TRUE(state.hasSurrendered);
    // The loop above stops one frame short of 2 s with the signal still up; this frame reaches the
    // limit and must clear it.
    Run(kFrame);
    EXPECT_FALSE(state.hasSurrendered);
}

TEST_F(PresentationFlowTest, BackButtonInARoomResetsTheMatchAndDisconnects) {
    SceneObject& cube = scene.CreateObject("LocalCube");
    cube.AddComponent<NetworkView>().isMine = true;
    cube.AddComponent<MultiplayerCubeManager>();
    // Setting the flag puts the game in multiplayer mode without joining a room, which is what
    // makes the back button disconnect.
    global->isMultiplayer = true;
    FindSceneObject(scene, SceneNames::kBackButton)
        ->GetComponent<BackButtonPress>()
        ->BeckToMenuPressed();
    EXPECT_EQ(network.disconnectCalls, 1);
    EXPECT_FALSE(global->isMultiplayer);
    EXPECT_FALSE(ButtonController::Instance->surrender->activeSelf());
    EXPECT_TRUE(ScreenController::Instance->main->activeSelf());
}

TEST_F(PresentationFlowTest, SinkingTheWholeFleetOnHardShowsAndSubmitsTheFinalScore) {
    Click(SceneNames::kHardButton);
    BoardController& board = *global->boardController;
    board.BuildPlayerBoard();
    board.ReadyToPlay();
    // Wait for the player's turn, whoever the coin gave the first shot.
    std::vector<BoardSquare*> targets;
    for (auto& square : board.enemnySquares)
        if (square.BoardSquare->hasPart) targets.push_back(square.BoardSquare);
    // The whole fleet has 17 parts: 5 + 4 + 3 + 3 + 2. The check also guards the use of targets[0]
    // below.
    ASSERT_EQ(targets.size(), 17u);
    // An enabled trigger on an enemy square is the sign that the player may shoot. The limit of 72
    // * 60 = 4320 frames makes a turn that never comes fail at the assertion below instead of
    // hanging the test.
    for (int frames = 0; frames < 72 * 60; ++frames) {
        if (targets[0]->gameObject().GetComponent<PointerTrigger>()->enabled) break;
        scene.Step(kFrame);
    }
    ASSERT_TRUE(targets[0]->gameObject().GetComponent<PointerTrigger>()->enabled);

    ScoreController& score = *global->score;
    // The totals are checked as a gain over this value, so the test does not depend on the score
    // starting at zero.
    const int before = score.score;
    for (BoardSquare* target : targets) {
        target->CheckHit();
        // A missile takes 2.1 s to arrive, so the extra frame puts the next shot after the impact.
        Run(2.1 + kFrame);
    }
    // 17 hits in one run (100 + 200 + ... + 1700) and five sinkings.
    EXPECT_EQ(score.score, before + 15300 + 5000);
    // The won screen is looked for only after a further 2.1 s, not straight after the last hit.
    Run(2.1);
    auto* won = global->playController->wonScreen->GetComponent<WonScreen>();
    ASSERT_TRUE(global->playController->wonScreen->activeInHierarchy());
    EXPECT_EQ(score.finalScore, score.score * 3);
    EXPECT_EQ(won->finalScoreText->text, "Game score\n" + std::to_string(score.score) +
                                             "\n\nDifficulty Multiplier\nx3\n\nFinal Score\n" +
                                             std::to_string(score.finalScore));
    // Exactly one write means the score was not submitted twice; the assertion also guards the
    // access to writes[0].
    ASSERT_EQ(services.writes.size(), 1u);
    EXPECT_EQ(services.writes[0].board, "Hard");
    EXPECT_EQ(services.writes[0].score, score.finalScore);
    EXPECT_EQ(global->leaderboard->wonRankText->text, "Submitting Score");
}

}  // namespace
}  // namespace salvo::testing
