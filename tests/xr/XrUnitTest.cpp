// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/WindowView.h"
#include "platform/xr/FrameHold.h"
#include "platform/xr/XrBindings.h"
#include "platform/xr/XrLifecycle.h"
#include "platform/xr/XrMath.h"

namespace salvo {
namespace {

constexpr float kTolerance = 1e-5f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// The game looks along +z, where OpenXR looks along -z.
glm::vec3 ForwardOf(const GamePose& pose) { return pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f); }

// OpenXR's rotations are right-handed about its axes; the game must see the same motion.
TEST(XrPoseTest, OpenXrMotionIsTheSameMotionInTheGame) {
    struct Case {
        const char* name;
        glm::quat xrRotation;
        glm::vec3 gameForward;
        glm::vec3 gameUp;
    };
    // Quaternions are written w first, so 1, 0, 0, 0 is no rotation. The expected vectors are in
    // the game's axes, which mirror OpenXR's z: looking up carries the head's up to OpenXR's +z,
    // hence -z here.
    const Case cases[] = {
        {"still", {1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 1}, {0, 1, 0}},
        // +90 degrees about OpenXR's y turns its forward (-z) to -x: the player looks left.
        {"turned left",
         glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)),
         {-1, 0, 0},
         {0, 1, 0}},
        // +90 degrees about x tilts -z up to +y: the player looks up.
        {"looking up",
         glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)),
         {0, 1, 0},
         {0, 0, -1}},
        // +90 degrees about z (towards the viewer) rolls the head's up to -x: to the left.
        {"rolled left",
         glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)),
         {0, 0, 1},
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GamePose pose = FromOpenXr({0.1f, 1.2f, -0.3f}, c.xrRotation);
        // Only z changes sign between the two systems: -0.3 becomes 0.3, while x and y pass
        // through.
        ExpectNear(pose.position, {0.1f, 1.2f, 0.3f});
        ExpectNear(ForwardOf(pose), c.gameForward);
        ExpectNear(pose.rotation * glm::vec3(0, 1, 0), c.gameUp);
    }
}

TEST(XrPoseTest, ComposeAndInverseUndoEachOther) {
    const GamePose a{{1.0f, 2.0f, 3.0f}, glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)))};
    const GamePose b{{-0.5f, 0.0f, 4.0f}, glm::angleAxis(-1.1f, glm::vec3(0, 1, 0))};
    // Composing with a and then with its inverse must leave b, which also pins the order of
    // Compose's arguments: the outer pose comes first.
    const GamePose back = Compose(Inverse(a), Compose(a, b));
    ExpectNear(back.position, b.position);
    // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 counts as
    // equal.
    EXPECT_NEAR(std::abs(glm::dot(back.rotation, b.rotation)), 1.0f, kTolerance);
}

// A recentre takes away where the head went and which way it turned, not how it is tilted.
TEST(XrSeatTest, RecentreKeepsTheTiltAndUndoesTurnAndPlace) {
    XrSeat seat;
    const glm::quat turned = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
    const glm::quat tilted = glm::angleAxis(glm::radians(-15.0f), glm::vec3(1, 0, 0));
    // The tilt applies first and the turn about the upright axis after it, so taking the turn off
    // the left leaves the pure tilt.
    const GamePose raw{{0.3f, -0.1f, 0.2f}, turned * tilted};
    const GamePose before = seat.SeatHead(raw);
    ExpectNear(before.position, raw.position);

    // Recenter takes no pose, so the new seat has to come from the head pose last given to
    // SeatHead; that call must come first.
    seat.Recenter();
    const GamePose after = seat.SeatHead(raw);
    ExpectNear(after.position, {0, 0, 0});
    // The 40 degree turn is gone and the 15 degree tilt remains: forward is about (0, 0.26, 0.97),
    // still looking up.
    ExpectNear(ForwardOf(after), tilted * glm::vec3(0, 0, 1));
    // Everything the runtime reports afterwards is taken from the new seat.
    const GamePose hand = seat.Seat({raw.position + turned * glm::vec3(0, 0, 0.5f), turned});
    // The hand was half a metre ahead of the turned head and faced the same way. Seen from the new
    // seat it is straight ahead on z, with no turn left.
    ExpectNear(hand.position, {0, 0, 0.5f});
    ExpectNear(ForwardOf(hand), {0, 0, 1});

    // Reset drops the recentre, so the raw position comes through unchanged again.
    seat.Reset();
    ExpectNear(seat.SeatHead(raw).position, raw.position);
}

