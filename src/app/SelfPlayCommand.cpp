#include "app/SelfPlayCommand.h"

#include <ostream>

#include "app/HeadlessRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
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

int SelfPlayCommand::Run(HeadlessRunner& runner, std::ostream& out, std::ostream& progress) {
    LogCapture capture;
    // One frame lets the controllers start and the menu open.
    HeadlessRunner(scene_, {kFrameSeconds, false, 1}).Run();
    auto* global = GlobalController::Instance;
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
    int reported = -1;
    auto finished = [&capture] { return capture.ContainsPrefix(kStatisticLabels[3]); };
    runner.Run([&](Scene&) {
        if (global->gameCount != reported && global->gameCount <= targetTests_) {
            reported = global->gameCount;
            progress << "Self-play: " << reported << " of " << targetTests_ << " games done\n"
                     << std::flush;
        }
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
    for (const std::string& line : statistics_) out << line << '\n';
    out << std::flush;
    return statistics_.size() == 4 ? 0 : 1;
}

}  // namespace salvo
