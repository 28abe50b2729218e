// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/AutoplayBot.h"
#include "app/HeadlessRunner.h"
#include "battle/GameRecorder.h"
#include "battle/ReplayPlayer.h"
#include "platform/engine/Render.h"
#include "platform/services/store/ReplayShelf.h"
#include "salvo/Version.h"
#include "scene/SalvoScene.h"
#include "scoring/ScoreController.h"
#include "support/SalvoProcess.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

using testing::RunSalvoBinary;

int CountPins(Scene& scene, const char* screen) {
    int count = 0;
    if (SceneObject* parent = scene.FindByName(screen))
        for (Transform* child : parent->transform().Children())
            for (const char* pin : {SceneNames::kHitPin, SceneNames::kMissedPin})
                if (SceneObject* marker = child->Object().FindChild(pin);
                    marker && marker->activeSelf())
                    ++count;
    return count;
}

int ShotsLanded(Scene& scene) {
    return CountPins(scene, SceneNames::kEnemyScreen) + CountPins(scene, SceneNames::kPlayerScreen);
}

// A game played through the pointer is kept as a replay; the replay plays back, from the command
// line headless and from the menu's Replays screen at 2x with pause and step, to the same end.
class ReplayGameTest : public SessionFixture {
protected:
    ReplayGameTest() : SessionFixture(TestSettings(5, "replayer")) {}

    void PlayOneGame(int difficulty = 2, uint64_t seed = 5) {
        AutoplayBot bot(scene, {.games = 1, .difficulty = difficulty, .seed = seed});
        HeadlessRunner runner(scene, {});
        runner.Run([&bot](Scene&) {
            bot.Tick();
            return !bot.Done();
        });
        ASSERT_TRUE(bot.Done());
        ASSERT_FALSE(bot.Stuck());
    }

    ReplayPlayer& Player() {
        return *scene.FindByName("ReplayController")->GetComponent<ReplayPlayer>();
    }
};

