// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/ReplayCommand.h"

#include <ostream>

#include "app/App.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "battle/ReplayPlayer.h"
#include "platform/engine/Scene.h"
#include "platform/services/store/ReplayShelf.h"
#include "salvo/Version.h"

namespace salvo {
namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
// A headless replay runs the clock this much faster: nothing watches it.
constexpr double kHeadlessSpeed = 4.0;
// Beyond the last shot: its flight, the sinking and the ending's screens.
constexpr double kEndingSeconds = 30.0;
// The most a shot's turn may take beyond its recorded time: a flight, an aim and a pause.
constexpr double kTurnSeconds = 4.0;

std::string Ending(const std::string& result, int score, int finalScore, int moves) {
    return result + ", score " + std::to_string(score) + ", final score " +
           std::to_string(finalScore) + ", " + std::to_string(moves) + " moves";
}

}  // namespace

int RunReplayCommand(const CommandLineOptions& options, Settings settings, std::ostream& out,
                     std::ostream& err) {
    const std::string& file = *options.replayFile;
    const store::ReplayRead read = store::ReplayShelf::Load(file, kVersion);
    if (!read.replay) {
        err << "salvo: " << file << ": " << read.error << '\n';
        return kFailed;
    }
    const store::Replay& replay = *read.replay;
    // The name panel would stand in front of the game; the recording names the player.
    if (settings.playerName.empty()) settings.playerName = replay.playerName;
    GameSession session(settings);
    Scene& scene = session.scene();
    std::optional<ReplayPlayer::Outcome> outcome;
    bool started = false;
    // Started after the first frame, once every component has had its start.
    const auto startOnce = [&](Scene& running) {
        if (started || running.Clock().frameCount == 0) return;
        started = true;
        ReplayPlayer* player = nullptr;
        for (ReplayPlayer* found : running.All<ReplayPlayer>()) player = found;
        if (!player) return;
        player->onFinished = [&outcome](const ReplayPlayer::Outcome& o) { outcome = o; };
        player->SetSpeed(settings.headless ? kHeadlessSpeed : options.replaySpeed);
        player->Play(replay);
    };

    if (!settings.headless) {
        DesktopOptions desktop = WindowOptions(options, settings);
        desktop.perFrame = startOnce;
        const int result = RunDesktop(scene, desktop);
        if (result == kDesktopNoDisplay) {
            err << "salvo: no display: run with --headless\n";
            return kBadUsage;
        }
        return result;
    }

    HeadlessRunner::Options run;
    // A match between players has turns of its own pace; the game's own may take longer.
    const double lastShot = replay.shots.empty() ? 0.0 : replay.shots.back().time;
    const double longest =
        lastShot + kTurnSeconds * static_cast<double>(replay.shots.size()) + kEndingSeconds;
    run.maxFrames =
        options.frames.value_or(static_cast<long long>(longest / kHeadlessSpeed / kFrameSeconds));
    HeadlessRunner runner(scene, run);
    runner.Run([&](Scene& running) {
        startOnce(running);
        return !outcome.has_value();
    });
    if (!outcome) {
        err << "salvo: " << file << ": the replay did not come to its end\n";
        return kFailed;
    }
    out << "Replay of " << (replay.kind == "computer" ? "a game against the computer" : "a match")
        << ": " << Ending(outcome->result, outcome->score, outcome->finalScore, outcome->moves)
        << '\n';
    const bool same = outcome->result == replay.result && outcome->score == replay.score &&
                      outcome->finalScore == replay.finalScore && outcome->moves == replay.Moves();
    if (!same) {
        err << "salvo: " << file << ": the game ended "
            << Ending(replay.result, replay.score, replay.finalScore, replay.Moves())
            << ", its replay differently\n";
        return kFailed;
    }
    return 0;
}

}  // namespace salvo
