// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/SalvoProcess.h"

namespace salvo {
namespace {

using testing::RunSalvoBinary;

// Runs the salvo binary as a separate process and judges it by its exit code and output. Tables of
// bad flags and bad config files go through ExpectOneLineNaming, which holds the common rule for
// refused input: exit code 2, nothing on standard output and a single error line naming the
// culprit. ConfigFileTest supplies the config files from a scratch folder. The remaining tests
// cover a missing display, valid edge values, flags combined with a file, the help text and the
// frame limit.
struct BadInput {
    std::vector<std::string> args;
    // Text the one error line must contain: the flag or the key at fault.
    std::string names;
};

void ExpectOneLineNaming(const testing::SalvoRun& run, const std::string& names) {
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    const auto lines = run.ErrLines();
    // Guards the use of lines[0] below. A failed assertion returns only from this helper, so the
    // caller's loop goes on with its next case.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind("salvo: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(names), std::string::npos) << lines[0];
}

// Some flags here are refused for their company and not their value: --games without --autoplay,
// --selfplay with --autoplay, --window with --fullscreen. Others sit just past a limit:
// 18446744073709551616 is 2^64, one more than 64 bits can hold, and a name of 33 characters is one
// too long.
TEST(CommandLineTest, BadFlagsPrintOneLineNamingThemAndExitTwo) {
    const BadInput cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--frames", "abc"}, "--frames"},
        {{"--headless", "--frames", "0"}, "--frames"},
        {{"--headless", "--frames"}, "--frames"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12x"}, "--seed"},
        {{"--difficulty", "4"}, "--difficulty"},
        {{"--difficulty", "0"}, "--difficulty"},
        {{"--games", "2"}, "--games"},
        {{"--autoplay", "--games", "0"}, "--games"},
        {{"--selfplay", "0"}, "--selfplay"},
        {{"--autoplay", "--selfplay", "3"}, "--selfplay"},
        {{"--server", "nohost"}, "--server"},
        {{"--server", "host:99999"}, "--server"},
        {{"--server", "host:"}, "--server"},
        {{"--server", "[::1]:7777"}, "not an IPv6 address"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--pin", "12345"}, "--pin"},
        {{"--pin", "12a"}, "--pin"},
        {{"--player", ""}, "--player"},
        // Refused, and echoed with the invisible character made visible.
        {{"--player", "an\u200bn"}, "format character in a name): \"an\\u{200B}n\""},
        {{"--player", std::string(33, 'x')}, "longer than 32 characters"},
        {{"--config", "/nonexistent/salvo.toml"}, "/nonexistent/salvo.toml"},
        // A folder read as an empty file, a device without end, a log nobody may write.
        {{"--headless", "--frames", "1", "--config", "/tmp"}, "/tmp: not a regular file"},
        {{"--headless", "--frames", "1", "--config", "/dev/zero"}, "/dev/zero: not a regular"},
        {{"--headless", "--frames", "1", "--log-file", "/tmp"}, "cannot write the log file"},
        {{"--headless", "--frames", "1", "--log-file", "/nonexistent/dir/salvo.log"},
         "/nonexistent/dir does not exist"},
        {{"--window", "1280"}, "must be WIDTHxHEIGHT"},
        {{"--window", "100x100"}, "320x240 to 7680x4320"},
        {{"--window", "1280x720x2"}, "--window"},
        {{"--window", "99999x720"}, "--window"},
        {{"--window", "-1280x720"}, "--window"},
        {{"--window", "1024x768", "--fullscreen"}, "--fullscreen"},
    };
    for (const BadInput& bad : cases) {
        // Names the failing case by its first two arguments at most, since a case may have only
        // one.
        SCOPED_TRACE(bad.args[0] + (bad.args.size() > 1 ? " " + bad.args[1] : ""));
        ExpectOneLineNaming(RunSalvoBinary(bad.args), bad.names);
    }
}

// SDL falls back to an offscreen driver when there is no display; the game says so instead of
// running where nobody sees it.
TEST(CommandLineTest, WithoutAnyDisplayTheWindowedGameSaysSoAndExitsTwo) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("salvo-nodisplay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // SDL's other drivers leave allocations behind while they probe; they are not ours.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 "
        "XDG_CONFIG_HOME=" +
        (dir / "config").string() + " XDG_DATA_HOME=" + (dir / "data").string() + " timeout 60 " +
        testing::ShellQuote(testing::SalvoBinary()) + " --frames 5 >/dev/null 2>" +
        (dir / "err").string();
    const int status = std::system(command.c_str());
    // The timeout command exits with 124 when its 60 seconds run out, so a game that opened
    // somewhere and kept running cannot pass as a refusal.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Has to be read before the folder is removed on the next line.
    const std::string err = testing::ReadFile(dir / "err");
    std::filesystem::remove_all(dir);
    EXPECT_NE(err.find("salvo: no display: run with --headless"), std::string::npos) << err;
}

// Gives each test a scratch folder. Tests in one process share its path, because it depends only
// on the process id, so TearDown must remove everything before the next SetUp.
class ConfigFileTest : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("salvo-config-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& text) {
        // The counter gives each file of a test its own name, salvo-1.toml, salvo-2.toml and so
        // on, so a path in an error line points to exactly one case.
        const auto path = dir / ("salvo-" + std::to_string(++files_) + ".toml");
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the binary is started.
        std::ofstream(path) << text;
        return path.string();
    }

private:
    int files_ = 0;
};

// Keys inside a table are expected with their dotted name, such as selfplay.target. Where the text
// cannot be parsed there may be no key to name, so those rows look for the line number, ":1:",
// instead.
TEST_F(ConfigFileTest, BadValuesPrintOneLineNamingTheKeyAndExitTwo) {
    const std::pair<std::string, std::string> cases[] = {
        {"colour = 1\n", "unknown key 'colour'"},
        {"[selfplay]\nspeed = 2\n", "unknown key 'selfplay.speed'"},
        {"seed = \"seven\"\n", "'seed' must be an integer"},
        {"seed = -3\n", "'seed'"},
        {"headless = 1\n", "'headless' must be true or false"},
        {"server = 7777\n", "'server' must be a string"},
        {"server = \"localhost\"\n", "'server'"},
        {"player = \"\"\n", "'player'"},
        {"probe_url = \"http://example.com/\"\n", "'probe_url'"},
        {"ca_file = \"/nonexistent/ca.pem\"\n", "'ca_file'"},
        {"[selfplay]\ndifficulty = 5\n", "'selfplay.difficulty'"},
        {"[selfplay]\ntarget = 0\n", "'selfplay.target'"},
        {"[selfplay]\ntarget = \"many\"\n", "'selfplay.target' must be an integer"},
        {"server = \n", ":1:"},
        {"[selfplay\n", ":1:"},
        // The parser quotes what it could not read; a raw control character there would break
        // the one line in two.
        {"player = \"a\x0d\x1b[2Jb\"\n", ":1:"},
        {"server = \"[::1]:7777\"\n", "'server'"},
    };
    for (const auto& [text, names] : cases) {
        SCOPED_TRACE(text);
        const std::string path = Write(text);
        // Headless with one frame, so that a file wrongly accepted ends in a short run and a
        // failed check, not in a lasting game.
        const auto run = RunSalvoBinary({"--headless", "--frames", "1", "--config", path});
        ExpectOneLineNaming(run, names);
        // The error must name the file as well as the key.
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
    }
}

// The seed's whole range, and a scheme in capitals, are as good as any.
TEST_F(ConfigFileTest, EdgeValuesThatAreValidAreTaken) {
    // Pairs with the refused values above: the seed passed below is 2^64 - 1, the largest that
    // fits, and only the capitals set this scheme apart from an ordinary https address.
    const std::string path = Write("probe_url = \"HTTPS://www.example.com/\"\n");
    const auto run = RunSalvoBinary(
        {"--headless", "--frames", "1", "--seed", "18446744073709551615", "--config", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(ConfigFileTest, GoodFileRunsAndFlagsStillApply) {
    const std::string path = Write(
        "server = \"127.0.0.1:7777\"\nplayer = \"ada\"\nseed = 4\nheadless = true\n"
        "[selfplay]\ntarget = 2\ndifficulty = 2\n");
    // headless comes from the file; the self-play target from the flag.
    const auto run = RunSalvoBinary({"--config", path, "--selfplay", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The file asks for 2 games, so a count of 1 shows that the flag overrides it.
    EXPECT_NE(run.out.find("Number of games: 1"), std::string::npos) << run.out;
}

TEST(CommandLineTest, HelpListsTheFlagsAndExitsZero) {
    const auto run = RunSalvoBinary({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Looks only for each name somewhere in the help text. A new flag is not covered until it is
    // added to this list.
    for (const char* flag :
         {"--headless", "--frames", "--seed", "--realtime", "--config", "--autoplay", "--games",
          "--difficulty", "--selfplay", "--data-dir", "--server", "--pin", "--open", "--screenshot",
          "--player", "--log-file", "scores"})
        EXPECT_NE(run.out.find(flag), std::string::npos) << flag;
}

TEST(CommandLineTest, HeadlessRunStopsAfterTheFrameLimit) {
    const auto run = RunSalvoBinary({"--headless", "--frames", "30", "--seed", "5"});
    // Checks that the run ends normally; the number of frames it took is not measured.
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
}  // namespace salvo
