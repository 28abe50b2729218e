// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "app/Config.h"
#include "salvo/Version.h"

namespace salvo {

namespace {

// Wraps one of the shared setting checks as a CLI11 validator.
CLI::Validator StringCheck(std::optional<std::string> (*check)(const std::string&),
                           const std::string& description) {
    // The shared checks return a message on refusal and nothing on acceptance, while CLI11 expects
    // a string that is empty on success; value_or("") turns the one into the other.
    return CLI::Validator(
        [check](std::string& value) -> std::string { return check(value).value_or(""); },
        description);
}

CLI::Validator IntCheck(std::optional<std::string> (*check)(long long),
                        const std::string& description) {
    // CLI11 runs validators on the raw text, before it converts the value to the option's own
    // type, so the number is parsed here first.
    return CLI::Validator(
        [check](std::string& value) -> std::string {
            try {
                std::size_t used = 0;
                const long long number = std::stoll(value, &used);
                // stoll stops at the first character it cannot use: "12abc" gives 12 with used at
                // 2 of 5 characters, and is refused here instead of passing as 12.
                if (used != value.size()) return "must be a whole number (got \"" + value + "\")";
                return check(number).value_or("");
            } catch (const std::exception&) {
                // Reached both for text with no number in it and for one beyond the range of long
                // long, since stoll throws for either.
                return "must be a whole number (got \"" + value + "\")";
            }
        },
        description);
}

// Any 64-bit unsigned number: the seed takes the generator's whole range.
CLI::Validator UnsignedCheck(const std::string& description) {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // stoull takes a leading minus and wraps the value round, so "-1" would become the
            // largest seed. Letting only digits through rules that out, along with signs and
            // spaces.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
                return "must be a whole number from 0 (got \"" + value + "\")";
            try {
                (void)std::stoull(value);
            } catch (const std::exception&) {
                // Only digits get this far, so the one way left for stoull to throw is overflow,
                // as with 18446744073709551616.
                return "must be at most 18446744073709551615 (got \"" + value + "\")";
            }
            return "";
        },
        description);
}

// Sets no upper bound; a number too large for long long has already been turned away in IntCheck.
std::optional<std::string> AtLeastOne(long long value) {
    if (value < 1) return "must be 1 or more (got " + std::to_string(value) + ")";
    return std::nullopt;
}

std::optional<std::string> Pin(const std::string& value) {
    // The PIN stays text, so leading zeros count: "0042" and "42" are different PINs.
    // AutoplayBot::TypePin later picks keys from it character by character.
    if (value.empty() || value.size() > 4 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return "must be 1 to 4 digits (got \"" + value + "\")";
    return std::nullopt;
}

// Without a line break, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A window from 320x240 (the panels stop being legible below it) to 7680x4320.
std::string WindowSizeProblem(const std::string& value) {
    // Every refusal below gives this same message.
    const std::string expected =
        "must be WIDTHxHEIGHT, 320x240 to 7680x4320 (got \"" + value + "\")";
    const auto x = value.find('x');
    // Finds a missing side ("x720", "1280x") and holds each side to four digits. For "1280x720", x
    // is 4 and three characters follow it.
    if (x == std::string::npos || x == 0 || x + 1 >= value.size() || x > 4 ||
        value.size() - x - 1 > 4)
        return expected;
    // Every character but the first x must be a digit, so a second x or a sign is refused. With
    // the four-digit limit this means the stoi calls below cannot throw.
    for (std::size_t i = 0; i < value.size(); ++i)
        if (i != x && (value[i] < '0' || value[i] > '9')) return expected;
    const int width = std::stoi(value.substr(0, x));
    const int height = std::stoi(value.substr(x + 1));
    // Both bounds are inclusive and each side is tested on its own: 320x240 passes, 320x239 does
    // not.
    if (width < 320 || width > 7680 || height < 240 || height > 4320) return expected;
    return {};
}

// The options that the game and its scores command share; the command lists them in its own help.
void AddSharedOptions(CLI::App& app, CommandLineOptions& o) {
    // ParseCommandLine calls this for the main command and for both subcommands, with the same
    // options object. Each option is bound to its field by reference, so --server writes the same
    // place whether it stands before or after the subcommand's name.
    app.add_option("--config", o.configPath,
                   "Configuration file (default: " + Config::DefaultPath() + ")");
    app.add_option("--data-dir", o.dataDir, "Where local data (leaderboards) is kept")
        ->check(StringCheck(SettingChecks::NonEmptyPath, "DIR"));
    // CLI11 normally refuses a single-value option given twice; with TakeLast the last address
    // wins.
    app.add_option("--server", o.server, "salvo-server address")
        ->check(StringCheck(SettingChecks::ServerAddress, "HOST:PORT"))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--player", o.player, "Player name")
        ->check(StringCheck(SettingChecks::PlayerName, "NAME"));
}

}  // namespace

