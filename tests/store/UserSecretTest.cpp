/*
 * Checks UserSecret's file handling on real files in a temporary folder: the first LoadOrCreate
 * writes a private file and later calls return the same value. The other tests place a file with
 * too open a mode, damaged content, a symlink or a FIFO at the path and expect an invalid result
 * with an error. The error has to give the reason without repeating what the file holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/services/store/UserSecret.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Drops the file type bits so the result compares directly with an octal mode. A failed stat
// leaves the struct zeroed and gives 0.
unsigned ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

class UserSecretTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so the order of these two members matters. Its parent folders are
    // missing at first, and LoadOrCreate has to make them.
    std::filesystem::path file = dir.Path() / "config" / "salvo" / UserSecret::kFileName;
};

TEST_F(UserSecretTest, FirstRunCreatesPrivateFileAndSecondRunReusesIt) {
    // A permissive umask must not widen the file.
    const auto previous = ::umask(0);
    // Only this call runs under the open umask; restoring it before any ASSERT keeps an early
    // return from leaking it into later tests.
    const auto first = UserSecret::LoadOrCreate(file);
    ::umask(previous);
    ASSERT_TRUE(first.IsValid()) << first.Error();
    EXPECT_TRUE(first.WasCreated());
    EXPECT_EQ(ModeOf(file), 0600u);
    // 64 lowercase hex digits stand for 32 bytes.
    EXPECT_THAT(first.Value(), MatchesRegex("[0-9a-f]{64}"));

    const auto second = UserSecret::LoadOrCreate(file);
    ASSERT_TRUE(second.IsValid()) << second.Error();
    EXPECT_FALSE(second.WasCreated());
    EXPECT_EQ(second.Value(), first.Value());
    // The private write-then-link step leaves nothing else behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST_F(UserSecretTest, EachUserGetsAnotherSecret) {
    // Two paths stand for two users; each gets its own newly made secret.
    const auto ann = UserSecret::LoadOrCreate(dir.Path() / "ann");
    const auto bob = UserSecret::LoadOrCreate(dir.Path() / "bob");
    ASSERT_TRUE(ann.IsValid() && bob.IsValid());
    EXPECT_NE(ann.Value(), bob.Value());
}

TEST_F(UserSecretTest, RefusesFileOthersCanRead) {
    const auto created = UserSecret::LoadOrCreate(file);
    ASSERT_TRUE(created.IsValid());
    for (const unsigned mode : {0640u, 0604u, 0660u}) {
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const auto loaded = UserSecret::LoadOrCreate(file);
        EXPECT_FALSE(loaded.IsValid()) << std::oct << mode;
        // A refused load must not hand out the value it found, even though the content itself is
        // still valid.
        EXPECT_TRUE(loaded.Value().empty());
        EXPECT_THAT(loaded.Error(), StartsWith("UserSecret::Load: "));
        EXPECT_THAT(loaded.Error(), HasSubstr("group or others"));
        EXPECT_THAT(loaded.Error(), Not(HasSubstr(created.Value())));
    }
    // Refusing must not replace the user's identity with a new one.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // The same value after restoring 0600 proves that no refusal rewrote the file.
    EXPECT_EQ(UserSecret::LoadOrCreate(file).Value(), created.Value());
}

TEST_F(UserSecretTest, RefusesDamagedFileWithoutShowingIt) {
    std::filesystem::create_directories(file.parent_path());
    // Empty, too short, a non-hex letter at the right length, too long, and one capital among 64
    // hex digits. All five share one error message here, the 300-byte case included.
    const std::string contents[] = {"", "short", std::string(64, 'g'), std::string(300, 'a'),
                                    std::string(63, 'a') + "A"};
    for (const auto& content : contents) {
        // Truncating removes the previous case's bytes, and the stream is closed before the load.
        // Mode 0600 then leaves the content as the only thing to object to.
        std::ofstream(file, std::ios::trunc) << content;
        ::chmod(file.c_str(), 0600);
        const auto loaded = UserSecret::LoadOrCreate(file);
        EXPECT_FALSE(loaded.IsValid()) << content.size() << " bytes";
        EXPECT_THAT(loaded.Error(), HasSubstr("does not hold a valid secret"));
        // The empty string is found in any text, so the empty case has to skip this check.
        if (!content.empty()) {
            EXPECT_THAT(loaded.Error(), Not(HasSubstr(content)));
        }
    }
}

TEST_F(UserSecretTest, RefusesSymlinkInPlaceOfFile) {
    const auto target = dir.Path() / "elsewhere";
    // Creating a valid secret at the target first means that following the link would succeed, so
    // a refusal must come from the link itself.
    ASSERT_TRUE(UserSecret::LoadOrCreate(target).IsValid());
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(target, file);
    const auto loaded = UserSecret::LoadOrCreate(file);
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_THAT(loaded.Error(), StartsWith("UserSecret::Load: "));
}

// A FIFO in the secret's place once hung the program in its open.
TEST_F(UserSecretTest, RefusesAFifoInPlaceOfFileAtOnce) {
    std::filesystem::create_directories(file.parent_path());
    // No process opens the other end, so a plain blocking open for reading would wait forever
    // instead of returning the error expected below.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const auto loaded = UserSecret::LoadOrCreate(file);
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_THAT(loaded.Error(), HasSubstr("is not a regular file"));
}

}  // namespace
}  // namespace salvo::store
