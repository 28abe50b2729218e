// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/AnimalController.h"
#include "presentation/FPSScript.h"
#include "presentation/PlayPathAnimation.h"
#include "presentation/RotateCaustics.h"
#include "presentation/RotateObject.h"
#include "presentation/ShipManager.h"
#include "presentation/StartGameDecent.h"
#include "presentation/StartOnPath.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Checks the moving scenery and the frame-rate readout by stepping a scene whose clock moves only
// when a test says so, in frames of 1/72 second. Starting a path component attaches a PathFollower
// to its object, and the tests read that follower's options and running flag to learn what moves.
// AnimalControllerTest extends this fixture with eight such animals and one speaker, which its
// controller sets off and calls through. LogCapture holds the log while output to stderr is off.
class AmbientTest : public ::testing::Test, protected SceneSteps {
protected:
    // Base classes are built before members, so SceneSteps receives a reference to a scene that
    // does not exist yet; its constructor may keep the reference but not use the scene.
    AmbientTest() : SceneSteps(scene) {}

    void SetUp() override {
        SetLogToStderr(false);
        // Ten units long and swum in ten seconds by the animals below, so x on this path reads as
        // seconds since the start.
        scene.DefinePath("SwimPath", {{0, 0, 0}, {10, 0, 0}});
        scene.DefinePath("SharkPath", {{0, 0, 0}, {0, 0, 30}});
    }
    void TearDown() override { SetLogToStderr(true); }

    // Leaves startOnLoad alone, so an animal rests at its start position until a test sets that
    // flag or calls BeginAnimation.
    StartOnPath& Animal(const std::string& name, glm::vec3 start, bool loop = true) {
        SceneObject& object = scene.CreateObject(name);
        object.transform().localPosition = start;
        auto& onPath = object.AddComponent<StartOnPath>();
        onPath.pathName = "SwimPath";
        onPath.duration = 10;
        onPath.loop = loop;
        return onPath;
    }

    Scene scene;
    LogCapture log;
};

