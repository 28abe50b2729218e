// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/ScoresCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/protocol/TextSafety.h"
#include "rules/GameRules.h"
#include "scoring/LeaderboardController.h"

namespace salvo {
namespace {

// Loads one leaderboard through the screen's own controller and prints what its requests brought
// back. RunScoresCommand places a CountingServices between the controller and the real services,
// where Keep copies the entries of each answer and Track counts the requests still open. The
// command then steps the scene until that count is zero or kPatience has passed, a limit on the
// whole load and not on one page. The copied entries go out as a table or as JSON; after a failure
// Causes reduces the captured log to its distinct reasons instead.
constexpr auto kPatience = std::chrono::seconds(30);

// Counts the requests still waiting for their completion, so the command knows when the
// screen's load, with all its further pages, has finished.
class CountingServices : public PlatformServices {
public:
    // Holds the wrapped services by reference, so they have to outlive this object.
    explicit CountingServices(PlatformServices& inner) : inner_(inner) {}

    void InitializeAsync(std::optional<std::string> id) override { inner_.InitializeAsync(id); }
    void GetLoggedInUser(PlatformCallback<PlatformUser> done) override {
        inner_.GetLoggedInUser(Track(std::move(done)));
    }
    void GetLeaderboardEntries(const std::string& board, int limit, LeaderboardFilter filter,
                               LeaderboardStart start,
                               PlatformCallback<LeaderboardPage> done) override {
        // A start other than Top is taken as the request for the user's own entry. Track is the
        // outer wrapper, so a request stops counting only after its entries are stored and the
        // caller's callback has run.
        inner_.GetLeaderboardEntries(board, limit, filter, start,
                                     Track(Keep(start == LeaderboardStart::Top, std::move(done))));
    }
    void GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                   PlatformCallback<LeaderboardPage> done) override {
        // Further pages are appended to the top entries in the order their answers arrive.
        inner_.GetNextLeaderboardEntries(previous, Track(Keep(true, std::move(done))));
    }
    std::optional<std::string> WriteLeaderboardEntry(const std::string& board, int64_t score,
                                                     const std::vector<uint8_t>& extra,
                                                     bool force) override {
        // Writes are neither counted nor marked as errors here; their result goes straight back to
        // the caller.
        return inner_.WriteLeaderboardEntry(board, score, extra, force);
    }

    [[nodiscard]] int Pending() const { return pending_; }
    [[nodiscard]] bool SawError() const { return sawError_; }

    // What the screen loaded: the board from the top, page after page, and the user's entry.
    [[nodiscard]] const std::vector<LeaderboardEntry>& Top() const { return top_; }
    [[nodiscard]] const std::optional<LeaderboardEntry>& Own() const { return own_; }

private:
    template <typename T>
    PlatformCallback<T> Track(PlatformCallback<T> done) {
        // Counted before the inner call is made, so an answer delivered during that call still
        // finds its own count to take off.
        ++pending_;
        // The callback refers to this object and must not run after it is gone.
        return [this, done = std::move(done)](const PlatformMessage<T>& message) {
            // The flag is never cleared: one failed request marks the whole load as failed, even
            // if later ones succeed.
            sawError_ = sawError_ || message.isError;
            // The caller's callback runs before the count drops. If it asks for the next page, the
            // count goes from 1 to 2 and back to 1, so the wait loop does not see zero between two
            // pages.
            done(message);
            --pending_;
        };
    }
    PlatformCallback<LeaderboardPage> Keep(bool fromTop, PlatformCallback<LeaderboardPage> done) {
        return [this, fromTop, done = std::move(done)](const PlatformMessage<LeaderboardPage>& m) {
            if (!m.isError && fromTop)
                top_.insert(top_.end(), m.data.entries.begin(), m.data.entries.end());
            // An empty answer leaves own_ unset, which the printers treat as a user without a
            // rank.
            if (!m.isError && !fromTop && !m.data.entries.empty()) own_ = m.data.entries.front();
            done(m);
        };
    }

