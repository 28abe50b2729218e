// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/BoardController.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Runs a GlobalController in a scene that holds little else and checks how it becomes the one
// shared Instance, starts up, picks a display rate and takes over the user's name. The tests
// prepare the headless runtime or the scene objects, add the controller, then step frames, because
// start-up runs in the frames and some of it takes more than one. Results are read back from the
// controller, the runtime, the network service and the captured log. Instance is static and
// outlives a fixture, so a controller has to clear it when it goes.
class GlobalControllerTest : public ::testing::Test, protected SceneSteps {
protected:
    GlobalControllerTest() : SceneSteps(scene) {
        SetLogToStderr(false);
        // Set before a test can add a controller, whose start-up reaches the display, the user and
        // the network through these pointers.
        scene.seams.vr = &vr;
        scene.seams.services = &services;
        scene.seams.network = &network;
    }

    // Instance is set by the time this returns, if no other controller holds it, but start-up
    // waits for the next frame. Tests use that gap to fill in references such as boardController
    // or headsetPointer.
    GlobalController& AddGlobalController(const std::string& name = "Global") {
        SceneObject& object = scene.CreateObject(name);
        object.tag = "GlobalController";
        return object.AddComponent<GlobalController>();
    }

    Scene scene;
    HeadlessVrRuntime vr;
    LocalPlatformServices services{scene, "tester"};
    OfflineNetworkService network{scene};
    LogCapture log;
};

TEST_F(GlobalControllerTest, SecondControllerFromASceneLoadRemovesItselfAndTheFirstStays) {
    GlobalController& first = AddGlobalController("First");
    StepFrames(1);
    ASSERT_EQ(GlobalController::Instance, &first);
    EXPECT_EQ(log.Count("Setting Instance"), 1);

    // The load brings in a second controller as a scene file with its own copy would, while the
    // first one lives on through the load.
    scene.Load([](Scene& loaded) {
        SceneObject& object = loaded.CreateObject("Second");
        object.tag = "GlobalController";
        object.AddComponent<GlobalController>();
    });
    StepFrames(2);

    EXPECT_EQ(GlobalController::Instance, &first);
    EXPECT_EQ(scene.FindByName("Second"), nullptr) << "the duplicate's object is destroyed";
    ASSERT_NE(scene.FindByName("First"), nullptr) << "the first survives the load";
    EXPECT_EQ(scene.FindAll<GlobalController>().size(), 1u);
    EXPECT_EQ(log.Count("Setting Instance"), 1);
    // The first controller's start-up accounts for the one set; a duplicate that also started
    // would make it two.
    EXPECT_EQ(vr.refreshRateSets, 1) << "the duplicate runs no start-up of its own";
}

// A pointer left behind would dangle, and would still be there for the next test in the same
// process.
TEST_F(GlobalControllerTest, InstanceIsClearedWhenTheFirstControllerGoes) {
    GlobalController& first = AddGlobalController();
    ASSERT_EQ(GlobalController::Instance, &first);
    scene.Destroy(&first.gameObject());
    StepFrames(1);
    EXPECT_EQ(GlobalController::Instance, nullptr);
}

TEST_F(GlobalControllerTest, StartUpSetsFoveationHighAndFindsControllersByTag) {
    SceneObject& boardObject = scene.CreateObject("Board");
    boardObject.tag = "BoardController";
    BoardController& board = boardObject.AddComponent<BoardController>();
    GlobalController& global = AddGlobalController();
    StepFrames(1);
    EXPECT_EQ(vr.foveation, FoveationLevel::High);
    EXPECT_EQ(global.boardController, &board);
    // One more frame, since the services answer after the frame that started them.
    StepFrames(1);
    EXPECT_TRUE(services.Initialized()) << "the services complete their start asynchronously";
}

// The chosen board carries no tag, so a lookup by tag could return only the other one. The
// reference is assigned before the first frame, and start-up must leave it alone.
TEST_F(GlobalControllerTest, ReferenceSetInTheSceneIsKeptThoughAnotherObjectCarriesTheTag) {
    SceneObject& chosen = scene.CreateObject("ChosenBoard");
    BoardController& chosenBoard = chosen.AddComponent<BoardController>();
    SceneObject& tagged = scene.CreateObject("TaggedBoard");
    tagged.tag = "BoardController";
    tagged.AddComponent<BoardController>();
    GlobalController& global = AddGlobalController();
    global.boardController = &chosenBoard;
    StepFrames(1);
    EXPECT_EQ(global.boardController, &chosenBoard);
}

struct RefreshCase {
    std::vector<float> rates;
    float current;
    float expected;
};

// "Rates_60_72_From_90": the offered rates and the one the headset runs at.
std::string CaseName(const RefreshCase& c) {
    // Test names may hold only letters, digits and underscores, so the rates are cast to whole
    // numbers: 60.0f gives "60". The rates keep their order, which keeps {60, 72} and {72, 60}
    // from 60 apart as names, as names in a suite must be unique.
    std::string name = "Rates";
    for (float rate : c.rates) name += "_" + std::to_string(static_cast<int>(rate));
    return name + "_From_" + std::to_string(static_cast<int>(c.current));
}
// GoogleTest finds this by argument-dependent lookup and prints the case by name in its messages
// instead of dumping its bytes.
void PrintTo(const RefreshCase& c, std::ostream* out) { *out << CaseName(c); }

