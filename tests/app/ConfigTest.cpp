// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Config.h"

namespace salvo {
namespace {

// Pins how settings are layered: DefaultSettings() fills a Settings, Config::Parse or Config::Load
// writes file values over it, and ApplyCommandLine writes flags over those. Parse and Load answer
// with an optional error text, so ASSERT_FALSE on their result reads as "no error".
// ParseCommandLine reports trouble through exitCode instead, and the Settings change only once its
// options are applied. The tests need no real file: text goes straight to Parse, and the name
// passed beside it shows up at the front of the error message.
TEST(ConfigTest, FileValuesReplaceDefaultsAndFlagsReplaceFileValues) {
    Settings settings = DefaultSettings();
    // Top-level keys have to stand before [selfplay], as TOML has no way back to the root table
    // once a table header is read.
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

    // The count passed below must match this array: six flags with a value each, plus the program
    // name, make 13.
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
    // The command line said nothing about headless, so the file's true must survive the flags
    // being applied.
    EXPECT_TRUE(settings.headless);
}

TEST(ConfigTest, BadFileChangesNothing) {
    Settings settings = DefaultSettings();
    // The expected values are the defaults, whatever they are, so they are copied before the parse
    // instead of being spelled out.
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
    // The flag decides what an absent file means: with false Load reports nothing, with true the
    // same path gives an error.
    EXPECT_FALSE(Config::Load("/nonexistent/salvo.toml", false, settings));
    EXPECT_TRUE(Config::Load("/nonexistent/salvo.toml", true, settings));
}

TEST(ConfigTest, DefaultsPointAtALocalServer) {
    const Settings settings = DefaultSettings();
    EXPECT_EQ(settings.serverAddress, "127.0.0.1:7777");
    EXPECT_EQ(settings.selfPlayTarget, 100);
    EXPECT_EQ(settings.selfPlayDifficulty, 3);
    EXPECT_FALSE(settings.seed);
    EXPECT_FALSE(settings.headless);
}

TEST(ConfigTest, OnlyAnExplicitServerMakesTheLeaderboardsOnline) {
    Settings settings = DefaultSettings();
    EXPECT_FALSE(settings.serverConfigured);
    ASSERT_FALSE(Config::Parse("player = \"ada\"\n", "salvo.toml", settings));
    EXPECT_FALSE(settings.serverConfigured);
    // This address equals the default, yet the setting turns true: what counts is that the key was
    // written, not that its value differs.
    ASSERT_FALSE(Config::Parse("server = \"127.0.0.1:7777\"\n", "salvo.toml", settings));
    EXPECT_TRUE(settings.serverConfigured);

    Settings flagged = DefaultSettings();
    // A flag may follow the positional words: scores takes Easy as its board, and --server after
    // it is still read.
    const char* argv[] = {"salvo", "scores", "Easy", "--server", "h:2"};
    const CommandLineResult parsed = ParseCommandLine(5, argv);
    ASSERT_FALSE(parsed.exitCode) << parsed.output;
    ApplyCommandLine(parsed.options, flagged);
    EXPECT_TRUE(flagged.serverConfigured);
    EXPECT_EQ(flagged.serverAddress, "h:2");
    EXPECT_EQ(parsed.options.scoresBoard, "Easy");
}

TEST(ConfigTest, NetworkTimeoutAndTimeScaleOutOfRangeAreRefused) {
    // 0 is accepted while 50 is refused, so zero is a value of its own outside the range. The
    // lower limit lies above 50 and at most at 1500, the upper one at 1500 or more and below
    // 1000000.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"network_timeout_ms = 0\n", true},
                 {"network_timeout_ms = 1500\n", true},
                 {"network_timeout_ms = 50\n", false},
                 {"network_timeout_ms = 1000000\n", false},
                 {"network_timeout_ms = \"1s\"\n", false}};
    for (const auto& c : cases) {
        Settings settings = DefaultSettings();
        // Parse returns the error, so its presence is negated to compare with accepted. The text
        // is streamed because every case fails on the same line.
        EXPECT_EQ(!Config::Parse(c.text, "salvo.toml", settings).has_value(), c.accepted) << c.text;
    }
    // 0.5 and 9 are numbers refused for their size, x for being no number at all.
    for (const char* scale : {"0.5", "9", "x"}) {
        const char* argv[] = {"salvo", "--time-scale", scale};
        EXPECT_EQ(ParseCommandLine(3, argv).exitCode, 2) << scale;
    }
    const char* argv[] = {"salvo", "--pin", "12"};
    EXPECT_EQ(ParseCommandLine(3, argv).exitCode, 2) << "--pin needs --autoplay";
}

TEST(ConfigTest, SoundVolumesAndCaptions) {
    Settings settings = DefaultSettings();
    EXPECT_TRUE(settings.captions);
    ASSERT_FALSE(
        Config::Parse("captions = false\n[sound]\nspeech_volume = 0\n"
                      "effects_volume = 0.25\nmusic_volume = 1\n",
                      "salvo.toml", settings));
    EXPECT_FALSE(settings.captions);
    // Both ends of the range are legal: 0 and 1 pass here, while -1 and 1.5 are refused below.
    // Exact comparison works because 0, 0.25 and 1 have exact float forms.
    EXPECT_EQ(settings.audioMix.For(AudioCategory::Speech), 0.0f) << "0 mutes";
    EXPECT_EQ(settings.audioMix.For(AudioCategory::Effects), 0.25f);
    EXPECT_EQ(settings.audioMix.For(AudioCategory::Music), 1.0f);

    // A number out of range puts a colon after the key, a value of the wrong type does not. Only
    // part of the message is searched for, so the file name in front is left open.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"[sound]\nspeech_volume = 1.5\n", "'sound.speech_volume': must be from 0 to 1"},
        {"[sound]\nmusic_volume = -1\n", "'sound.music_volume': must be from 0 to 1"},
        {"[sound]\neffects_volume = \"loud\"\n",
         "'sound.effects_volume' must be a number from 0 to 1"},
        {"[sound]\nvoice_volume = 1\n", "unknown key 'sound.voice_volume'"},
        {"captions = 1\n", "'captions' must be true or false"},
    };
    for (const auto& c : refused) {
        Settings kept = DefaultSettings();
        const auto error = Config::Parse(c.text, "salvo.toml", kept);
        // This has to end the test and not just note a failure, since the next line dereferences
        // the error.
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
}

}  // namespace
}  // namespace salvo
