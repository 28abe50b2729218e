// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/App.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <thread>

#include "app/AutoplayBot.h"
#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/ReplayCommand.h"
#include "app/ScoresCommand.h"
#include "app/SelfPlayCommand.h"
#include "multiplayer/MatchWatcher.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UsableCpus.h"
#include "platform/xr/XrRunner.h"

namespace salvo {

namespace {

// Turns one invocation of the program into one kind of run and an exit code. RunSalvo parses the
// arguments, loads the configuration, lays the command line over it, and answers score and replay
// requests before a GameSession exists. Otherwise one session is built and its scene is driven by
// the headset, the window or the headless runner, with an AutoplayBot ticked once per frame where
// asked for. Each of these runs passes its result through ReportUnstoredScores, so the session
// must outlive both the run and its pending score writes.
constexpr int kBadUsage = 2;
constexpr int kFailed = 1;
// How long the end of a run waits for its last score to be stored.
constexpr std::chrono::seconds kScoreWriteBound{5};

// A run whose scores were not stored says so and fails, whatever else it did.
int ReportUnstoredScores(GameSession& session, int result, std::ostream& err) {
    // Waits for pending writes, up to the bound, so call it once the run is over.
    const std::vector<std::string> problems = session.FinishWrites(kScoreWriteBound);
    for (const std::string& problem : problems)
        err << "salvo: scores of this run were not stored: " << problem << '\n';
    // An earlier failure keeps its own code: 2 with problems stays 2, while 0 with problems
    // becomes 1.
    return problems.empty() || result != 0 ? result : kFailed;
}

// Shared by the headless, window and headset runs, so the bot plays alike in all three. A PIN wins
// over the open lobby; with neither, online keeps its default and the bot plays the computer.
AutoplayBot::Options BotOptions(const CommandLineOptions& options, const Settings& settings) {
    AutoplayBot::Options botOptions;
    botOptions.games = options.games;
    botOptions.difficulty = options.difficulty.value_or(3);
    botOptions.seed = settings.seed.value_or(1);
    if (options.pin) {
        botOptions.online = AutoplayBot::Online::Private;
        botOptions.pin = *options.pin;
    } else if (options.open) {
        botOptions.online = AutoplayBot::Online::Open;
    }
    return botOptions;
}

// Watching counts as online too, since RunSalvo uses this to hold a headless run to the wall
// clock.
bool PlaysOnline(const CommandLineOptions& options) {
    return options.pin || options.open || options.spectate;
}

// Gives the first watcher in the scene, or null when there is none, so callers have to check.
// RunSpectator asks again in each frame callback and after the run instead of keeping the pointer.
MatchWatcher* FindWatcher(Scene& scene) {
    for (MatchWatcher* watcher : scene.All<MatchWatcher>()) return watcher;
    return nullptr;
}

// A headless watcher runs until the match it watches is over and shown, then says how it went.
int RunSpectator(GameSession& session, const std::string& room, HeadlessRunner& runner,
                 std::ostream& out, std::ostream& err) {
    constexpr int kFramesAfterTheEnd = 144;
    // The room is handed over before the first frame runs.
    if (MatchWatcher* watcher = FindWatcher(session.scene())) watcher->WatchAfterStart(room);
    int after = -1;
    // The counter stays at -1 until all shots are shown. The call that first sees this sets it to
    // 0 and raises it to 1 at once, so the 144th call, counting that one, returns false and ends
    // the run.
    runner.Run([&](Scene& scene) {
        const MatchWatcher* watcher = FindWatcher(scene);
        // A refusal or a lost connection ends the run at once, without the closing frames.
        if (watcher && (!watcher->Refusal().empty() || watcher->CutOff())) return false;
        if (after < 0 && watcher && watcher->AllShown()) after = 0;
        return after < 0 || ++after < kFramesAfterTheEnd;
    });
    const MatchWatcher* watcher = FindWatcher(session.scene());
    // The refusal is tested before the general case below, because a refused match is not over
    // either and the user would lose the reason.
    if (watcher && !watcher->Refusal().empty()) {
        err << "salvo: cannot watch room " << room << ": " << watcher->Refusal() << "\n";
        return kFailed;
    }
    // Also reached when the runner stopped early for another reason, such as its frame limit.
    if (!watcher || !watcher->MatchOver()) {
        err << "salvo: the match in room " << room << " was not watched to its end\n";
        return kFailed;
    }
    out << "Watched the match in room " << room << ": " << watcher->ShotsShown() << " shots\n";
    return 0;
}

// Ticks the bot from the runner's callback until it is done. The bot refers to the session's
// scene, so it lives only within this call.
int RunAutoplay(GameSession& session, const CommandLineOptions& options, const Settings& settings,
                HeadlessRunner& runner) {
    AutoplayBot bot(session.scene(), BotOptions(options, settings));
    runner.Run([&bot](Scene&) {
        bot.Tick();
        return !bot.Done();
    });
    // Done is also true for a stuck bot, hence both tests. A run cut short by the frame limit
    // leaves Done false and fails as well.
    return bot.Done() && !bot.Stuck() ? 0 : kFailed;
}

int RunWindow(GameSession& session, const CommandLineOptions& options, const Settings& settings,
              std::ostream& err) {
    DesktopOptions desktop = WindowOptions(options, settings);
    if (options.spectate)
        if (MatchWatcher* watcher = FindWatcher(session.scene()))
            watcher->WatchAfterStart(*options.spectate);
    std::shared_ptr<AutoplayBot> bot;
    if (options.autoplay) {
        // The callback holds its own share of the bot, so the bot lives as long as the callback
        // does.
        bot = std::make_shared<AutoplayBot>(session.scene(), BotOptions(options, settings));
        desktop.perFrame = [bot](Scene& scene) {
            bot->Tick();
            if (bot->Done()) scene.SetQuitRequested();
        };
    }
    const int result = RunDesktop(session.scene(), desktop);
    // A missing display is reported as a usage error with a hint; other results go back unchanged.
    if (result == kDesktopNoDisplay) {
        err << "salvo: no display: run with --headless\n";
        return kBadUsage;
    }
    return result;
}

// Mirrors RunWindow for the headset, but translates the runner's results into this program's exit
// codes and also fails when the bot got stuck.
int RunHeadset(GameSession& session, const CommandLineOptions& options, const Settings& settings,
               std::ostream& err) {
    XrRunOptions xr;
    xr.assetDir = AssetDir();
    xr.audioMix = settings.audioMix;
    xr.frames = options.frames.value_or(0);
    xr.screenshotPath = options.screenshot.value_or("");
    xr.timeScale = settings.timeScale;
    if (options.windowSize) std::tie(xr.mirrorWidth, xr.mirrorHeight) = *options.windowSize;
    std::shared_ptr<AutoplayBot> bot;
    if (options.autoplay) {
        bot = std::make_shared<AutoplayBot>(session.scene(), BotOptions(options, settings));
        xr.perFrame = [bot](Scene& scene) {
            bot->Tick();
            if (bot->Done()) scene.SetQuitRequested();
        };
    }
    std::string error;
    const int result = RunXr(session.scene(), xr, error);
    if (result != kXrOk) err << "salvo: " << error << '\n';
    // An unavailable headset gives 2, as a missing display does; other runner errors give 1.
    if (result == kXrUnavailable) return kBadUsage;
    if (result == kXrOk && bot && bot->Stuck()) return kFailed;
    return result == kXrOk ? 0 : kFailed;
}

}  // namespace

DesktopOptions WindowOptions(const CommandLineOptions& options, const Settings& settings) {
    DesktopOptions desktop;
    desktop.assetDir = AssetDir();
    desktop.audioMix = settings.audioMix;
    desktop.headphones = settings.headphones;
    // Zero stands for no frame count given on the command line.
    desktop.frames = options.frames ? static_cast<long long>(*options.frames) : 0;
    desktop.screenshotPath = options.screenshot.value_or("");
    if (options.windowSize) std::tie(desktop.width, desktop.height) = *options.windowSize;
    desktop.fullscreen = options.fullscreen;
    desktop.showFrameRate = options.showFrameRate;
    // A picture of frame N shows the same moment however fast the machine draws.
    if (!desktop.screenshotPath.empty()) desktop.fixedStep = kFrameSeconds;
    return desktop;
}

int RunSalvo(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    // A set exit code means parsing has already settled the outcome. Code 0 prints to the normal
    // output, others to the error stream.
    if (parsed.exitCode) {
        (*parsed.exitCode == 0 ? out : err) << parsed.output << '\n';
        return *parsed.exitCode;
    }
    const CommandLineOptions& options = parsed.options;

    Settings settings = DefaultSettings();
    const std::string configPath = options.configPath.value_or(Config::DefaultPath());
    // Load is also told whether the user named the path or it is the default one.
    if (auto error = Config::Load(configPath, options.configPath.has_value(), settings)) {
        err << "salvo: " << *error << '\n';
        return kBadUsage;
    }
    // Must follow Load, so that options given on the command line override the file.
    ApplyCommandLine(options, settings);
    SetLogVerbose(options.verbose);
    if (options.scores)
        return RunScoresCommand(options.scoresBoard, settings, options.scoresJson, out, err);
    if (options.replayFile) return RunReplayCommand(options, settings, out, err);

    if (options.logFile) {
        // SetLogFile returns an empty text on success and the reason otherwise.
        if (const std::string error = SetLogFile(*options.logFile); !error.empty()) {
            err << "salvo: cannot write the log file: " << error << '\n';
            return kBadUsage;
        }
    }
    // A self-play run reports on stdout; its thousands of game log lines stay out of the way.
    if (options.selfplay && !options.logFile) SetLogToStderr(false);

    GameSession session(settings);
    int result = 0;
    // Tested before the headless setting, so a headset run wins when both are set.
    if (options.xr) {
        result = ReportUnstoredScores(session, RunHeadset(session, options, settings, err), err);
        SetLogFile("");
        return result;
    }
    if (!settings.headless) {
        result = ReportUnstoredScores(session, RunWindow(session, options, settings, err), err);
        SetLogFile("");
        return result;
    }
    HeadlessRunner::Options runOptions;
    // An online match is timed in game seconds on both sides while the peers talk in wall-clock
    // time, so the online bot always keeps to the clock.
    runOptions.realtime = options.realtime || PlaysOnline(options);
    runOptions.timeScale = settings.timeScale;
    runOptions.maxFrames = options.frames.value_or(0);
    HeadlessRunner runner(session.scene(), runOptions);
    if (options.selfplay) {
        SelfPlayRun request;
        // Without a job count, the number of usable CPUs decides.
        request.jobs = options.jobs.value_or(UsableCpus());
        request.difficulties = options.difficulties;
        request.plotPath = options.selfPlayPlot.value_or("");
        // Self-play gets the runner's options rather than the runner above, and is told whether
        // stderr is a terminal.
        result = RunSelfPlay(session, settings, request, runOptions, out, err,
                             ::isatty(STDERR_FILENO) == 1);
    } else if (options.spectate) {
        result = RunSpectator(session, *options.spectate, runner, out, err);
    } else if (options.autoplay) {
        result = RunAutoplay(session, options, settings, runner);
    } else {
        // A plain headless run has no verdict of its own: result stays 0 unless scores were not
        // stored.
        runner.Run();
    }
    result = ReportUnstoredScores(session, result, err);
    SetLogFile("");
    return result;
}

}  // namespace salvo
