// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"

namespace salvo {

class GameSession;
class Scene;
struct Settings;

// `salvo --headless --selfplay N`: a self-play run started as the menu's control starts it,
// with its statistics printed when the run ends.
class SelfPlayCommand {
public:
    SelfPlayCommand(Scene& scene, int targetTests, int difficulty)
        : scene_(scene), targetTests_(targetTests), difficulty_(difficulty) {}

    // Runs the whole run on the calling thread; the four statistics lines go to `out`, problems
    // to `progress`, and the games finished so far to `gamesDone` when given. Returns the exit
    // code: 0 once the statistics are written.
    int Run(HeadlessRunner& runner, std::ostream& out, std::ostream& progress,
            std::atomic<int>* gamesDone = nullptr);

    [[nodiscard]] const std::vector<std::string>& Statistics() const { return statistics_; }
    // The moves of every game of a finished run, in the order they were played.
    [[nodiscard]] const std::vector<int>& Moves() const { return moves_; }

private:
    Scene& scene_;
    int targetTests_;
    int difficulty_;
    std::vector<std::string> statistics_;
    std::vector<int> moves_;
};

// The statistics lines the game writes, over the moves of any number of games.
[[nodiscard]] std::vector<std::string> SelfPlayStatistics(const std::vector<int>& moves);

// What a self-play run asks for beyond the settings.
struct SelfPlayRun {
    // Scenes run at once, one per thread.
    int jobs = 1;
    // The levels to play in turn, each `settings.selfPlayTarget` games; empty for the settings'.
    std::vector<int> difficulties;
    // Where to draw the moves per game, .svg or .png; empty for no picture.
    std::string plotPath;
};

// A self-play run over `request.jobs` scenes, each on a thread of its own: `session` plays the
// first share of the first level with the run's seed, so one job is the plain run; every other
// job is a session of its own with a seed derived from it. Prints the four lines over every game
// of each level (headed by the level's name when there are several) and a progress line while it
// runs when `showProgress` is set.
int RunSelfPlay(GameSession& session, const Settings& settings, const SelfPlayRun& request,
                const HeadlessRunner::Options& runOptions, std::ostream& out,
                std::ostream& progress, bool showProgress);

}  // namespace salvo
