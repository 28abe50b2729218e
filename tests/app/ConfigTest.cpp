#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Config.h"

namespace salvo {
namespace {

TEST(ConfigTest, FileValuesReplaceDefaultsAndFlagsReplaceFileValues) {
    Settings settings = DefaultSettings();
    ASSERT_FALSE(
        Config::Parse("server = \"10.0.0.2:9000\"\nplayer = \"ada\"\ndata_dir = \"/tmp/d\"\n"
                      "probe_url = \"https://probe.test/\"\nseed = 9\nheadless = true\n"
                      "[selfplay]\ntarget = 7\ndifficulty = 1\n",
                      "salvo.toml", settings));
    EXPECT_EQ(settings.serverAddress, "10.0.0.2:9000");
    EXPECT_EQ(settings.playerName, "ada");
    EXPECT_EQ(settings.dataDir, "/tmp/d");
    EXPECT_EQ(settings.probeUrl, "https://probe.test/");
    EXPECT_EQ(settings.seed, 9u);
    EXPECT_TRUE(settings.headless);
    EXPECT_EQ(settings.selfPlayTarget, 7);
    EXPECT_EQ(settings.selfPlayDifficulty, 1);

    const char* argv[] = {"salvo",  "--server",   "h:1",        "--player", "bo",
                          "--seed", "3",          "--selfplay", "4",        "--difficulty",
                          "2",      "--data-dir", "/tmp/e"};
    const CommandLineResult parsed = ParseCommandLine(13, argv);
    ASSERT_FALSE(parsed.exitCode) << parsed.output;
    ApplyCommandLine(parsed.options, settings);
    EXPECT_EQ(settings.serverAddress, "h:1");
    EXPECT_EQ(settings.playerName, "bo");
    EXPECT_EQ(settings.seed, 3u);
    EXPECT_EQ(settings.selfPlayTarget, 4);
    EXPECT_EQ(settings.selfPlayDifficulty, 2);
    EXPECT_EQ(settings.dataDir, "/tmp/e");
    EXPECT_TRUE(settings.headless);
}

TEST(ConfigTest, BadFileChangesNothing) {
    Settings settings = DefaultSettings();
    const Settings before = settings;
    // The good key comes first; the bad one after it must not leave it half-applied.
    const auto error = Config::Parse("player = \"ada\"\nseed = \"x\"\n", "f.toml", settings);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "f.toml: 'seed' must be an integer");
    EXPECT_EQ(settings.playerName, before.playerName);
    EXPECT_EQ(settings.seed, before.seed);
}

TEST(ConfigTest, MissingDefaultFileIsNoError) {
    Settings settings = DefaultSettings();
    EXPECT_FALSE(Config::Load("/nonexistent/salvo.toml", false, settings));
    EXPECT_TRUE(Config::Load("/nonexistent/salvo.toml", true, settings));
}

TEST(ConfigTest, DefaultsPointAtALocalServer) {
    const Settings settings = DefaultSettings();
    EXPECT_EQ(settings.serverAddress.rfind("localhost:", 0), 0u);
    EXPECT_EQ(settings.selfPlayTarget, 100);
    EXPECT_EQ(settings.selfPlayDifficulty, 3);
    EXPECT_FALSE(settings.seed);
    EXPECT_FALSE(settings.headless);
}

}  // namespace
}  // namespace salvo
