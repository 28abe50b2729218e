// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/services/store/Replay.h"
#include "platform/services/store/ReplayShelf.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

// Checks that a replay survives encoding to text and decoding, that unusable text is refused with
// a cause, and that a shelf keeps its folder within limits. The tests build on one sample game.
// Its encoded form is damaged directly to trip the checksum, or altered through Resealed, which
// writes a matching check line so that the decoder gets as far as its later checks. The shelf
// tests keep copies of the sample in a temporary folder, then look at the listing or at the folder
// itself.
Replay Sample() {
    Replay replay;
    replay.gameVersion = "1.4";
    replay.startedAt = 1798937975;
    replay.seed = 5;
    replay.difficulty = 2;
    // The line break is deliberate: the format is made of lines, and the encoder has to replace
    // it, giving `Ann?Evil`.
    replay.playerName = "Ann\nEvil";
    replay.opponentName = "Computer";
    replay.playerFleet = "B10501,B20601,";
    replay.opponentFleet = "T10207,T20307,";
    replay.playerFirst = false;
    // The second shot is encoded with the text `10 1 hit`, which the damage cases search for;
    // changing it here breaks them. Two of the three shots are the player's, which is the move
    // count expected later.
    replay.shots = {
        {1.0, false, 5, 5, false}, {5.236, true, 10, 1, true}, {12.5, true, 3, 4, false}};
    replay.result = "won";
    replay.score = 3950;
    replay.finalScore = 7900;
    return replay;
}

// The same check line over a changed text: a file written by hand or by another game, not
// damaged on the way.
std::string Resealed(std::string text, const std::string& from, const std::string& to) {
    // Searching from the end finds the check line itself even if the same word occurs earlier. The
    // line break before it stays, as it is part of the hashed text.
    text = text.substr(0, text.rfind("check "));
    // Only the first match is replaced. If `from` does not occur, `replace` throws
    // `std::out_of_range`, so a case cannot silently test unchanged text.
    text.replace(text.find(from), from.size(), to);
    // The check is the FNV-1a of everything before its line.
    uint32_t hash = 2166136261u;
    // The cast keeps a byte above 127 from being sign-extended into the upper bits of the hash.
    // The multiplication wraps at 32 bits, as FNV-1a requires.
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char check[16];
    std::snprintf(check, sizeof check, "%08x", hash);
    return text + "check " + check + "\n";
}

TEST(ReplayTest, ReadsBackWhatItWrote) {
    const ReplayRead read = DecodeReplay(EncodeReplay(Sample()), "1.4");
    ASSERT_TRUE(read.replay) << read.error;
    const Replay& replay = *read.replay;
    EXPECT_EQ(replay.playerName, "Ann?Evil") << "a name stays on its line";
    EXPECT_EQ(replay.difficulty, 2);
    EXPECT_EQ(replay.playerFleet, "B10501,B20601,");
    EXPECT_EQ(replay.opponentFleet, "T10207,T20307,");
    EXPECT_FALSE(replay.playerFirst);
    ASSERT_EQ(replay.shots.size(), 3u);
    EXPECT_DOUBLE_EQ(replay.shots[1].time, 5.236);
    EXPECT_TRUE(replay.shots[1].byPlayer);
    EXPECT_EQ(replay.shots[1].col, 10);
    EXPECT_TRUE(replay.shots[1].hit);
    EXPECT_EQ(replay.Moves(), 2);
    EXPECT_EQ(replay.result, "won");
    EXPECT_EQ(replay.finalScore, 7900);
}