// Registers the options, parses, then makes the one check that CLI11's needs and excludes cannot
// express. An empty exitCode in the result tells the caller to carry on with the options.
CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
    CommandLineResult result;
    // A reference, not a copy: CLI11 writes the parsed values straight into the result that is
    // returned.
    CommandLineOptions& o = result.options;
    CLI::App app{"Salvo: a naval battle under the sea.", "salvo"};
    // CLI11 copies these defaults into an option when it is added, so this line has to come before
    // the first one.
    app.option_defaults()->always_capture_default(false);

    AddSharedOptions(app, o);
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window, sound or GPU");
    app.add_flag("--xr", o.xr, "Run on an OpenXR headset, mirrored in a window")
        ->excludes(headless);
    app.add_option("--frames", o.frames, "Stop after N frames")
        ->check(IntCheck(AtLeastOne, "N >= 1"));
    // Not IntCheck: that parses a signed number and would refuse seeds above 9223372036854775807.
    app.add_option("--seed", o.seed, "Seed of the shared random generator")
        ->check(UnsignedCheck("N >= 0"));
    app.add_flag("--realtime", o.realtime, "Pace headless frames to the wall clock");
    // The pointer is kept so that later options can name this flag in needs and excludes.
    auto* autoplay =
        app.add_flag("--autoplay", o.autoplay, "Play against the computer through the pointer");
    app.add_option("--games", o.games, "Games the autoplay bot plays")
        ->check(IntCheck(AtLeastOne, "N >= 1"))
        ->needs(autoplay);
    // The delimiter splits the list before the check runs, so each level is tested alone: "1,4" is
    // refused because of the 4.
    auto* difficulty =
        app.add_option("--difficulty", o.difficulties,
                       "Difficulty: 1 Easy, 2 Regular, 3 Hard; a self-play run takes a list, "
                       "such as 1,2,3")
            ->delimiter(',')
            ->type_name("LEVEL")
            ->check(IntCheck(SettingChecks::Difficulty, "1, 2 or 3"));
    // --xr is excluded by name because its pointer was not kept. The lookup happens at once, so
    // --xr must already be registered.
    auto* selfplay = app.add_option("--selfplay", o.selfplay, "Run N recorded self-play games")
                         ->check(IntCheck(SettingChecks::SelfPlayTarget, "N >= 1"))
                         ->excludes(autoplay)
                         ->excludes("--xr");
    app.add_option("--jobs", o.jobs,
                   "Self-play scenes run at once, one per thread (default: the CPUs it may use)")
        ->check(IntCheck(AtLeastOne, "N >= 1"))
        ->needs(selfplay);
    app.add_option("--selfplay-plot", o.selfPlayPlot,
                   "Draw the moves per game of the self-play run to this .svg or .png file")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // The comparison is case-sensitive, so "moves.PNG" is refused. A file named just
                // ".svg" is too, since a leading dot does not start an extension.
                const std::string extension = std::filesystem::path(value).extension().string();
                return extension == ".svg" || extension == ".png" ? "" : "must end in .svg or .png";
            },
            "FILE"))
        ->needs(selfplay);
    auto* pin = app.add_option("--pin", o.pin, "Online autoplay: create or join the private game")
                    ->check(StringCheck(Pin, "PIN"))
                    ->needs(autoplay);
    app.add_flag("--open", o.open, "Online autoplay: join the first open game, or create one")
        ->needs(autoplay)
        ->excludes(pin);
    // A room may go by a name as well as a PIN, so the name rule applies here and not the
    // digits-only Pin check.
    app.add_option("--spectate", o.spectate,
                   "Watch the match in the room of this PIN (or open room's name) on the server")
        ->check(StringCheck(SettingChecks::PlayerName, "ROOM"))
        ->excludes(autoplay);
    app.add_option("--time-scale", o.timeScale,
                   "Game seconds per second of a --realtime or --xr run, 1 to 8 (default 1); both "
                   "players of an online match must give the same")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                try {
                    std::size_t used = 0;
                    // stod also reads "nan" and "inf"; the range test in SettingChecks::TimeScale
                    // refuses both.
                    const double number = std::stod(value, &used);
                    if (used != value.size()) return "must be a number (got \"" + value + "\")";
                    return SettingChecks::TimeScale(number).value_or("");
                } catch (const std::exception&) {
                    return "must be a number (got \"" + value + "\")";
                }
            },
            "X"));
    app.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
    app.add_option_function<std::string>(
           "--window",
           [&o](const std::string& value) {
               // The check attached below runs before this callback, so an x is present and both
               // halves are short runs of digits: "1280x720" splits at 4 into 1280 and 720.
               const auto x = value.find('x');
               o.windowSize = {std::stoi(value.substr(0, x)), std::stoi(value.substr(x + 1))};
           },
           "Window size in pixels (default 1280x720)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string { return WindowSizeProblem(value); }, "WxH"));
    auto* fullscreen = app.add_flag("--fullscreen", o.fullscreen, "Fill the whole display");
    app.get_option("--window")->excludes(fullscreen);
    app.add_flag("--show-fps", o.showFrameRate, "Show the frame rate (F3 toggles it in a run)");
    app.add_option("--log-file", o.logFile, "Also write the log to this file");
    app.add_flag("-v,--verbose", o.verbose, "Show the log's diagnostic lines on stderr too");
    app.set_version_flag("--version", std::string("salvo ") + kVersion);
    // No subcommand is required; without one the options describe a normal run.
    auto* scores = app.add_subcommand(
        "scores", "Print a leaderboard: the server's when one is configured, else the local one");
    scores->add_option("board", o.scoresBoard, "Easy, Regular or Hard (default Hard)");
    scores->add_flag("--json", o.scoresJson, "Print the board as JSON");
    AddSharedOptions(*scores, o);
    auto* replay = app.add_subcommand(
        "replay", "Play a kept game again: in the window, or with --headless print how it ended");
    // Required only once replay is named. The options hold no separate replay flag, so a filled
    // replayFile is what marks such a run.
    replay->add_option("file", o.replayFile, "The replay file (the data dir's replays/ folder)")
        ->required();
    // Bound to the same field as the main --headless, so ApplyCommandLine treats the two alike.
    replay->add_flag("--headless", o.headless, "Play it without a window and print the result");
    replay->add_option("--speed", o.replaySpeed, "1, 2 or 4 times the game's speed")
        ->check(CLI::IsMember({1, 2, 4}));
    replay->add_option("--screenshot", o.screenshot, "Save the window's last frame as PNG");
    replay->add_option("--frames", o.frames, "Stop after this many frames")
        ->check(CLI::PositiveNumber);
    replay->add_flag("-v,--verbose", o.verbose, "Show the log's diagnostic lines on stderr too");
    AddSharedOptions(*replay, o);

    try {
        // CLI11 reports help and version requests by throwing too. Those types derive from
        // ParseError, so their handlers must stay ahead of the general one, or --help would end
        // with exit code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.exitCode = 0;
        result.output = app.help();
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.exitCode = 0;
        result.output = app.help("", CLI::AppFormatMode::All);
        return result;
    } catch (const CLI::CallForVersion&) {
        result.exitCode = 0;
        result.output = app.version();
        return result;
    } catch (const CLI::ParseError& error) {
        result.exitCode = 2;
        result.output = "salvo: " + FirstLine(error.what());
        return result;
    }
    o.scores = scores->parsed();
    // For "2,3" the single level becomes 2, which ApplyCommandLine then lays over the settings.
    if (!o.difficulties.empty()) o.difficulty = o.difficulties.front();
    // A plain needs(selfplay) on the option would also forbid a single level without --selfplay,
    // so the length of the list is tested here after the parse.
    if (o.difficulties.size() > 1 && !o.selfplay) {
        result.exitCode = 2;
        result.output = "salvo: " + difficulty->get_name() +
                        ": several levels are for a --selfplay run; give one";
    }
    return result;
}

// Must run after the configuration file is read, or the file would override the flags. An option
// that was not given leaves its setting alone. Headless can only be switched on here: no flag
// undoes a file that sets it.
void ApplyCommandLine(const CommandLineOptions& options, Settings& settings) {
    // A self-play run has nothing to show; it is always headless.
    if (options.headless || options.selfplay) settings.headless = true;
    if (options.seed) settings.seed = options.seed;
    if (options.dataDir) settings.dataDir = *options.dataDir;
    // The address has a default, so its presence alone cannot show that a server was asked for;
    // serverConfigured records that, as ReadServer does for the file.
    if (options.server) {
        settings.serverAddress = *options.server;
        settings.serverConfigured = true;
    }
    if (options.timeScale) settings.timeScale = *options.timeScale;
    if (options.player) settings.playerName = *options.player;
    if (options.selfplay) settings.selfPlayTarget = *options.selfplay;
    if (options.difficulty) settings.selfPlayDifficulty = *options.difficulty;
}

}  // namespace salvo
