// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The probe as the player meets it: pressed from the main menu of the whole scene.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "multiplayer/ConnectivityProbe.h"
#include "multiplayer/FakeNetworkService.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/http/HttpClient.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/ScreenController.h"
#include "scene/SalvoScene.h"
#include "support/SceneSteps.h"

namespace salvo::testing {
namespace {

// A page that answers only when the test opens the gate, as a slow network would.
class GatedHttpClient : public HttpClient {
public:
    HttpResponse Get(const std::string&) override {
        std::unique_lock lock(mutex_);
        ++requests_;
        opened_.wait(lock, [this] { return open_; });
        return {true, 200, "", offline_ ? "" : "<!doctype html>\n"};
    }
    // The page then answers with nothing: the probe finds the device offline.
    void GoOffline() {
        std::lock_guard lock(mutex_);
        offline_ = true;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    int Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool offline_ = false;
    int requests_ = 0;
};

class ConnectivityProbeSceneTest : public ::testing::Test {
protected:
    ConnectivityProbeSceneTest() {
        SetLogToStderr(false);
        // The seams are set before BuildSalvoScene runs, so the scene is built with the fakes
        // already in place.
        scene.seams.vr = &vr;
        scene.seams.network = &network;
        scene.seams.http = &http;
        SceneOptions options;
        options.ambient = false;
        BuildSalvoScene(scene, options);
        Run(3 * kFrame);
        probe = ConnectivityProbe::Instance;
    }
    ~ConnectivityProbeSceneTest() override {
        // Opened first, so that a request still held in Get can return and does not block the
        // teardown.
        http.Open();
        // Members are destroyed in reverse order of declaration, which would take http, network
        // and vr away before the scene that points at them. The explicit reset removes the scene
        // while they still exist.
        owned.reset();
        SetLogToStderr(true);
    }

    void Run(double seconds) {
        const double end = scene.Clock().time + seconds;
        while (scene.Clock().time < end - 1e-9) scene.Step(kFrame);
    }
    void Click(const char* name) {
        SceneObject* button = FindSceneObject(scene, name);
        ASSERT_NE(button, nullptr) << name;
        scene.Pointer().AimAt(*button);
        scene.Pointer().Click();
        Run(2 * kFrame);
    }
    // The answer comes from the client's own thread: frames are stepped until it lands, for as
    // long as a loaded machine may take to run that thread, however quick the frames are.
    bool RunUntilAnswered() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (probe->Probing() && std::chrono::steady_clock::now() < deadline) {
            scene.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !probe->Probing();
    }
    std::string Feedback() const { return MultiplayerGameManager::instance->feedbackText->text; }

    std::unique_ptr<Scene> owned = std::make_unique<Scene>();
    // Refers into owned, so it must not be used once owned has been reset.
    Scene& scene = *owned;
    HeadlessVrRuntime vr;
    FakeNetworkService network{scene};
    GatedHttpClient http;
    ConnectivityProbe* probe = nullptr;
    LogCapture log;
};

TEST_F(ConnectivityProbeSceneTest, FramesGoOnWhileThePageIsSlowAndTheAnswerThenConnects) {
    ASSERT_NE(probe, nullptr);
    Click(SceneNames::kMultiplayerButton);
    const double asked = scene.Clock().time;
    Run(1.0);
    EXPECT_GE(scene.Clock().time, asked + 1.0 - 1e-9) << "the world did not freeze";
    EXPECT_TRUE(probe->Probing());
    EXPECT_EQ(network.connectCalls, 0) << "nothing proceeds before the answer";
    EXPECT_EQ(Feedback(), "Checking the connection...");
    EXPECT_TRUE(ScreenController::Instance->multiplayer->activeSelf());

    // Back to the menu and a second press while waiting: no second request goes out.
    ScreenController::Instance->BackToMain();
    Click(SceneNames::kMultiplayerButton);
    EXPECT_TRUE(log.Contains(
        "ConnectivityProbe::ConnectToMultiplayer: the last check has not answered yet"));

    http.Open();
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(http.Requests(), 1);
    EXPECT_EQ(network.connectCalls, 1);
    EXPECT_EQ(Feedback(), "Connecting...");
}

TEST_F(ConnectivityProbeSceneTest, AnAnswerAfterThePlayerLeftTheMenuIsNotActedOn) {
    Click(SceneNames::kMultiplayerButton);
    // The menu is left while the gate is still shut, so the answer cannot arrive before the player
    // has gone.
    ScreenController::Instance->BackToMain();
    http.Open();
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(network.connectCalls, 0);
    EXPECT_TRUE(ScreenController::Instance->main->activeSelf());
    EXPECT_TRUE(
        log.Contains("ConnectivityProbe::ConnectToMultiplayer: the multiplayer menu was left; "
                     "the answer is not acted on"));
}

// The multiplayer feedback line says what is going on now: not a check that has answered, nor,
// once the player is back on the menu, what the multiplayer screens last said.
TEST_F(ConnectivityProbeSceneTest, TheFeedbackLineOutlivesNeitherTheCheckNorTheMultiplayerMenu) {
    http.GoOffline();
    Click(SceneNames::kMultiplayerButton);
    EXPECT_EQ(Feedback(), "Checking the connection...");
    http.Open();
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_TRUE(ScreenController::Instance->noConnection->activeSelf());
    EXPECT_EQ(Feedback(), "");

    ScreenController::Instance->ShowMultiplayer();
    Run(2 * kFrame);
    network.Fire([](NetworkCallbacks& t) { t.OnConnectedToMaster(); });
    EXPECT_EQ(Feedback(), "Connected to multiplayer");
    Click(SceneNames::kBackButton);
    EXPECT_TRUE(ScreenController::Instance->main->activeSelf());
    EXPECT_EQ(Feedback(), "");
}

}  // namespace
}  // namespace salvo::testing