TEST_F(ReplayGameTest, AGameIsKeptAndPlaysBackToTheSameEnd) {
    PlayOneGame();
    const auto* score = scene.FindByName("ScoreController")->GetComponent<ScoreController>();
    const int played = score->score;
    const int playedFinal = score->finalScore;
    const int moves = CountPins(scene, SceneNames::kEnemyScreen);
    const int shots = ShotsLanded(scene);
    const std::filesystem::path file =
        scene.FindByName("ReplayController")->GetComponent<GameRecorder>()->lastKept;
    ASSERT_FALSE(file.empty());
    const store::ReplayRead kept = store::ReplayShelf::Load(file, kVersion);
    ASSERT_TRUE(kept.replay) << kept.error;
    EXPECT_EQ(kept.replay->Moves(), moves);
    EXPECT_EQ(static_cast<int>(kept.replay->shots.size()), shots);
    EXPECT_EQ(kept.replay->score, played);
    EXPECT_EQ(kept.replay->finalScore, playedFinal);

    // Headless from the command line: the game's own result, score and moves.
    const auto run = RunSalvoBinary({"replay", file.string(), "--headless"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string result = kept.replay->result;
    EXPECT_EQ(run.out, "Replay of a game against the computer: " + result + ", score " +
                           std::to_string(played) + ", final score " + std::to_string(playedFinal) +
                           ", " + std::to_string(moves) + " moves\n");
    // A damaged copy is refused with one line naming the cause.
    const std::filesystem::path damaged = file.parent_path() / "damaged.replay";
    {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text[text.find("shot ") + 5] = '9';
        std::ofstream(damaged) << text;
    }
    const auto refused = RunSalvoBinary({"replay", damaged.string(), "--headless"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "salvo: " + damaged.string() +
                               ": damaged: its contents do not match its check line\n");
    std::filesystem::remove(damaged);
    // A file that reads but does not follow the game's turns stops where it breaks them.
    store::Replay twice = *kept.replay;
    const auto first = std::find_if(twice.shots.begin(), twice.shots.end(),
                                    [](const store::ReplayShot& shot) { return shot.byPlayer; });
    ASSERT_NE(first, twice.shots.end());
    twice.shots.insert(first + 1, *first);
    const std::filesystem::path broken = file.parent_path() / "broken.replay";
    std::ofstream(broken) << store::EncodeReplay(twice);
    const auto stopped = RunSalvoBinary({"replay", broken.string(), "--headless"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("; the replay ends here"), std::string::npos) << stopped.err;
    std::filesystem::remove(broken);

    // From the menu: the list shows the game, and Play replays it in the scene.
    Press(SceneNames::kBackButton);
    Press(SceneNames::kReplaysButton);
    const TextMesh* row = scene.FindByName("ReplayRow0")->GetComponent<TextMesh>();
    EXPECT_TRUE(std::regex_search(
        row->text, std::regex("Regular  (Won|Lost)  " + std::to_string(playedFinal) + "  " +
                              std::to_string(moves) + " moves")))
        << row->text;
    EXPECT_FALSE(scene.FindByName("ReplayPlayButton1")->activeSelf()) << "one game, one row";
    Press("ReplayPlayButton0");
    ASSERT_TRUE(Player().Playing());
    EXPECT_FALSE(scene.FindByName(SceneNames::kReplayScreen)->activeInHierarchy());
    Press("ReplaySpeed2Button");
    EXPECT_DOUBLE_EQ(scene.TimeScale(), 2.0);

    // Paused, nothing moves; a step lands exactly one more shot and pauses again.
    StepSeconds(20.0);
    Press(SceneNames::kReplayPauseButton);
    EXPECT_DOUBLE_EQ(scene.TimeScale(), 0.0);
    const double pausedAt = scene.Clock().time;
    const int landed = ShotsLanded(scene);
    StepFrames(200);
    EXPECT_EQ(scene.Clock().time, pausedAt);
    EXPECT_EQ(ShotsLanded(scene), landed);
    Press(SceneNames::kReplayStepButton);
    for (int frame = 0; frame < 72 * 30 && !Player().Paused(); ++frame) StepFrames(1);
    ASSERT_TRUE(Player().Paused());
    EXPECT_EQ(ShotsLanded(scene), landed + 1);

    Press(SceneNames::kReplayPauseButton);
    const double speededFrom = scene.Clock().time;
    const double gameLeft = kept.replay->shots.back().time + 30.0;
    for (int frame = 0; frame < gameLeft * 72 && !Player().Finished(); ++frame) StepFrames(1);
    ASSERT_TRUE(Player().Finished());
    EXPECT_GT(scene.Clock().time - speededFrom, 0.0);
    const ReplayPlayer::Outcome& outcome = *Player().Finished();
    EXPECT_EQ(outcome.result, result);
    EXPECT_EQ(outcome.score, played);
    EXPECT_EQ(outcome.finalScore, playedFinal);
    EXPECT_EQ(outcome.moves, moves);
    StepSeconds(3.0);
    EXPECT_EQ(ShotsLanded(scene), shots);
    EXPECT_TRUE(
        scene.FindByName(result == "won" ? SceneNames::kWonScreen : SceneNames::kLostScreen)
            ->activeInHierarchy());
    EXPECT_EQ(log.Count("Submitting Highscore"), result == "won" ? 1 : 0)
        << "a replayed win is not posted again";

    // Back in the menu the next game is recorded again, and the replay was not kept twice.
    Press(SceneNames::kBackButton);
    EXPECT_DOUBLE_EQ(scene.TimeScale(), 1.0);
    EXPECT_FALSE(Player().Playing());
    EXPECT_EQ(store::ReplayShelf(file.parent_path(), {}).List(kVersion).size(), 1u);
}

// A lost game's last hit sinks a ship too: the replay keeps the score that sinking left, and
// plays back to it.
TEST_F(ReplayGameTest, ALostGameKeepsItsLastSinkingsScore) {
    PlayOneGame(3, 13);
    const auto* score = scene.FindByName("ScoreController")->GetComponent<ScoreController>();
    const std::filesystem::path file =
        scene.FindByName("ReplayController")->GetComponent<GameRecorder>()->lastKept;
    ASSERT_FALSE(file.empty());
    const store::ReplayRead kept = store::ReplayShelf::Load(file, kVersion);
    ASSERT_TRUE(kept.replay) << kept.error;
    ASSERT_EQ(kept.replay->result, "lost") << "this seed's game is meant to be lost";
    EXPECT_EQ(kept.replay->score, score->score);
    const auto run = RunSalvoBinary({"replay", file.string(), "--headless"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Replay of a game against the computer: lost, score " +
                           std::to_string(score->score) + ", final score " +
                           std::to_string(score->finalScore) + ", " +
                           std::to_string(kept.replay->Moves()) + " moves\n");
}

}  // namespace
}  // namespace salvo