// WithParamInterface adds the parameter to a fixture that already derives from ::testing::Test.
class RefreshRateTest : public GlobalControllerTest,
                        public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshRateTest, DisplayEndsAtTheHighestRateItOffers) {
    vr.rates = GetParam().rates;
    vr.currentRate = GetParam().current;
    AddGlobalController();
    StepFrames(2);
    // One set is expected in every case, even where the display already runs at the expected rate.
    EXPECT_EQ(vr.refreshRateSets, 1);
    EXPECT_FLOAT_EQ(vr.currentRate, GetParam().expected);
}

// The second case lists the highest rate first, so taking the last entry would fail. In the third
// the current 90 is above both offered rates and must stay, so the current rate counts in the
// comparison too.
INSTANTIATE_TEST_SUITE_P(Rates, RefreshRateTest,
                         ::testing::Values(RefreshCase{{60.0f, 72.0f}, 60.0f, 72.0f},
                                           RefreshCase{{72.0f, 60.0f}, 60.0f, 72.0f},
                                           RefreshCase{{60.0f, 72.0f}, 90.0f, 90.0f},
                                           RefreshCase{{72.0f}, 72.0f, 72.0f}),
                         [](const auto& info) { return CaseName(info.param); });

TEST_F(GlobalControllerTest, EmptyRateListKeepsTheRoutineWaitingUntilRatesAppear) {
    vr.rates = {};
    vr.currentRate = 60.0f;
    AddGlobalController();
    // Many frames with no rates: the routine must neither set a rate nor give up, or the list
    // filled in below would go unnoticed.
    StepFrames(50);
    EXPECT_EQ(vr.refreshRateSets, 0);
    vr.rates = {60.0f, 90.0f};
    StepFrames(1);
    EXPECT_EQ(vr.refreshRateSets, 1);
    EXPECT_FLOAT_EQ(vr.currentRate, 90.0f);
}

TEST_F(GlobalControllerTest, LoggedInUserBecomesPlayerNameAndNickname) {
    GlobalController& global = AddGlobalController();
    // The user request is answered after the frame that makes it, hence the second frame.
    StepFrames(2);
    EXPECT_EQ(global.PlayerName, "tester");
    EXPECT_EQ(network.NickName(), "tester");
}

TEST_F(GlobalControllerTest, FailedUserRequestLogsTheErrorAndSetsNothing) {
    GlobalController& global = AddGlobalController();
    global.PlayerName = "before";
    PlatformMessage<PlatformUser> failure;
    failure.isError = true;
    failure.errorMessage = "user unavailable";
    // A failed message can still carry data; filling it in shows that the callback checks isError
    // before using it.
    failure.data.id = "should-not-be-used";
    // Called directly with no frame stepped, so the ordinary login cannot change PlayerName in the
    // meantime.
    global.GetLoggedInUserCallback(failure);
    EXPECT_TRUE(log.Contains("ERROR: user unavailable"));
    EXPECT_EQ(global.PlayerName, "before");
    EXPECT_EQ(network.NickName(), "");
}

TEST_F(GlobalControllerTest, DevelopmentRunRecentresAndShowsThePointerTwoSecondsLater) {
    vr.developmentRun = true;
    SceneObject& pointer = scene.CreateObject("HeadsetPointer");
    pointer.SetActive(false);
    GlobalController& global = AddGlobalController();
    global.headsetPointer = &pointer;
    StepFrames(1);
    EXPECT_EQ(vr.recenters, 1);
    // The first frame starts the wait, and the pointer appears 2.0 / kFrame frames after it. With
    // a frame of 1/60 s that is 120: still hidden after 119 more frames, shown after the next.
    // lround guards against a quotient just below a whole number, which a plain cast would cut by
    // one.
    StepFrames(static_cast<int>(std::lround(2.0 / kFrame)) - 1);
    EXPECT_FALSE(pointer.activeSelf());
    StepFrames(1);
    EXPECT_TRUE(pointer.activeSelf());
}

TEST_F(GlobalControllerTest, HeadsetRunLeavesThePointerAsTheSceneHasIt) {
    SceneObject& pointer = scene.CreateObject("HeadsetPointer");
    pointer.SetActive(false);
    GlobalController& global = AddGlobalController();
    global.headsetPointer = &pointer;
    // Three seconds run past the two-second delay of a development run, so a pointer shown by
    // mistake would be caught.
    StepFrames(static_cast<int>(std::lround(3.0 / kFrame)));
    EXPECT_FALSE(pointer.activeSelf());
    EXPECT_EQ(vr.recenters, 0);
}

TEST_F(GlobalControllerTest, AddTestGameAppendsARecord) {
    GlobalController& global = AddGlobalController();
    global.AddTestGame(3, 57);
    global.AddTestGame(1, 80);
    ASSERT_EQ(global.testResultsList.size(), 2u);
    EXPECT_EQ(global.testResultsList[0].difficulty, 3);
    EXPECT_EQ(global.testResultsList[0].moves, 57);
    EXPECT_EQ(global.testResultsList[1].moves, 80);
    // The last record was added with difficulty 1, so this also shows that adding a record leaves
    // the controller's own difficulty unchanged.
    EXPECT_EQ(global.difficulty, 3) << "default difficulty is Hard";
    EXPECT_EQ(global.targetTests, 100);
}

}  // namespace
}  // namespace salvo
