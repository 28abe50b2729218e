// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/identity/Crypto.h"
#include "platform/services/store/SecretFile.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Exercises a secret kept in a private file: how it is created, loaded again, turned into a
// signing key, and refused when the file is unsuitable. The tests prepare a path in a temporary
// folder, setting its contents, mode or file type, then load it and inspect the result object for
// validity, value and error. A refusal must explain itself without revealing the secret and must
// not replace it. ModeOf supplies the permission bits for the creation test.
unsigned ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so comparing with
    // 0600 also rules those out.
    return info.st_mode & 07777;
}

class SecretFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from `dir`, which must therefore be declared first. The two folders above the
    // file do not exist yet: LoadOrCreate has to make them, and tests that place something there
    // themselves create them first.
    std::filesystem::path file = dir.Path() / "config" / "salvo" / SecretFile::kPlayerKeyFileName;
};

TEST_F(SecretFileTest, FirstRunCreatesPrivateFileAndSecondRunReusesIt) {
    // A permissive umask must not widen the file.
    const auto previous = ::umask(0);
    // The umask belongs to the whole process, so it is restored straight after this call, before
    // an ASSERT can leave the test.
    const auto first = SecretFile::LoadOrCreate(file);
    ::umask(previous);
    ASSERT_TRUE(first.IsValid()) << first.Error();
    EXPECT_TRUE(first.WasCreated());
    EXPECT_EQ(ModeOf(file), 0600u);
    // The pattern must match the whole value: 64 lowercase hex digits, the text form of 32 bytes.
    EXPECT_THAT(first.Value(), MatchesRegex("[0-9a-f]{64}"));

    const auto second = SecretFile::LoadOrCreate(file);
    ASSERT_TRUE(second.IsValid()) << second.Error();
    EXPECT_FALSE(second.WasCreated());
    EXPECT_EQ(second.Value(), first.Value());
    // The private write-then-link step leaves nothing else behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST_F(SecretFileTest, EachUserGetsAnotherSecret) {
    const auto ann = SecretFile::LoadOrCreate(dir.Path() / "ann");
    const auto bob = SecretFile::LoadOrCreate(dir.Path() / "bob");
    ASSERT_TRUE(ann.IsValid() && bob.IsValid());
    EXPECT_NE(ann.Value(), bob.Value());
}

TEST_F(SecretFileTest, RefusesFileOthersCanRead) {
    const auto created = SecretFile::LoadOrCreate(file);
    ASSERT_TRUE(created.IsValid());
    // Group read, read by others, and group read and write: one such bit is enough for a refusal,
    // even though the owner's access is unchanged.
    for (const unsigned mode : {0640u, 0604u, 0660u}) {
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const auto loaded = SecretFile::LoadOrCreate(file);
        EXPECT_FALSE(loaded.IsValid()) << std::oct << mode;
        EXPECT_TRUE(loaded.Value().empty());
        EXPECT_THAT(loaded.Error(), StartsWith("SecretFile::Load: "));
        EXPECT_THAT(loaded.Error(), HasSubstr("group or others"));
        EXPECT_THAT(loaded.Error(), Not(HasSubstr(created.Value())));
    }
    // Refusing must not replace the user's identity with a new one.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // Getting the first value back shows that none of the three refusals rewrote the file.
    EXPECT_EQ(SecretFile::LoadOrCreate(file).Value(), created.Value());
}

TEST_F(SecretFileTest, RefusesDamagedFileWithoutShowingIt) {
    std::filesystem::create_directories(file.parent_path());
    // The empty and short texts have the wrong length. The 64 letters `g` have the right length
    // but are not hex, and the last entry fails only through its capital `A`. The 300 bytes exceed
    // the size limit, which has its own message.
    const std::pair<std::string, const char*> contents[] = {
        {"", "does not hold a valid secret"},
        {"short", "does not hold a valid secret"},
        {std::string(64, 'g'), "does not hold a valid secret"},
        {std::string(300, 'a'), "larger than 256 bytes"},
        {std::string(63, 'a') + "A", "does not hold a valid secret"},
    };
    for (const auto& [content, why] : contents) {
        // The temporary stream closes here, so the content is on disk before loading. Mode 0600
        // then rules out a refusal over permissions, leaving the content as the cause.
        std::ofstream(file, std::ios::trunc) << content;
        ::chmod(file.c_str(), 0600);
        const auto loaded = SecretFile::LoadOrCreate(file);
        EXPECT_FALSE(loaded.IsValid()) << content.size() << " bytes";
        EXPECT_THAT(loaded.Error(), HasSubstr(why));
        // An empty string is found in any text, so the check would fail for the empty file.
        if (!content.empty()) {
            EXPECT_THAT(loaded.Error(), Not(HasSubstr(content)));
        }
    }
}

TEST_F(SecretFileTest, TheSameFileGivesTheSameKeyAndAMissingOneNoneWithoutAnError) {
    const auto missing = SecretFile::LoadExisting(file);
    EXPECT_FALSE(missing.IsValid());
    // An empty error is how a caller tells a file that is absent from one that was refused; both
    // are invalid.
    EXPECT_EQ(missing.Error(), "");
    EXPECT_EQ(missing.SigningKey(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file)) << "looking makes nothing";

    const auto created = SecretFile::LoadOrCreate(file);
    const auto loaded = SecretFile::LoadExisting(file);
    ASSERT_TRUE(created.IsValid() && loaded.IsValid());
    ASSERT_NE(created.SigningKey(), nullptr);
    // Equal public keys show that the key follows from the stored secret and is not drawn anew on
    // each load.
    EXPECT_EQ(created.SigningKey()->Public(), loaded.SigningKey()->Public());
    EXPECT_NE(SecretFile::LoadOrCreate(dir.Path() / "other").SigningKey()->Public(),
              created.SigningKey()->Public());
}

TEST_F(SecretFileTest, RefusesSymlinkInPlaceOfFile) {
    const auto target = dir.Path() / "elsewhere";
    // The target is itself a valid secret with the right mode, so the link is the only thing left
    // to object to.
    ASSERT_TRUE(SecretFile::LoadOrCreate(target).IsValid());
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(target, file);
    const auto loaded = SecretFile::LoadOrCreate(file);
    EXPECT_FALSE(loaded.IsValid());
    // The prefix shows that the link was refused on loading.
    EXPECT_THAT(loaded.Error(), StartsWith("SecretFile::Load: "));
}

// A FIFO in the secret's place once hung the program in its open.
TEST_F(SecretFileTest, RefusesAFifoInPlaceOfFileAtOnce) {
    std::filesystem::create_directories(file.parent_path());
    // No process opens the other end, so an ordinary blocking open for reading would wait forever.
    // The mode is private, which leaves the file type as the reason to refuse.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const auto loaded = SecretFile::LoadOrCreate(file);
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_THAT(loaded.Error(), HasSubstr("is not a regular file"));
}

}  // namespace
}  // namespace salvo::store
