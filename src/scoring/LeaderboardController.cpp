// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scoring/LeaderboardController.h"

#include <exception>

#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scoring/ScoreController.h"

namespace salvo {

namespace {

// Asks the platform services for leaderboard entries, writes the answers into text panels, and
// posts the score of a won game. Answers arrive through callbacks wrapped by Bind, which drops
// them once the subscription taken in Awake has ended. A board may come in several pages, so
// currentCount carries the place from one page to the next. After a win, SubmitHighScore posts the
// score, while LoadWonRankText shows a placeholder and queries the rank after a delay.
constexpr int kTableLimit = 70;
// Used with CenteredOnViewer, so the request asks for one row: the viewer's own.
constexpr int kPlayerLimit = 1;
constexpr double kWonRankDelaySeconds = 3.0;

std::string Points(int64_t score) { return std::to_string(score) + "pts"; }

// An empty board says so instead of showing blank panels.
constexpr const char* kNoScores = "No scores yet";

}  // namespace

LeaderboardController::LeaderboardController() {
    // Invoke looks the method up by this string, so it must stay the same as the one
    // LoadWonRankText passes.
    RegisterInvokable("GetPlayersPositionWonRank", [this] { GetPlayersPositionWonRank(); });
}

void LeaderboardController::Awake() {
    // A failed lookup keeps whatever pointer was set before instead of overwriting it with null.
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
    // Awake can run again, because other methods call it while globalController is null. Keeping
    // an active subscription lets answers already bound to its id still arrive.
    if (!subscription_.Active()) subscription_ = scene().Subscribe();
}

void LeaderboardController::Start() {
    if (globalController == nullptr) Awake();
    // The text panels are used without null checks from here on, so they must be assigned before
    // Start.
    LoadHighScoreTables("Hard");
}

// From here on the callbacks made by Bind find the subscription dead and do nothing.
void LeaderboardController::OnDestroy() { subscription_.Cancel(); }

std::string LeaderboardController::LeaderboardName(int difficulty) {
    return std::string(DifficultyName(difficulty));
}

// "First Place" with user ada and 1200 points gives "First Place", then "ada  1200pts" on the next
// line.
std::string LeaderboardController::FormatPlace(const std::string& place,
                                               const LeaderboardEntry& entry) {
    return place + "\n" + entry.userId + "  " + Points(entry.score);
}

std::string LeaderboardController::FormatTopTen(int position, const LeaderboardEntry& entry) {
    return std::to_string(position) + "th" + std::to_string(entry.rank) + "  " + entry.userId +
           "  " + Points(entry.score);
}

// Rank 12, user ada and 3400 points give "Your Rank", then "12  ada  3400pts" on the next line.
std::string LeaderboardController::FormatRank(const LeaderboardEntry& entry) {
    return "Your Rank\n" + std::to_string(entry.rank) + "  " + entry.userId + "  " +
           Points(entry.score);
}

// A missing service is logged here, so callers only test the pointer and skip their request.
PlatformServices* LeaderboardController::Services() const {
    PlatformServices* services = scene().seams.services;
    if (services == nullptr) Log("LeaderboardController: no platform services in this scene");
    return services;
}

PlatformCallback<LeaderboardPage> LeaderboardController::Bind(Handler handler) {
    // The service may answer after this component is gone (the services outlive the scene's
    // objects); its subscription keeps the answer from reaching it.
    return [this, &scene = scene(), subscription = subscription_.Id(),
            handler](const PlatformMessage<LeaderboardPage>& msg) {
        // This check must come before any use of the component, which is why the scene and the
        // subscription id are captured on their own instead of being read through this. The scene
        // is held by reference and must still exist when the answer comes.
        if (scene.Live(subscription)) (this->*handler)(msg);
    };
}

void LeaderboardController::LoadHighScoreTables(const std::string& leaderboardName) {
    title->text = "Highscores " + leaderboardName;
    // Clearing has to come before the requests: topten is only ever appended to, and a failed
    // answer writes nothing, so text of the previous board would otherwise stay.
    for (TextMesh* panel : {firstplace, secondplace, thirdplace, topten, playerPosition})
        panel->text.clear();
    GetPlayersPosition(leaderboardName);
    GetHighScores(leaderboardName);
}

void LeaderboardController::GetHighScores(const std::string& name) {
    Log("Getting high scores for " + name);
    // Reset here and not in the callback, because the callback runs once per page and the count
    // must go on across pages.
    currentCount = 0;
    if (PlatformServices* services = Services()) {
        services->GetLeaderboardEntries(
            name, kTableLimit, LeaderboardFilter::None, LeaderboardStart::Top,
            Bind(&LeaderboardController::LeaderboardsGetEntriesCallback));
        services->GetLeaderboardEntries(
            name, kPlayerLimit, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer,
            Bind(&LeaderboardController::LeaderboardsGetEntriesCallbackUser));
    }
    // Logged once the requests are issued; their answers may still be pending.
    Log("Finished getting high scores for " + name);
}

void LeaderboardController::GetPlayersPosition(const std::string& leaderboard) {
    if (PlatformServices* services = Services())
        services->GetLeaderboardEntries(
            leaderboard, kPlayerLimit, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer,
            Bind(&LeaderboardController::LeaderboardsGetEntriesCallbackUser));
}

void LeaderboardController::LeaderboardsGetEntriesCallback(
    const PlatformMessage<LeaderboardPage>& msg) {
    // An error leaves the panels as they are and asks for no further page.
    if (msg.isError) {
        Log("LeaderboardController::LeaderboardsGetEntriesCallback: " + msg.errorMessage);
        return;
    }
    for (const LeaderboardEntry& entry : msg.data.entries) {
        // Places follow the order of arrival over all pages. If the first page held two entries,
        // the first entry of the second page would be number 3 and go to thirdplace.
        ++currentCount;
        if (currentCount == 1) firstplace->text = FormatPlace("First Place", entry);
        if (currentCount == 2) secondplace->text = FormatPlace("Second Place", entry);
        if (currentCount == 3) thirdplace->text = FormatPlace("Third Place", entry);
        // Each entry from the fourth on is appended, through the last page; nothing here stops at
        // ten.
        if (currentCount >= 4) {
            // One place a line: run together, the places ran past the panel's edge.
            if (!topten->text.empty()) topten->text += "\n";
            topten->text += FormatTopTen(currentCount, entry);
        }
    }
    // Only the last page can prove a board empty, since an empty page with a successor may still
    // be followed by entries.
    if (currentCount == 0 && !msg.data.hasNextPage) firstplace->text = kNoScores;
    // The next page comes back to this same callback, so pages are fetched one after another until
    // one has no successor.
    if (msg.data.hasNextPage) {
        if (PlatformServices* services = Services())
            services->GetNextLeaderboardEntries(
                msg.data, Bind(&LeaderboardController::LeaderboardsGetEntriesCallback));
    }
}

void LeaderboardController::LeaderboardsGetEntriesCallbackUser(
    const PlatformMessage<LeaderboardPage>& msg) {
    ShowRank(playerPosition, msg, "LeaderboardController::LeaderboardsGetEntriesCallbackUser: ");
}

void LeaderboardController::LeaderboardsGetEntriesCallbackUserWonScreen(
    const PlatformMessage<LeaderboardPage>& msg) {
    ShowRank(wonRankText, msg,
             "LeaderboardController::LeaderboardsGetEntriesCallbackUserWonScreen: ");
}

void LeaderboardController::ShowRank(TextMesh* panel, const PlatformMessage<LeaderboardPage>& msg,
                                     const std::string& errorPrefix) {
    if (msg.isError) {
        Log(errorPrefix + msg.errorMessage);
        return;
    }
    // With no entries the panel keeps its text: blank on the leaderboard screen after
    // LoadHighScoreTables, "Submitting Score" on the won screen. With several, the last one would
    // win.
    for (const LeaderboardEntry& entry : msg.data.entries) panel->text = FormatRank(entry);
}

// Reads finalScore as it stands, so CalculateFinalScore must have run before.
void LeaderboardController::SubmitHighScore() {
    if (globalController == nullptr) Awake();
    const std::string name = LeaderboardName(globalController->difficulty);
    // A difficulty outside 1 to 3 has no board, so nothing is written for it.
    if (name.empty()) return;
    // The write is the last step of the win: a failure to issue it is logged and reported back,
    // and every text of the win is already shown.
    (void)SubmitHighScoreToPlatform(name, globalController->score->finalScore);
}

std::optional<std::string> LeaderboardController::SubmitHighScoreToPlatform(const std::string& name,
                                                                            int score) {
    Log("Submitting Highscore");
    std::optional<std::string> error;
    if (PlatformServices* services = Services()) {
        // The write can fail by returning an error or by throwing. Both end up in the same
        // variable, so a std::exception does not break off the caller's win sequence.
        try {
            error = services->WriteLeaderboardEntry(name, static_cast<int64_t>(score), {}, false);
        } catch (const std::exception& raised) {
            error = raised.what();
        }
    } else {
        error = "no platform services";
    }
    if (error) {
        Log("LeaderboardController::SubmitHighScoreToPlatform: " + *error);
        return error;
    }
    Log("Submitted");
    return std::nullopt;
}

void LeaderboardController::LoadWonRankText() {
    wonRankText->text = "Submitting Score";
    // The placeholder stays for at least these three seconds, which leaves a score write issued
    // around the same time a chance to reach the board before the rank is read.
    Invoke("GetPlayersPositionWonRank", kWonRankDelaySeconds);
}

void LeaderboardController::GetPlayersPositionWonRank() {
    if (globalController == nullptr) Awake();
    const std::string name = LeaderboardName(globalController->difficulty);
    if (PlatformServices* services = Services())
        services->GetLeaderboardEntries(
            name, kPlayerLimit, LeaderboardFilter::None, LeaderboardStart::CenteredOnViewer,
            Bind(&LeaderboardController::LeaderboardsGetEntriesCallbackUserWonScreen));
}

}  // namespace salvo
