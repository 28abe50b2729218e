// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/xr/XrRunner.h"
#include "store/TempDir.h"
#include "support/SalvoProcess.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

// These need a live OpenXR runtime with a simulated headset: scripts/xr-test starts one in a
// Debian 13 chroot and sets SALVO_XR_LIVE.
bool LiveRuntime() { return std::getenv("SALVO_XR_LIVE") != nullptr; }

class XrLiveTest : public SessionFixture {
protected:
    XrLiveTest() : SessionFixture(TestSettings(5, "headset")) {}
    void SetUp() override {
        if (!LiveRuntime()) GTEST_SKIP() << "no live OpenXR runtime (scripts/xr-test runs these)";
    }
    int frames = 0;
};

TEST_F(XrLiveTest, FocusedSessionDrawsBothEyesFollowingTheHeadAndTheAim) {
    store::TempDir dir;
    XrRunReport report;
    XrRunOptions options;
    options.frames = 40;
    options.screenshotPath = (dir.Path() / "left.png").string();
    options.report = &report;
    // Halfway, the runtime recentres its seated space, as a player holding the headset's
    // recentre button would: the poses it reports move, and the game must follow them.
    options.perFrame = [this](Scene&) {
        if (++frames == 20) {
            EXPECT_EQ(std::system("monado-ctl -c >/dev/null 2>&1"), 0);
        }
    };
    std::string error;
    ASSERT_EQ(RunXr(scene, options, error), kXrOk) << error;

    EXPECT_TRUE(report.reachedFocus);
    EXPECT_EQ(report.frames, 40);
    EXPECT_GE(report.submitted, report.frames);
    EXPECT_GT(report.eyeWidth, 0);
    EXPECT_GT(report.eyeHeight, 0);
    // The scene, not the clear colour: boards, panels and the sea floor fill most of each eye.
    EXPECT_GT(report.leftEyeDrawn, 0.3) << "left eye";
    EXPECT_GT(report.rightEyeDrawn, 0.3) << "right eye";
    // Mesa's software renderer offers GL_OVR_multiview2: both eyes in one pass, for the draws
    // of one eye, inside one eye's budget.
    EXPECT_TRUE(report.bothEyesInOnePass);
    EXPECT_GT(report.drawsPerFrame, 0.0);
    EXPECT_LE(report.drawsPerFrame, 60.0);
    // The simulated headset turns by itself, and the camera with it. Its controllers stand
    // still (it has no way to move them), so the pointer ray is checked for where it comes
    // from: the hand, below and beside the eyes.
    EXPECT_GT(report.cameraTurnDegrees, 1.0f);
    EXPECT_GT(report.aimFromHeadMetres, 0.2f);
    EXPECT_EQ(report.runtimeRecentres, 1);

    std::ifstream png(options.screenshotPath, std::ios::binary);
    char signature[4] = {};
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    // The headset's display and foveation were asked for; each says what came of it.
    EXPECT_TRUE(log.ContainsPrefix("XrHeadset: display refresh rates") ||
                log.ContainsPrefix("XrHeadset: the runtime offers no display refresh rates"));
    EXPECT_TRUE(log.ContainsPrefix("XrHeadset: foveation level") ||
                log.ContainsPrefix("XrHeadset: the runtime offers no foveated rendering"));
    EXPECT_FALSE(log.ContainsPrefix("XrControllers: bindings for"))
        << "the runtime refused a profile's bindings";
}

// Where the driver cannot draw both eyes at once, each eye has a swapchain and a pass of its
// own: both still drawn, for twice the draws of one pass.
TEST_F(XrLiveTest, WithoutMultiviewEachEyeIsDrawnInAPassOfItsOwn) {
    const auto run = [this](bool bothEyes) {
        XrRunReport report;
        XrRunOptions options;
        options.frames = 10;
        options.report = &report;
        options.bothEyesInOnePass = bothEyes;
        std::string error;
        EXPECT_EQ(RunXr(scene, options, error), kXrOk) << error;
        return report;
    };
    // A first run settles what the controller's ray is on (and so what it lights), as the two
    // measured runs must show the scene in the same state.
    (void)run(true);
    const XrRunReport apart = run(false);
    EXPECT_FALSE(apart.bothEyesInOnePass);
    EXPECT_GT(apart.leftEyeDrawn, 0.3) << "left eye";
    EXPECT_GT(apart.rightEyeDrawn, 0.3) << "right eye";
    const XrRunReport together = run(true);
    ASSERT_TRUE(together.bothEyesInOnePass);
    // The same scene in the same state, its last frame: two passes draw twice what one does.
    EXPECT_NEAR(apart.lastFrameDraws, 2.0 * together.lastFrameDraws, 0.2 * together.lastFrameDraws);
}

TEST_F(XrLiveTest, AWholeAutoplayGameInALiveSessionEndsWonOrLost) {
    // Verbose: the runner's own lines are diagnostics. Seed 3 is a short game (44 shots, under three
    // game minutes): the runtime's 20 frames a second pace it, so its length is the test's.
    const auto run =
        testing::RunSalvoBinary({"--xr", "--verbose", "--autoplay", "--games", "1", "--difficulty",
                                 "1", "--seed", "3", "--time-scale", "8"});
    EXPECT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_TRUE(std::regex_search(run.err, std::regex("Autoplay game 1: (won|lost), score")))
        << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_NE(run.err.find("RunXr: "), std::string::npos);
}

// Without a runtime there is nothing to wait for: one line and the usage exit code.
TEST(XrWithoutRuntimeTest, SaysSoInOneLineAndExitsTwo) {
    ::setenv("XR_RUNTIME_JSON", "/nonexistent/openxr-runtime.json", 1);
    const auto run = testing::RunSalvoBinary({"--xr", "--frames", "5"});
    ::unsetenv("XR_RUNTIME_JSON");
    EXPECT_EQ(run.exitCode, 2);
    std::vector<std::string> ours;
    for (const std::string& line : run.ErrLines())
        if (line.starts_with("salvo: ")) ours.push_back(line);
    ASSERT_EQ(ours.size(), 1u) << run.err;
    EXPECT_TRUE(std::regex_match(ours[0], std::regex("salvo: no OpenXR runtime: XR_ERROR_[A-Z_]+")))
        << ours[0];
}

}  // namespace
}  // namespace salvo