// Whatever the hand does, the ray does: it turns and moves with the aim pose, from the seat.
TEST(XrSeatTest, TheAimPoseMovesThePointerRay) {
    // The seat faces backwards in the scene: half a turn about y negates x and z of whatever is
    // placed in it.
    const GamePose seatInScene{{0.0f, 1.5f, -2.0f},
                               glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))};
    XrSeat seat;
    const GamePose still{{0.2f, -0.3f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    const Ray before = AimRay(seatInScene, seat, still);
    // The hand at (0.2, -0.3, 0.5) turns to (-0.2, -0.3, -0.5), and adding the seat's (0, 1.5, -2)
    // gives this origin.
    ExpectNear(before.origin, {-0.2f, 1.2f, -2.5f});
    ExpectNear(before.direction, {0, 0, -1});

    const glm::quat turn = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    const Ray turned = AimRay(seatInScene, seat, {still.position + glm::vec3(0.1f, 0, 0), turn});
    // Moving the hand 0.1 to the right moves the ray to -x, because the seat is turned round.
    ExpectNear(turned.origin, before.origin - glm::vec3(0.1f, 0, 0));
    // The arc cosine gives the size of the turn but not its side; the tolerance here is in
    // degrees.
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(turned.direction, before.direction))), 10.0f,
                1e-3f);
}

// An eye's tangent angles land on the edges of the picture, whether symmetric or not.
TEST(XrProjectionTest, FieldOfViewEdgesLandOnThePictureEdges) {
    // Signed angles in radians from the line of sight; left and down are negative.
    struct Case {
        float left, right, up, down;
    };
    // The second field is lopsided, which a projection built from a single angle and an aspect
    // ratio would get wrong.
    for (const Case c : {Case{-0.8f, 0.8f, 0.7f, -0.7f}, Case{-0.9f, 0.6f, 0.75f, -0.85f}}) {
        const glm::mat4 projection = ProjectionFromFov(c.left, c.right, c.up, c.down, 0.1f, 100.0f);
        const auto ndc = [&](float x, float y) {
            // A point two metres ahead, down GL's -z.
            const glm::vec4 clip = projection * glm::vec4(x * 2.0f, y * 2.0f, -2.0f, 1.0f);
            return glm::vec2(clip) / clip.w;
        };
        // For -0.8 radians the tangent is about -1.03, so the point lies 2.06 metres to the left
        // at two metres' depth and must come out at -1.
        EXPECT_NEAR(ndc(std::tan(c.left), 0).x, -1.0f, kTolerance);
        EXPECT_NEAR(ndc(std::tan(c.right), 0).x, 1.0f, kTolerance);
        EXPECT_NEAR(ndc(0, std::tan(c.up)).y, 1.0f, kTolerance);
        EXPECT_NEAR(ndc(0, std::tan(c.down)).y, -1.0f, kTolerance);
    }
    // A symmetric one is the ordinary perspective.
    const float half = glm::radians(30.0f);
    // The 16/9 scales the angle and not its tangent, so the width is not that of a 16:9 picture;
    // only the vertical scale is compared, 1/tan(30 degrees), about 1.732.
    const glm::mat4 symmetric =
        ProjectionFromFov(-half * 16 / 9, half * 16 / 9, half, -half, 0.1f, 100.0f);
    EXPECT_NEAR(symmetric[1][1], 1.0f / std::tan(half), 1e-4f);
}

