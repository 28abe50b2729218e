// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <vector>

#include "EngineFixture.h"

namespace salvo::testing {
namespace {

// Drives the scene's coroutine scheduler with small routines and checks when it resumes them. The
// tests start a routine on a component, step the scene by hand, then read back the frame numbers
// or wake time that the routine left in public fields. The body does not begin when the coroutine
// is called, only when StartRoutine accepts it, so a refused routine leaves no mark at all.
class Stepper : public Component {
public:
    Routine CountFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            marks.push_back(scene().Clock().frameCount);
            co_await NextFrame{};
        }
        finished = true;
    }
    Routine WaitThenMark(double seconds) {
        marks.push_back(scene().Clock().frameCount);
        co_await Seconds{seconds};
        wokeAt = scene().Clock().time;
        finished = true;
    }

    std::vector<unsigned long long> marks;
    double wokeAt = -1.0;
    bool finished = false;
};

using RoutineTest = EngineTest;

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstAwaitThenOncePerFrame) {
    Stepper& stepper = scene.CreateObject("s").AddComponent<Stepper>();
    stepper.StartRoutine(stepper.CountFrames(3));
    EXPECT_EQ(stepper.marks, (std::vector<unsigned long long>{0}));
    // The third step adds no mark: it resumes the routine after its last await, which ends the
    // loop and sets finished.
    StepFrames(3);
    EXPECT_EQ(stepper.marks, (std::vector<unsigned long long>{0, 1, 2}));
    EXPECT_TRUE(stepper.finished);
}

TEST_F(RoutineTest, SecondsWaitsGameTimeAndNeverResumesInTheSameFrame) {
    Stepper& stepper = scene.CreateObject("s").AddComponent<Stepper>();
    StepFrames(1);
    stepper.StartRoutine(stepper.WaitThenMark(0.5));
    StepFrames(35);  // frame 36, at 0.5 s: 1/72 s short of the wake time
    EXPECT_FALSE(stepper.finished);
    StepFrames(1);
    EXPECT_TRUE(stepper.finished);
    EXPECT_NEAR(stepper.wokeAt, 37 * kFrame, 1e-9);  // first frame at or after 1/72 + 0.5 s

    // The clock stands at frame 37 here, so a wait of zero is already due when it is requested,
    // yet it still costs one step.
    Stepper& zero = scene.CreateObject("z").AddComponent<Stepper>();
    zero.StartRoutine(zero.WaitThenMark(0.0));
    EXPECT_FALSE(zero.finished);
    scene.Step(kFrame);
    EXPECT_TRUE(zero.finished);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    Stepper& paused = scene.CreateObject("p").AddComponent<Stepper>();
    Stepper& doomed = scene.CreateObject("d").AddComponent<Stepper>();
    paused.StartRoutine(paused.CountFrames(10));
    doomed.StartRoutine(doomed.CountFrames(10));
    StepFrames(1);
    paused.gameObject().SetActive(false);
    scene.Destroy(&doomed.gameObject());
    // The first of these steps carries out the pending Destroy, so doomed must not be read from
    // here on.
    StepFrames(3);
    paused.gameObject().SetActive(true);
    StepFrames(10);
    // The two marks are frame 0, from the start, and frame 1, from the single step before
    // deactivation.
    EXPECT_EQ(paused.marks.size(), 2u) << "a deactivated object's routine is over, not paused";
    EXPECT_FALSE(paused.finished);
}

TEST_F(RoutineTest, DoesNotStartOnAnInactiveObject) {
    SceneObject& object = scene.CreateObject("s");
    Stepper& stepper = object.AddComponent<Stepper>();
    object.SetActive(false);
    stepper.StartRoutine(stepper.CountFrames(2));
    EXPECT_TRUE(stepper.marks.empty());
    EXPECT_TRUE(log.ContainsPrefix("Scene::AddRoutine:"));
}

}  // namespace
}  // namespace salvo::testing
