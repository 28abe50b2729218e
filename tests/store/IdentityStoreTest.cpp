#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/services/store/IdentityStore.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kSecret = "4f1c0e9a7b2d8e3f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f";
constexpr const char* kOtherSecret =
    "0000000000000000000000000000000000000000000000000000000000000001";

// Every stored byte of the identities table, as one string, to look for the secret in it.
std::string StoredBytes(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string bytes;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, salt, secret_hash FROM identities", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < 3; ++column) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
            bytes.append(data, sqlite3_column_bytes(statement, column));
            bytes.push_back('|');
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}

class IdentityStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    IdentityStore identities{dir.Path()};
};

TEST_F(IdentityStoreTest, BindsOnFirstSightThenAcceptsOnlyThatSecret) {
    ASSERT_TRUE(identities.IsOpen()) << identities.OpenError();
    EXPECT_EQ(identities.Check("ann", kSecret).outcome, IdentityCheck::Bound);
    EXPECT_EQ(identities.Check("ann", kSecret).outcome, IdentityCheck::Accepted);

    const auto refused = identities.Check("ann", kOtherSecret);
    EXPECT_EQ(refused.outcome, IdentityCheck::Refused);
    EXPECT_FALSE(refused.IsAllowed());
    EXPECT_THAT(refused.errorMessage, StartsWith("IdentityStore::Check: "));
    EXPECT_THAT(refused.errorMessage, Not(HasSubstr(kSecret)));
    EXPECT_THAT(refused.errorMessage, Not(HasSubstr(kOtherSecret)));

    // A near miss is still another secret.
    std::string almost = kSecret;
    almost.back() = '0';
    EXPECT_EQ(identities.Check("ann", almost).outcome, IdentityCheck::Refused);
    EXPECT_EQ(identities.Check("ann", std::string(kSecret) + "0").outcome, IdentityCheck::Refused);
    // Names are bound one by one.
    EXPECT_EQ(identities.Check("bob", kOtherSecret).outcome, IdentityCheck::Bound);
}

TEST_F(IdentityStoreTest, BindingSurvivesReopen) {
    ASSERT_EQ(identities.Check("ann", kSecret).outcome, IdentityCheck::Bound);
    IdentityStore reopened(dir.Path());
    EXPECT_EQ(reopened.Check("ann", kOtherSecret).outcome, IdentityCheck::Refused);
    EXPECT_EQ(reopened.Check("ann", kSecret).outcome, IdentityCheck::Accepted);
}

TEST_F(IdentityStoreTest, StoresOnlySaltedHashes) {
    ASSERT_TRUE(identities.Check("ann", kSecret).IsAllowed());
    ASSERT_TRUE(identities.Check("bob", kSecret).IsAllowed());
    const auto stored = StoredBytes(dir.Path() / IdentityStore::kFileName);
    EXPECT_THAT(stored, HasSubstr("ann|"));
    EXPECT_THAT(stored, Not(HasSubstr(kSecret)));
    // Same secret, different salt: the two hashes differ.
    const auto annRow = stored.substr(0, stored.find("bob|"));
    const auto bobRow = stored.substr(stored.find("bob|"));
    EXPECT_NE(annRow.substr(4), bobRow.substr(4));
}

TEST_F(IdentityStoreTest, RefusesEmptyNameOrSecret) {
    for (const auto& [name, secret] :
         std::vector<std::pair<std::string, std::string>>{{"", kSecret}, {"ann", ""}}) {
        const auto result = identities.Check(name, secret);
        EXPECT_FALSE(result.IsAllowed()) << "name '" << name << "'";
        EXPECT_THAT(result.errorMessage, StartsWith("IdentityStore::Check: "));
    }
    EXPECT_EQ(identities.Check("ann", kSecret).outcome, IdentityCheck::Bound)
        << "a refused check binds nothing";
}

TEST(IdentityStoreDamagedTest, CorruptFileAllowsNobody) {
    TempDir dir;
    std::ofstream(dir.Path() / IdentityStore::kFileName) << std::string(1024, 'z');
    IdentityStore identities(dir.Path());
    EXPECT_FALSE(identities.IsOpen());
    EXPECT_THAT(identities.OpenError(), HasSubstr("file is not a database"));
    const auto result = identities.Check("ann", kSecret);
    EXPECT_EQ(result.outcome, IdentityCheck::Error);
    EXPECT_FALSE(result.IsAllowed());
    EXPECT_THAT(result.errorMessage, StartsWith("IdentityStore::Check: "));
}

}  // namespace
}  // namespace salvo::store