TEST(XrBindingsTest, EveryProfileAimsAndFiresWithBothHandsOnWellFormedPaths) {
    std::set<std::string> names;
    for (const ProfileBindings& profile : SuggestedBindings()) {
        SCOPED_TRACE(profile.profile);
        EXPECT_TRUE(names.insert(profile.profile).second) << "suggested twice";
        EXPECT_TRUE(std::string(profile.profile).starts_with("/interaction_profiles/"));
        // Pairs of action and hand, gathered over the whole profile and checked after the loop.
        std::set<std::pair<ControllerAction, int>> bound;
        std::set<std::string> paths;
        for (const ControllerBinding& binding : profile.bindings) {
            const std::string path = binding.path;
            const int hand = HandOfPath(path);
            // Has to stop the test: the hand picks the prefix expected below, and -1 would pass
            // for the right hand.
            ASSERT_NE(hand, -1) << path;
            const bool output = binding.action == ControllerAction::Haptic;
            const std::string hand_path = hand == 0 ? kLeftHand : kRightHand;
            EXPECT_TRUE(path.starts_with(hand_path + (output ? "/output/" : "/input/"))) << path;
            if (binding.action == ControllerAction::Aim) {
                EXPECT_TRUE(path.ends_with("/aim/pose"));
            }
            // Within a profile one path may serve one action; a second use fails even if the
            // action differs.
            EXPECT_TRUE(paths.insert(path).second) << path << " bound twice";
            bound.insert({binding.action, hand});
        }
        // Aim and Select are required on both hands; a profile may go without the other actions.
        for (int hand : {0, 1}) {
            EXPECT_TRUE(bound.count({ControllerAction::Aim, hand})) << "hand " << hand;
            EXPECT_TRUE(bound.count({ControllerAction::Select, hand})) << "hand " << hand;
        }
    }
    // The simple controller is the one every runtime has: it must need no extension.
    ASSERT_FALSE(SuggestedBindings().empty());
    // The order of the table matters: the simple controller has to stay first.
    EXPECT_STREQ(SuggestedBindings().front().profile,
                 "/interaction_profiles/khr/simple_controller");
    EXPECT_STREQ(SuggestedBindings().front().extension, "");
}

TEST(XrBindingsTest, HandOfPath) {
    EXPECT_EQ(HandOfPath("/user/hand/left/input/select/click"), 0);
    EXPECT_EQ(HandOfPath("/user/hand/right/output/haptic"), 1);
    // Sharing the first letters is not enough; the hand's name must end at a slash.
    EXPECT_EQ(HandOfPath("/user/hand/lefty/input/select/click"), -1);
    // A hand with no input or output after it is no binding path, so it gives -1 too.
    EXPECT_EQ(HandOfPath("/user/hand/left"), -1);
    EXPECT_EQ(HandOfPath("/user/head/input/volume_up/click"), -1);
}

TEST(XrBindingsTest, TheLastTriggerPulledPoints) {
    PointerHand pointer;
    // Before a trigger is pulled the right hand, 1, points.
    EXPECT_EQ(pointer.Hand(), 1);
    pointer.TriggerPressed(0);
    EXPECT_EQ(pointer.Hand(), 0);
    pointer.TriggerPressed(1);
    EXPECT_EQ(pointer.Hand(), 1);
}