TEST(ReplayTest, RefusesDamagedAndForeignFilesWithTheirCause) {
    const std::string good = EncodeReplay(Sample());
    std::string flipped = good;
    // Turns column 10 into 90 but leaves the old check line, so the mismatch must be reported
    // before the impossible column is.
    flipped[flipped.find("10 1 hit")] = '9';
    // `cause` is the start of the expected message. Column 10 is accepted in the sample while 11
    // is refused, which pins the edge of the grid.
    const struct {
        const char* what;
        std::string text;
        const char* cause;
    } cases[] = {
        {"empty", "", "not a Salvo replay"},
        {"another kind of file", "PNG\n", "not a Salvo replay"},
        {"one square changed", flipped, "damaged: its contents do not match its check line"},
        {"cut short", good.substr(0, good.size() / 2), "damaged: it ends without its check line"},
        {"a later format", Resealed(good, "salvo-replay 1", "salvo-replay 2"),
         "written in replay format 2; this game reads format 1"},
        {"another game version", Resealed(good, "game-version 1.4", "game-version 1.3"),
         "recorded by Salvo 1.3; this is Salvo 1.4"},
        {"a shot off the grid", Resealed(good, "10 1 hit", "11 1 hit"), "damaged: line "},
        {"an unknown line", Resealed(good, "kind computer", "colour red"), "damaged: line 3"},
        {"no version", Resealed(good, "game-version 1.4\n", ""), "damaged: it names no game"},
    };
    for (const auto& c : cases) {
        const ReplayRead read = DecodeReplay(c.text, "1.4");
        EXPECT_FALSE(read.replay) << c.what;
        EXPECT_TRUE(read.error.starts_with(c.cause)) << c.what << ": " << read.error;
        // The cause has to fit on one line, although most of these texts contain line breaks
        // themselves.
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(ReplayTest, ShelfKeepsTheNewestWithinItsCountAndBytes) {
    TempDir dir;
    // The folder does not exist yet; the shelf has to create it.
    ReplayShelf shelf(dir.Path() / "replays", {.mostFiles = 3});
    // Each game starts one later than the last and carries its index as its score. With room for
    // three, scores 4, 3 and 2 remain.
    for (int game = 0; game < 5; ++game) {
        Replay replay = Sample();
        replay.gameVersion = "1.4";
        replay.startedAt += game;
        replay.score = game;
        const ReplayShelf::Kept kept = shelf.Keep(replay);
        ASSERT_TRUE(kept.error.empty()) << kept.error;
        // Trimming must not remove the replay that was just kept, even once the shelf is full.
        ASSERT_TRUE(std::filesystem::exists(kept.file));
    }
    std::vector<ReplayShelf::Entry> entries = shelf.List("1.4");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].replay->score, 4) << "newest first";
    EXPECT_EQ(entries[2].replay->score, 2) << "the two oldest are gone";

    // A damaged file is listed with its cause; a foreign one is neither read as a replay.
    std::ofstream(entries[1].file, std::ios::trunc) << "salvo-replay 1\nshot\n";
    std::ofstream(dir.Path() / "replays" / "notes.txt") << "not a replay";
    entries = shelf.List("1.4");
    ASSERT_EQ(entries.size(), 3u);
    // The damaged file still holds the middle place, so its position in the list cannot depend on
    // its contents being decodable.
    EXPECT_FALSE(entries[1].replay);
    EXPECT_FALSE(entries[1].error.empty());

    // The server's shelf is bounded by bytes: each game here is a few hundred.
    ReplayShelf bytes(dir.Path() / "server", {.mostFiles = 1000, .mostBytes = 1000});
    // The ten games are identical, start time included, and each Keep must still succeed. The
    // count limit of 1000 is out of reach, so only the byte limit can act.
    for (int game = 0; game < 10; ++game) ASSERT_TRUE(bytes.Keep(Sample()).error.empty());
    uint64_t total = 0;
    int files = 0;
    // Sizes are taken from the folder and not from List, so leftover files of another kind would
    // count too.
    for (const auto& item : std::filesystem::directory_iterator(dir.Path() / "server")) {
        total += item.file_size();
        ++files;
    }
    EXPECT_LE(total, 1000u);
    // An empty folder would also meet the byte limit, so at least one replay has to remain.
    EXPECT_GE(files, 1);
}

TEST(ReplayTest, ShelfReportsAFolderItCannotWrite) {
    TempDir dir;
    // A regular file at this path stops the folder from being created even when the tests run as
    // root, whom permission bits would not stop.
    std::ofstream(dir.Path() / "taken") << "a file where the folder would be";
    ReplayShelf shelf(dir.Path() / "taken", {});
    const ReplayShelf::Kept kept = shelf.Keep(Sample());
    EXPECT_FALSE(kept.error.empty());
    EXPECT_TRUE(kept.file.empty());
}

}  // namespace
}  // namespace salvo::store
