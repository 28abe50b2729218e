#include "app/ScoresCommand.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scoring/LeaderboardController.h"

namespace salvo {
namespace {

constexpr double kFrameSeconds = 1.0 / 72.0;
constexpr auto kPatience = std::chrono::seconds(30);

// Counts the requests still waiting for their completion, so the command knows when the
// screen's load, with all its further pages, has finished.
class CountingServices : public PlatformServices {
public:
    explicit CountingServices(PlatformServices& inner) : inner_(inner) {}

    void InitializeAsync(std::optional<std::string> id) override { inner_.InitializeAsync(id); }
    void GetLoggedInUser(PlatformCallback<PlatformUser> done) override {
        inner_.GetLoggedInUser(Track(std::move(done)));
    }
    void GetLeaderboardEntries(const std::string& board, int limit, LeaderboardFilter filter,
                               LeaderboardStart start,
                               PlatformCallback<LeaderboardPage> done) override {
        inner_.GetLeaderboardEntries(board, limit, filter, start, Track(std::move(done)));
    }
    void GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                   PlatformCallback<LeaderboardPage> done) override {
        inner_.GetNextLeaderboardEntries(previous, Track(std::move(done)));
    }
    std::optional<std::string> WriteLeaderboardEntry(const std::string& board, int64_t score,
                                                     const std::vector<uint8_t>& extra,
                                                     bool force) override {
        return inner_.WriteLeaderboardEntry(board, score, extra, force);
    }

    [[nodiscard]] int Pending() const { return pending_; }
    [[nodiscard]] bool SawError() const { return sawError_; }

private:
    template <typename T>
    PlatformCallback<T> Track(PlatformCallback<T> done) {
        ++pending_;
        return [this, done = std::move(done)](const PlatformMessage<T>& message) {
            sawError_ = sawError_ || message.isError;
            done(message);
            --pending_;
        };
    }

    PlatformServices& inner_;
    int pending_ = 0;
    bool sawError_ = false;
};

std::string StoreName(const Settings& settings) {
    if (settings.serverConfigured) return "the leaderboards of " + settings.serverAddress;
    return "the leaderboard store in " + settings.dataDir;
}

// The leaderboard errors of the log, each cause once: the requests that failed for the same
// reason quote it within their own lines, and only the innermost line is kept.
std::vector<std::string> Causes(const std::vector<std::string>& lines) {
    std::vector<std::string> errors;
    for (const std::string& line : lines)
        if (line.find("Leaderboard") != std::string::npos && line.find("::") != std::string::npos)
            errors.push_back(line);
    std::vector<std::string> causes;
    for (const std::string& line : errors) {
        const bool quotesAnother =
            std::any_of(errors.begin(), errors.end(), [&](const auto& other) {
                return other.size() < line.size() && line.find(other) != std::string::npos;
            });
        if (!quotesAnother && std::find(causes.begin(), causes.end(), line) == causes.end())
            causes.push_back(line);
    }
    return causes;
}

TextMesh* Panel(Scene& scene, Transform& parent, const std::string& name) {
    return &scene.CreateObject(name, &parent).AddComponent<TextMesh>();
}

}  // namespace

int RunScoresCommand(const std::string& board, const Settings& settings, std::ostream& out,
                     std::ostream& err) {
    if (board != "Easy" && board != "Regular" && board != "Hard") {
        err << "salvo scores: unknown board \"" << board << "\" (choose Easy, Regular or Hard)\n";
        return 2;
    }
    // The screen's own progress lines would clutter the printout; errors are repeated below.
    LogCapture log;
    SetLogToStderr(false);
    struct RestoreLog {
        ~RestoreLog() { SetLogToStderr(true); }
    } restoreLog;

    Scene scene;
    const std::unique_ptr<PlatformServices> source = MakePlatformServices(scene, settings);
    CountingServices services(*source);
    scene.seams.services = &services;

    // The screen's own controller fills the panels; it stays inactive so that its start-up load
    // of the Hard board does not run alongside this one.
    SceneObject& screen = scene.CreateObject("LeaderboardScreen");
    screen.SetActive(false);
    LeaderboardController& leaderboard = screen.AddComponent<LeaderboardController>();
    leaderboard.title = Panel(scene, screen.transform(), "Title");
    leaderboard.firstplace = Panel(scene, screen.transform(), "FirstPlace");
    leaderboard.secondplace = Panel(scene, screen.transform(), "SecondPlace");
    leaderboard.thirdplace = Panel(scene, screen.transform(), "ThirdPlace");
    leaderboard.topten = Panel(scene, screen.transform(), "TopTen");
    leaderboard.playerPosition = Panel(scene, screen.transform(), "PlayerPosition");

    leaderboard.LoadHighScoreTables(board);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (services.Pending() > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            err << "salvo scores: " << StoreName(settings) << " did not answer in time\n";
            return 2;
        }
        scene.Step(kFrameSeconds);
        if (services.Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (services.SawError()) {
        for (const std::string& line : Causes(log.Lines())) err << line << "\n";
        err << "salvo scores: " << StoreName(settings) << " could not be read\n";
        return 2;
    }
    for (const TextMesh* panel :
         {leaderboard.title, leaderboard.firstplace, leaderboard.secondplace,
          leaderboard.thirdplace, leaderboard.topten, leaderboard.playerPosition})
        if (!panel->text.empty()) out << panel->text << "\n";
    return 0;
}

}  // namespace salvo
