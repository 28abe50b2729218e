#include "app/SelfPlayCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/SelfPlayPlot.h"
#include "app/Settings.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"

namespace salvo {

namespace {

constexpr const char* kStatisticLabels[4] = {
    "Number of games: ", "Quickest Game:", "Slowest Game:", "Average Moves:"};
// Far more frames than any game of at most 100 shots needs, per game of the run.
constexpr long long kFramesPerGameLimit = 5000;

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

int SelfPlayCommand::Run(HeadlessRunner& runner, std::ostream& out, std::ostream& progress,
                         std::atomic<int>* gamesDone) {
    LogCapture capture(scene_);
    // One frame lets the controllers start and the menu open.
    HeadlessRunner(scene_, {kFrameSeconds, false, 1}).Run();
    GlobalController* global = GlobalController::Instance;
    SceneObject* control = scene_.FindByName(SceneNames::kSelfPlayButton);
    if (!global || !control || !control->activeInHierarchy()) {
        progress << "salvo: the self-play control is not in the scene\n";
        return 1;
    }
    global->targetTests = targetTests_;
    global->difficulty = difficulty_;
    scene_.Pointer().AimAt(*control);
    scene_.Pointer().Click();

    const long long frameLimit = (static_cast<long long>(targetTests_) + 2) * kFramesPerGameLimit;
    long long frames = 0;
    auto finished = [&capture] { return capture.ContainsPrefix(kStatisticLabels[3]); };
    runner.Run([&](Scene&) {
        if (gamesDone) gamesDone->store(std::min(global->gameCount, targetTests_));
        return !finished() && ++frames <= frameLimit;
    });
    if (!finished()) {
        progress << "salvo: the self-play run did not finish\n";
        return 1;
    }
    // The statistics are the last four lines with their labels.
    const auto& lines = capture.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i], kStatisticLabels[0])) continue;
        std::vector<std::string> found;
        for (std::size_t j = i; j < lines.size() && found.size() < 4; ++j)
            if (StartsWith(lines[j], kStatisticLabels[found.size()])) found.push_back(lines[j]);
        if (found.size() == 4) statistics_ = found;
    }
    moves_.clear();
    for (const GlobalController::TestResult& result : global->testResultsList)
        moves_.push_back(result.moves);
    if (gamesDone) gamesDone->store(static_cast<int>(moves_.size()));
    for (const std::string& line : statistics_) out << line << '\n';
    out << std::flush;
    return statistics_.size() == 4 ? 0 : 1;
}

std::vector<std::string> SelfPlayStatistics(const std::vector<int>& moves) {
    std::vector<std::string> lines{kStatisticLabels[0] + std::to_string(moves.size())};
    if (moves.empty()) return lines;
    const long long total = std::accumulate(moves.begin(), moves.end(), 0LL);
    lines.push_back(kStatisticLabels[1] +
                    std::to_string(*std::min_element(moves.begin(), moves.end())));
    lines.push_back(kStatisticLabels[2] +
                    std::to_string(*std::max_element(moves.begin(), moves.end())));
    lines.push_back(kStatisticLabels[3] +
                    std::to_string(total / static_cast<long long>(moves.size())));
    return lines;
}

namespace {

// Seeds for the jobs after the first, spread so that neighbouring seeds give unrelated runs.
std::uint64_t JobSeed(std::uint64_t seed, int job) {
    return seed + static_cast<std::uint64_t>(job) * 0x9E3779B97F4A7C15ull;
}

// "Self-play: 1200 of 20000 games, 9800 games/s, about 2 s left", rewritten in place.
void ShowProgress(std::ostream& progress, int done, int target, double seconds) {
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    progress << "\rSelf-play: " << done << " of " << target << " games, "
             << static_cast<long long>(rate) << " games/s";
    if (rate > 0.0 && done < target)
        progress << ", about " << static_cast<long long>((target - done) / rate + 0.5) << " s left";
    progress << "\x1b[K" << std::flush;
}

}  // namespace