TEST_F(AmbientTest, StartOnPathWaitsUntilAskedThenFollowsItsPath) {
    StartOnPath& fish = Animal("Fish", {3.0f, 4.0f, 5.0f});
    // A whole second passes to show that the component moves nothing and attaches no follower by
    // itself, yet has noted where it stands.
    StepFrames(72);
    EXPECT_EQ(fish.transform().localPosition, glm::vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(fish.startPosition, glm::vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(fish.gameObject().GetComponent<PathFollower>(), nullptr);

    fish.BeginAnimation();
    const PathFollower* follower = fish.gameObject().GetComponent<PathFollower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->options.pathName, "SwimPath");
    EXPECT_FLOAT_EQ(follower->options.duration, 10.0f);
    EXPECT_EQ(follower->options.easing, Easing::Linear);
    EXPECT_TRUE(follower->options.orientToPath);
    EXPECT_FLOAT_EQ(follower->options.lookTime, 2.0f);
    // Half of the ten seconds gives half of the ten units. The tolerance of 0.2 is about 14 frames
    // of travel.
    StepSeconds(5.0);
    EXPECT_NEAR(fish.transform().GetPosition().x, 5.0f, 0.2f);
}

TEST_F(AmbientTest, StartOnPathLoopsFromTheStartAndARestartResetsThePosition) {
    StartOnPath& looping = Animal("Looping", {0.0f, 0.0f, 0.0f});
    looping.startOnLoad = true;
    StartOnPath& once = Animal("Once", {0.0f, 2.0f, 0.0f}, false);
    once.startOnLoad = true;
    // Two seconds longer than one pass: the looping fish has begun again and is near x = 2, while
    // the other has stopped at the end, x = 10.
    StepSeconds(12.0);
    // Two seconds into its second pass, not travelling back.
    EXPECT_NEAR(looping.transform().GetPosition().x, 2.0f, 0.2f);
    EXPECT_NEAR(once.transform().GetPosition().x, 10.0f, 1e-4f);
    EXPECT_FALSE(once.gameObject().GetComponent<PathFollower>()->running);

    // A new start puts the object back where it began before the path takes over.
    once.transform().localPosition = {7.0f, 7.0f, 7.0f};
    once.BeginAnimation();
    // Read before another frame is stepped, so BeginAnimation itself must restore the position.
    EXPECT_EQ(once.transform().localPosition, glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(once.gameObject().GetComponent<PathFollower>()->running);
}

// The herd with every animal on its own path component.
class AnimalControllerTest : public AmbientTest {
protected:
    // The base set-up has to run first because it defines the path that every animal is given.
    void SetUp() override {
        AmbientTest::SetUp();
        for (std::size_t i = 0; i < animals.size(); ++i)
            animals[i] = &Animal("Animal" + std::to_string(i), glm::vec3(0.0f, 0.0f, i * 2.0f));
        SceneObject& herdObject = scene.CreateObject("AnimalController");
        source = &herdObject.AddComponent<AudioSource>();
        herd = &herdObject.AddComponent<AnimalController>();
        herd->source = source;
        herd->blueWhaleAdult = animals[0];
        herd->blueWhalePup = animals[1];
        herd->blueWhaleAudio =
            scene.CreateClip("BlueWhaleCall", "sounds/blue_whale_call.wav", 8.0f);
        herd->octopus = animals[2];
        herd->orca = animals[3];
        herd->orcaSound = scene.CreateClip("OrcaCall", "sounds/orca_call.wav", 4.0f);
        herd->shark = animals[4];
        herd->dolphin1 = animals[5];
        herd->dolphin2 = animals[6];
        herd->dolphin3 = animals[7];
        // Long enough that a test covering less than 100 seconds sees no second draw.
        herd->timeBetweenAnimations = 100;
    }

    // An animal that has not been started has no follower at all, so a missing one counts as not
    // swimming.
    bool Swimming(std::size_t i) const {
        const auto* follower = animals[i]->gameObject().GetComponent<PathFollower>();
        return follower != nullptr && follower->running;
    }

    std::array<StartOnPath*, 8> animals{};
    AudioSource* source = nullptr;
    AnimalController* herd = nullptr;
};

TEST_F(AnimalControllerTest, EachDrawStartsItsAnimals) {
    const struct {
        std::function<void(AnimalController&)> play;
        std::array<bool, 8> swims;
    } cases[] = {
        {[](AnimalController& h) { h.PlayBlueWhales(); },
         {true, true, false, false, false, false, false, false}},
        {[](AnimalController& h) { h.PlayOctopus(); },
         {false, false, true, false, false, false, false, false}},
        {[](AnimalController& h) { h.PlayShark(); },
         {false, false, false, false, true, false, false, false}},
        {[](AnimalController& h) { h.PlayDolphins(); },
         {false, false, false, false, false, true, true, true}},
        {[](AnimalController& h) { h.PlayOrca(); },
         {false, false, false, true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // Followers stay attached after their case, so their flags are cleared to keep one group's
        // animals from counting in the next.
        for (StartOnPath* animal : animals)
            if (auto* follower = animal->gameObject().GetComponent<PathFollower>())
                follower->running = false;
        c.play(*herd);
        for (std::size_t i = 0; i < animals.size(); ++i) EXPECT_EQ(Swimming(i), c.swims[i]) << i;
    }
}

TEST_F(AnimalControllerTest, DrawsOneToFiveWithEqualChanceAndNeverSix) {
    // Count which animal each draw starts by the path it sets off; the blue whales share one.
    Random::Seed(42);
    constexpr int kDraws = 5000;
    std::array<int, 5> counts{};
    // Lets the controller start, which draws nothing in its first frame. No frame is stepped after
    // this, so the loop's own calls are the only draws.
    StepFrames(1);
    for (int i = 0; i < kDraws; ++i) {
        for (StartOnPath* animal : animals)
            if (auto* follower = animal->gameObject().GetComponent<PathFollower>())
                follower->running = false;
        herd->RandomAnimalSelection();
        // One animal stands for each kind, since the whales start together and so do the dolphins.
        // The flags add up as numbers, and a draw that started nothing would give 0.
        const int started = Swimming(0) + Swimming(2) + Swimming(4) + Swimming(5) + Swimming(3);
        ASSERT_EQ(started, 1) << "every draw starts exactly one kind of animal";
        if (Swimming(0)) ++counts[0];
        if (Swimming(2)) ++counts[1];
        if (Swimming(4)) ++counts[2];
        if (Swimming(5)) ++counts[3];
        if (Swimming(3)) ++counts[4];
    }
    // Each fifth within five standard deviations (sd ~ 28 for 5000 draws).
    for (int count : counts) EXPECT_NEAR(count, kDraws / 5, 140);
}

TEST_F(AnimalControllerTest, FirstAnimalInTheFrameAfterStartThenEveryInterval) {
    const auto swimmers = [&] {
        int count = 0;
        for (std::size_t i = 0; i < animals.size(); ++i) count += Swimming(i);
        return count;
    };
    StepFrames(1);
    EXPECT_FLOAT_EQ(herd->nextAnimationTime, static_cast<float>(kFrame)) << "start takes the clock";
    EXPECT_EQ(swimmers(), 0);
    // By the second frame the clock has passed the time noted at the start, so the first draw
    // happens and the next is set 100 seconds after this frame.
    StepFrames(1);
    EXPECT_NEAR(herd->nextAnimationTime, 100.0f + 2 * kFrame, 1e-4);
    EXPECT_GT(swimmers(), 0);
    const float first = herd->nextAnimationTime;
    // Still a second short of the interval, so the planned time must not have moved.
    StepSeconds(99.0);
    EXPECT_FLOAT_EQ(herd->nextAnimationTime, first);
    // The total is now 100.1 seconds since the first draw, just past the interval, and a second
    // draw moves the time on by about another 100.
    StepSeconds(1.1);
    EXPECT_GT(herd->nextAnimationTime, first + 99.0f);
}

TEST_F(AnimalControllerTest, CallsSoundAfterTheirAnimationsEvenWhenOthersFollow) {
    StepFrames(1);
    // No random draws of its own: this test chooses every animal itself.
    herd->nextAnimationTime = 1e9f;
    // Both calls are now pending from the same moment: the whale's is due after 45 seconds and the
    // orca's after 54.
    herd->PlayBlueWhales();
    herd->PlayOrca();
    // The herd's speaker stands far from every animal.
    source->transform().localPosition = {50.0f, 0.0f, 0.0f};
    const double started = scene.Clock().time;
    StepSeconds(20.0);
    // Other animals start while the calls are pending and must neither cancel nor delay them.
    herd->PlayShark();
    herd->PlayOctopus();
    // Ends one frame short of 45 seconds, and the two frames below end one frame past it, so the
    // call is pinned to the frame.
    StepSeconds(25.0 - kFrame);
    EXPECT_EQ(source->CountPlays("BlueWhaleCall"), 0);
    StepFrames(2);
    ASSERT_EQ(source->CountPlays("BlueWhaleCall"), 1);
    EXPECT_NEAR(source->History().back().time - started, 45.0, 2 * kFrame);
    EXPECT_TRUE(source->History().back().oneShot);
    // Heard from the whale, where it swims by then.
    EXPECT_LT(glm::distance(source->History().back().at,
                            animals[0]->transform().GetPosition()),
              0.1f);
    EXPECT_EQ(source->CountPlays("OrcaCall"), 0);
    // The clock stands one frame past 45 seconds, so this ends one frame before 54 and the next
    // two frames cross it.
    StepSeconds(9.0 - 2 * kFrame);
    EXPECT_EQ(source->CountPlays("OrcaCall"), 0);
    StepFrames(2);
    ASSERT_EQ(source->CountPlays("OrcaCall"), 1);
    EXPECT_NEAR(source->History().back().time - started, 54.0, 2 * kFrame);
    EXPECT_LT(glm::distance(source->History().back().at, animals[3]->transform().GetPosition()),
              0.1f);
}

TEST_F(AmbientTest, StartGameDecentAndPlayPathAnimationRunOnceAtStart) {
    SceneObject& school = scene.CreateObject("School");
    school.transform().localPosition = {1.0f, 1.0f, 1.0f};
    auto& descent = school.AddComponent<StartGameDecent>();
    // The school begins at (1, 1, 1), away from the path, and must still finish exactly on the
    // path's last point.
    descent.pathName = "SwimPath";
    descent.duration = 4;
    SceneObject& diver = scene.CreateObject("Diver");
    // No field is set here, so the path name, the 30 seconds and the facing checked below are the
    // component's own defaults.
    diver.AddComponent<PlayPathAnimation>();
    StepFrames(1);
    const auto* down = school.GetComponent<PathFollower>();
    const auto* dive = diver.GetComponent<PathFollower>();
    ASSERT_NE(down, nullptr);
    ASSERT_NE(dive, nullptr);
    EXPECT_FALSE(down->options.orientToPath);
    EXPECT_FALSE(down->options.loop);
    EXPECT_FLOAT_EQ(down->options.duration, 4.0f);
    EXPECT_EQ(dive->options.pathName, "SharkPath");
    EXPECT_FLOAT_EQ(dive->options.duration, 30.0f);
    EXPECT_TRUE(dive->options.orientToPath);
    EXPECT_FALSE(dive->options.loop);
    // One second more than the longer of the two runs, so both have ended and rest on their last
    // points.
    StepSeconds(31.0);
    EXPECT_NEAR(glm::distance(school.transform().GetPosition(), glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(diver.transform().GetPosition(), glm::vec3(0, 0, 30)), 0.0f, 1e-4f);
}

TEST_F(AmbientTest, RotateObjectTurnsPerFrameAboutWorldAxesAndAllOffDoesNothing) {
    SceneObject& still = scene.CreateObject("Still");
    auto& off = still.AddComponent<RotateObject>();
    // Speeds without their flags: any turn at all would show that a flag had been ignored.
    off.xSpeed = off.ySpeed = off.zSpeed = 5.0f;
    SceneObject& prop = scene.CreateObject("Prop");
    auto& turning = prop.AddComponent<RotateObject>();
    turning.yRotation = true;
    turning.ySpeed = 2.0f;
    turning.zSpeed = 9.0f;  // ignored: its flag is off
    StepFrames(10);
    EXPECT_EQ(still.transform().localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Ten frames at 2 degrees each make 20 degrees, whatever the length of a frame.
    const glm::quat expected = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(prop.transform().localRotation, expected)), 1.0f, 1e-5f);
    // Twice the frame rate, twice the turn in the same time.
    for (int i = 0; i < 20; ++i) scene.Step(kFrame / 2.0);
    const glm::quat doubled = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(prop.transform().localRotation, doubled)), 1.0f, 1e-5f);
}

TEST_F(AmbientTest, CausticsTurnOneDegreePerSecondAboutTheVertical) {
    SceneObject& caustics = scene.CreateObject("Caustics");
    caustics.AddComponent<RotateCaustics>();
    // 648 frames are nine seconds, hence nine degrees; unlike RotateObject, this turn follows time
    // and not the number of frames.
    StepFrames(72 * 9);
    const glm::quat expected = glm::angleAxis(glm::radians(9.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(caustics.transform().localRotation, expected)), 1.0f, 1e-4f);
}

TEST_F(AmbientTest, FrameRateReadoutStartsHighAndSettlesAt72) {
    SceneObject& readout = scene.CreateObject("FPS");
    auto& text = readout.AddComponent<TextMesh>();
    auto& fps = readout.AddComponent<FPSScript>();
    fps.updateFrequency = 0.1f;
    StepFrames(1);
    EXPECT_EQ(fps.debugText, &text);
    // The first refresh is due 0.1 seconds after the first frame, at about 0.114 seconds.
    EXPECT_NEAR(fps.updateTime, kFrame + 0.1, 1e-5);
    // The ninth frame falls at 0.125 seconds and is the first past that time, so the text has been
    // written once.
    StepFrames(8);
    // An empty text would make the number conversion below throw, so the test stops here instead.
    ASSERT_FALSE(text.text.empty());
    const int early = std::stoi(text.text);
    // The smoothed frame time is still below its true value this early, and its inverse therefore
    // reads above 72.
    EXPECT_GT(early, 72) << text.text;
    EXPECT_EQ(text.text.substr(text.text.size() - 4), " fps");
    StepFrames(100);
    EXPECT_EQ(text.text, "72 fps");
    EXPECT_NEAR(fps.deltaTime, kFrame, 1e-5);
    // Where a renderer says what its frame cost, the readout shows it above the rate.
    scene.renderFigures = "24 draws 2 programs 1 uniforms";
    // Ten frames last longer than the 0.1 second interval, so at least one refresh picks up the
    // new figures.
    StepFrames(10);
    EXPECT_EQ(text.text, "24 draws 2 programs 1 uniforms\n72 fps");
}

TEST_F(AmbientTest, FrameRateReadoutRefreshesOnlyEveryUpdateFrequency) {
    SceneObject& readout = scene.CreateObject("FPS");
    auto& text = readout.AddComponent<TextMesh>();
    readout.AddComponent<FPSScript>().updateFrequency = 1.0f;
    // The first refresh is due one second after frame 1, which is frame 73, so the text is still
    // empty after 72.
    StepFrames(72);
    EXPECT_TRUE(text.text.empty()) << "first refresh only after a whole second";
    StepFrames(2);
    const std::string first = text.text;
    EXPECT_FALSE(first.empty());
    // A refresh could write the same rate again and go unseen; a marker shows any write.
    text.text = "marker";
    StepFrames(36);
    EXPECT_EQ(text.text, "marker");
    // With the 36 frames before, this makes 76, more than the 72 between refreshes, so the marker
    // has to be gone.
    StepFrames(40);
    EXPECT_NE(text.text, "marker");
}

TEST_F(AmbientTest, ShipManagerStartsWithAnEmptyPartList) {
    SceneObject& ship = scene.CreateObject("Ship");
    // No frame is stepped, so the list must be empty as soon as the component is added.
    EXPECT_TRUE(ship.AddComponent<ShipManager>().partList.empty());
}

}  // namespace
}  // namespace salvo