    PlatformServices& inner_;
    int pending_ = 0;
    bool sawError_ = false;
    std::vector<LeaderboardEntry> top_;
    std::optional<LeaderboardEntry> own_;
};

std::string StoreName(const Settings& settings) {
    if (settings.serverConfigured) return "the leaderboards of " + settings.serverAddress;
    return "the leaderboard store in " + settings.dataDir;
}

// The leaderboard errors of the log, each cause once: the requests that failed for the same
// reason quote it within their own lines, and only the innermost line is kept. The screen's
// callbacks only pass the services' errors on, so their own prefix goes.
std::vector<std::string> Causes(const std::vector<std::string>& lines) {
    constexpr std::string_view kScreen = "LeaderboardController::";
    std::vector<std::string> errors;
    for (std::string line : lines) {
        // Only lines that hold both "Leaderboard" and "::" count as leaderboard errors; the rest
        // of the captured log is dropped.
        if (line.find("Leaderboard") == std::string::npos || line.find("::") == std::string::npos)
            continue;
        if (line.rfind(kScreen, 0) == 0) {
            // The prefix goes only if another "::" follows it. "LeaderboardController::Load:
            // LeaderboardStore::Read: no file" becomes "LeaderboardStore::Read: no file", while
            // "LeaderboardController::Load: no file" stays whole, as it quotes no inner error.
            const auto end = line.find(": ");
            if (end != std::string::npos && line.find("::", end) != std::string::npos)
                line.erase(0, end + 2);
        }
        errors.push_back(std::move(line));
    }
    std::vector<std::string> causes;
    for (const std::string& line : errors) {
        const bool quotesAnother =
            std::any_of(errors.begin(), errors.end(), [&](const auto& other) {
                // Only a strictly shorter line counts as quoted, otherwise two equal lines would
                // remove each other. Equal lines pass this test and the search in causes then
                // keeps the first.
                return other.size() < line.size() && line.find(other) != std::string::npos;
            });
        if (!quotesAnother && std::find(causes.begin(), causes.end(), line) == causes.end())
            causes.push_back(line);
    }
    return causes;
}

// Names are shown escaped: a stored name may predate the name rules.
std::string Shown(const std::string& name) { return net::EscapeForLog(name); }

// Characters, not bytes, so that names with accents line up.
std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so skipping
        // those counts characters. An e with an acute accent is C3 A9: two bytes, width 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string PadLeft(const std::string& text, std::size_t width) {
    // The comparison comes first because the widths are unsigned and a negative difference would
    // wrap to a huge count. Text that is already too wide is left whole.
    return std::string(width > Width(text) ? width - Width(text) : 0, ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width) {
    return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

void PrintTable(const std::string& title, const std::vector<LeaderboardEntry>& top,
                const std::optional<LeaderboardEntry>& own, std::ostream& out) {
    out << title << "\n";
    // An empty board ends the printout here, without a "Your Rank" part even if own is set.
    if (top.empty()) {
        out << "No scores yet\n";
        return;
    }
    std::vector<const LeaderboardEntry*> rows;
    for (const LeaderboardEntry& entry : top) rows.push_back(&entry);
    // The user's row takes part in the measuring, so it lines up with the table above it.
    if (own) rows.push_back(&*own);
    // The starting widths are the lengths of the headings "Rank", "Player" and "Score". A score of
    // 1200000 widens its column from 5 to 7.
    std::size_t rank = 4, player = 6, score = 5;
    for (const LeaderboardEntry* row : rows) {
        rank = std::max(rank, Width(std::to_string(row->rank)));
        // Measured on the escaped name, since that is the text printed and it can be longer than
        // the stored one.
        player = std::max(player, Width(Shown(row->userId)));
        score = std::max(score, Width(std::to_string(row->score)));
    }
    const auto line = [&](const std::string& r, const std::string& p, const std::string& s) {
        out << PadLeft(r, rank) << "  " << PadRight(p, player) << "  " << PadLeft(s, score) << "\n";
    };
    line("Rank", "Player", "Score");
    for (const LeaderboardEntry& entry : top)
        line(std::to_string(entry.rank), Shown(entry.userId), std::to_string(entry.score));
    // The row is printed even when the user is already among the top entries, and then appears
    // twice.
    if (own) {
        out << "Your Rank\n";
        line(std::to_string(own->rank), Shown(own->userId), std::to_string(own->score));
    }
}

std::string JsonString(const std::string& text) {
    // Valid UTF-8 passes as it is; anything else is shown as the log would show it.
    const std::string source = net::IsValidUtf8(text) ? text : net::EscapeForLog(text);
    std::string quoted = "\"";
    for (const char c : source) {
        // Escaping comes after the choice of source, so a backslash in the log form is escaped too
        // and a JSON reader gets that form back.
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string JsonEntry(const LeaderboardEntry& entry) {
    return "{\"rank\": " + std::to_string(entry.rank) +
           ", \"player\": " + JsonString(entry.userId) +
           ", \"score\": " + std::to_string(entry.score) + "}";
}

void PrintJson(const std::string& board, const std::vector<LeaderboardEntry>& top,
               const std::optional<LeaderboardEntry>& own, std::ostream& out) {
    out << "{\"board\": " << JsonString(board) << ", \"entries\": [";
    // The separator goes before each entry but the first, so an empty board gives a valid empty
    // array.
    for (std::size_t i = 0; i < top.size(); ++i) out << (i ? ", " : "") << JsonEntry(top[i]);
    out << "], \"yourRank\": " << (own ? JsonEntry(*own) : std::string("null")) << "}\n";
}

TextMesh* Panel(Scene& scene, Transform& parent, const std::string& name) {
    return &scene.CreateObject(name, &parent).AddComponent<TextMesh>();
}

}  // namespace

int RunScoresCommand(const std::string& board, const Settings& settings, bool json,
                     std::ostream& out, std::ostream& err) {
    // The name is compared exactly, so "easy" is refused. The check comes before the log is
    // silenced or any services are made.
    if (board != DifficultyName(kEasy) && board != DifficultyName(kRegular) &&
        board != DifficultyName(kHard)) {
        err << "salvo scores: unknown board \"" << board << "\" (choose Easy, Regular or Hard)\n";
        return 2;
    }
    // The screen's own progress lines would clutter the printout; errors are repeated below.
    LogCapture log;
    SetLogToStderr(false);
    // Turns the log output back on at every return below. It is declared before the scene and the
    // services and so destroyed after them, which keeps their teardown quiet too. It sets the
    // output on without recalling an earlier state.
    struct RestoreLog {
        ~RestoreLog() { SetLogToStderr(true); }
    } restoreLog;

    Scene scene;
    // The order of declaration matters: the services are made with the scene and the counter wraps
    // the services, so they are destroyed in the reverse order.
    const std::unique_ptr<PlatformServices> source =
        MakePlatformServices(scene, settings, LoadCredentials());
    CountingServices services(*source);
    scene.seams.services = &services;

    // The screen's own controller fills the panels; it stays inactive so that its start-up load
    // of the Hard board does not run alongside this one.
    SceneObject& screen = scene.CreateObject("LeaderboardScreen");
    screen.SetActive(false);
    LeaderboardController& leaderboard = screen.AddComponent<LeaderboardController>();
    // The panels are set before the load is requested. Only the title's text is read back for the
    // printout; the rows come from CountingServices.
    leaderboard.title = Panel(scene, screen.transform(), "Title");
    leaderboard.firstplace = Panel(scene, screen.transform(), "FirstPlace");
    leaderboard.secondplace = Panel(scene, screen.transform(), "SecondPlace");
    leaderboard.thirdplace = Panel(scene, screen.transform(), "ThirdPlace");
    leaderboard.topten = Panel(scene, screen.transform(), "TopTen");
    leaderboard.playerPosition = Panel(scene, screen.transform(), "PlayerPosition");

    leaderboard.LoadHighScoreTables(board);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The count is a plain int read without a lock, so the completions have to run on this thread.
    // If all answers came during the load call, the loop is skipped.
    while (services.Pending() > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            err << "salvo scores: " << StoreName(settings) << " did not answer in time\n";
            return 2;
        }
        scene.Step(kFrameSeconds);
        // Sleeps only while something is still open, which avoids a busy loop without delaying the
        // printout after the last answer.
        if (services.Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Pages that arrived before or after an error are not printed: the output is either the
    // complete load or nothing.
    if (services.SawError()) {
        for (const std::string& line : Causes(log.Lines())) err << line << "\n";
        err << "salvo scores: " << StoreName(settings) << " could not be read\n";
        return 2;
    }
    if (json)
        PrintJson(board, services.Top(), services.Own(), out);
    else
        PrintTable(leaderboard.title->text, services.Top(), services.Own(), out);
    return 0;
}

}  // namespace salvo