namespace {

struct LevelRun {
    int exitCode = 1;
    std::vector<std::string> lines;
    std::vector<int> moves;
};

// One level's games over `jobs` scenes on as many threads. `first` plays the first share with
// the settings' seed when given; every other job builds a session of its own, seeded from
// `firstJob` on.
LevelRun RunLevel(GameSession* first, const Settings& settings, int difficulty, int jobs,
                  int firstJob, const HeadlessRunner::Options& runOptions, std::ostream& progress,
                  bool showProgress) {
    const int target = settings.selfPlayTarget;
    // Every session is built here, one after the other, as each reads and may write the user's
    // files; each is then stepped by its own thread only.
    std::vector<std::unique_ptr<GameSession>> owned;
    std::vector<GameSession*> sessions;
    for (int job = 0; job < jobs; ++job) {
        if (job == 0 && first != nullptr) {
            sessions.push_back(first);
            continue;
        }
        Settings jobSettings = settings;
        if (settings.seed) jobSettings.seed = JobSeed(*settings.seed, firstJob + job);
        owned.push_back(std::make_unique<GameSession>(jobSettings));
        sessions.push_back(owned.back().get());
    }
    std::vector<SelfPlayCommand> commands;
    commands.reserve(jobs);
    for (int job = 0; job < jobs; ++job) {
        const int share = target / jobs + (job < target % jobs ? 1 : 0);
        commands.emplace_back(sessions[job]->scene(), share, difficulty);
    }
    std::vector<std::atomic<int>> done(jobs);
    std::vector<int> results(jobs, 1);
    std::vector<std::ostringstream> outputs(jobs);
    std::vector<std::ostringstream> problems(jobs);
    std::atomic<int> finishedJobs{0};
    std::vector<std::thread> threads;
    const auto started = std::chrono::steady_clock::now();
    for (int job = 0; job < jobs; ++job) {
        threads.emplace_back([&, job] {
            HeadlessRunner runner(sessions[job]->scene(), runOptions);
            results[job] = commands[job].Run(runner, outputs[job], problems[job], &done[job]);
            ++finishedJobs;
        });
    }
    auto gamesDone = [&] {
        int sum = 0;
        for (const std::atomic<int>& count : done) sum += count.load();
        return sum;
    };
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    while (showProgress && finishedJobs.load() < jobs) {
        ShowProgress(progress, gamesDone(), target, elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (std::thread& thread : threads) thread.join();
    if (showProgress) {
        ShowProgress(progress, gamesDone(), target, elapsed());
        progress << '\n';
    }
    LevelRun run;
    for (int job = 0; job < jobs; ++job) {
        progress << problems[job].str();
        if (results[job] != 0) {
            run.exitCode = results[job];
            return run;
        }
        run.moves.insert(run.moves.end(), commands[job].Moves().begin(),
                         commands[job].Moves().end());
    }
    // One job prints the game's own lines; several, the same figures over all their games.
    run.lines = jobs == 1 ? commands[0].Statistics() : SelfPlayStatistics(run.moves);
    run.exitCode = 0;
    return run;
}

}  // namespace

int RunSelfPlay(GameSession& session, const Settings& settings, const SelfPlayRun& request,
                const HeadlessRunner::Options& runOptions, std::ostream& out,
                std::ostream& progress, bool showProgress) {
    const std::vector<int> levels = request.difficulties.empty()
                                        ? std::vector<int>{settings.selfPlayDifficulty}
                                        : request.difficulties;
    const int jobs = std::clamp(request.jobs, 1, settings.selfPlayTarget);
    std::vector<MovesSeries> series;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        LevelRun run = RunLevel(level == 0 ? &session : nullptr, settings, levels[level], jobs,
                                static_cast<int>(level) * jobs, runOptions, progress, showProgress);
        if (run.exitCode != 0) return run.exitCode;
        if (levels.size() > 1) out << DifficultyName(levels[level]) << ":\n";
        for (const std::string& line : run.lines) out << line << '\n';
        out << std::flush;
        series.push_back({std::string(DifficultyName(levels[level])), std::move(run.moves)});
    }
    if (!request.plotPath.empty()) {
        if (const std::string error = WriteMovesPlot(request.plotPath, series); !error.empty()) {
            progress << "salvo: " << error << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace salvo