TEST(XrLifecycleTest, SessionStatesGiveTheStepsOfTheSessionsLife) {
    using Step = XrLifecycleStep;
    // The state fed in, the step it must return, and the two flags as they stand after it.
    struct Transition {
        XrSessionState state;
        Step step;
        bool running;
        bool focused;
    };
    struct Case {
        const char* name;
        std::vector<Transition> transitions;
    };
    // Running turns true with BeginSession and false with EndSession or Exit. A repeated READY or
    // STOPPING gives Continue, so the session is not begun or ended twice. Losing the session
    // leads straight to Exit, with no EndSession before it.
    const Case cases[] = {
        {"a whole life",
         {{XR_SESSION_STATE_IDLE, Step::Continue, false, false},
          {XR_SESSION_STATE_READY, Step::BeginSession, true, false},
          {XR_SESSION_STATE_SYNCHRONIZED, Step::Continue, true, false},
          {XR_SESSION_STATE_VISIBLE, Step::Continue, true, false},
          {XR_SESSION_STATE_FOCUSED, Step::Continue, true, true},
          // A system menu over the game: still drawn, no longer focused.
          {XR_SESSION_STATE_VISIBLE, Step::Continue, true, false},
          {XR_SESSION_STATE_FOCUSED, Step::Continue, true, true},
          {XR_SESSION_STATE_VISIBLE, Step::Continue, true, false},
          {XR_SESSION_STATE_SYNCHRONIZED, Step::Continue, true, false},
          {XR_SESSION_STATE_STOPPING, Step::EndSession, false, false},
          {XR_SESSION_STATE_IDLE, Step::Continue, false, false},
          {XR_SESSION_STATE_EXITING, Step::Exit, false, false}}},
        {"lost while focused",
         {{XR_SESSION_STATE_READY, Step::BeginSession, true, false},
          {XR_SESSION_STATE_FOCUSED, Step::Continue, true, true},
          {XR_SESSION_STATE_LOSS_PENDING, Step::Exit, false, false}}},
        {"stopped and started again",
         {{XR_SESSION_STATE_READY, Step::BeginSession, true, false},
          {XR_SESSION_STATE_READY, Step::Continue, true, false},
          {XR_SESSION_STATE_STOPPING, Step::EndSession, false, false},
          {XR_SESSION_STATE_STOPPING, Step::Continue, false, false},
          {XR_SESSION_STATE_IDLE, Step::Continue, false, false},
          {XR_SESSION_STATE_READY, Step::BeginSession, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One lifecycle runs through all of a case's transitions, since the answer to a state
        // depends on those before it.
        XrLifecycle lifecycle;
        for (size_t i = 0; i < c.transitions.size(); ++i) {
            const Transition& t = c.transitions[i];
            SCOPED_TRACE("transition " + std::to_string(i));
            EXPECT_EQ(lifecycle.OnStateChanged(t.state), t.step);
            EXPECT_EQ(lifecycle.Running(), t.running);
            EXPECT_EQ(lifecycle.Focused(), t.focused);
        }
    }
    XrLifecycle lost;
    ASSERT_EQ(lost.OnStateChanged(XR_SESSION_STATE_READY), Step::BeginSession);
    // Loss of the instance has a call of its own, as it is not a session state; it must end a
    // running session just as a lost session does.
    EXPECT_EQ(lost.OnInstanceLossPending(), Step::Exit);
    EXPECT_TRUE(lost.Exiting());
    EXPECT_FALSE(lost.Running());
    // Nothing begins again once the session is on its way out.
    EXPECT_EQ(lost.OnStateChanged(XR_SESSION_STATE_READY), Step::Continue);
}

TEST(XrLifecycleTest, ResultNames) {
    EXPECT_STREQ(ResultName(XR_ERROR_RUNTIME_UNAVAILABLE), "XR_ERROR_RUNTIME_UNAVAILABLE");
    EXPECT_STREQ(ResultName(XR_SUCCESS), "XR_SUCCESS");
    // A value outside the known results still gets a printable name.
    EXPECT_STREQ(ResultName(static_cast<XrResult>(-987654)), "XR_UNKNOWN_RESULT");
}

}  // namespace
}  // namespace salvo

namespace salvo {
namespace {

// A runtime that plans for the typical frame misses the display with each slow one: the hold
// makes every frame as long as the slowest lately, reached a step at a time, within the period.
TEST(FrameHoldTest, FramesAreHeldToTheSlowestOfTheLastSecondReachedGradually) {
    constexpr double kPeriod = 50.0;  // 20 frames a second: the window is 20 frames
    FrameHold hold;
    // From a standing start the hold climbs by its step, never sooner than the work is done.
    EXPECT_DOUBLE_EQ(hold.Submission(8.0, kPeriod), 8.0);
    double lastFast = 8.0;
    int lastFastFrame = 0;
    for (int frame = 1; frame < 60; ++frame) {
        const bool slow = frame % 10 == 0;
        const double at = hold.Submission(slow ? 11.0 : 8.0, kPeriod);
        EXPECT_GE(at, slow ? 11.0 : 8.0);
        if (slow) continue;
        EXPECT_LE(at - lastFast, FrameHold::kRiseMs * (frame - lastFastFrame) + 1e-9)
            << "frame " << frame;
        lastFast = at;
        lastFastFrame = frame;
    }
    // Settled: every frame is submitted when the slowest of the last twenty was.
    EXPECT_DOUBLE_EQ(hold.Submission(8.0, kPeriod), 11.0);
    // Once the slow frames have left the window, the hold comes down at once.
    double at = 0.0;
    for (int frame = 0; frame < 25; ++frame) at = hold.Submission(8.0, kPeriod);
    EXPECT_DOUBLE_EQ(at, 8.0);
}

TEST(FrameHoldTest, AFrameOverItsBudgetIsNotHeldFurther) {
    FrameHold hold;
    constexpr double kPeriod = 11.1;  // 90 Hz
    for (int frame = 0; frame < 200; ++frame) hold.Submission(frame % 2 == 0 ? 4.0 : 10.5, kPeriod);
    // The slow frames reach past three quarters of the period: the fast ones wait no longer.
    EXPECT_DOUBLE_EQ(hold.Submission(4.0, kPeriod), kPeriod * FrameHold::kMostOfPeriod);
    EXPECT_DOUBLE_EQ(hold.Submission(10.5, kPeriod), 10.5);
}

}  // namespace
}  // namespace salvo
