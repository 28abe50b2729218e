// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/identity/Crypto.h"
#include "platform/identity/Handshake.h"
#include "platform/services/store/IdentityStore.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using Key = std::vector<std::uint8_t>;
// Checks that a player name sticks to the first key it is seen with, and how a name held by an
// older salted secret hash passes to a key. Check answers Bound, Accepted, Refused, Legacy or
// Error, and MoveToKey turns a Legacy name into a bound one when given a fitting proof. Tests
// often open a second store on the same directory, so what they see there comes from the file and
// not from memory. The legacy tests write their file through plain SQLite before a store opens it.
const Key kKey(identity::kPublicKeyBytes, 0x11);
const Key kOtherKey(identity::kPublicKeyBytes, 0x22);
constexpr const char* kSecret = "4f101b7969c30ca38102e4ea027ccf1457e3b4ce7b86ad9326a6ef736cea46f8";

class IdentityStoreTest : public ::testing::Test {
protected:
    // Must stay above identities, whose initializer calls dir.Path(). Members are destroyed in
    // reverse order, so the store is gone before the directory object.
    TempDir dir;
    IdentityStore identities{dir.Path()};
};

TEST_F(IdentityStoreTest, BindsOnFirstSightThenAcceptsOnlyThatKey) {
    ASSERT_TRUE(identities.IsOpen()) << identities.OpenError();
    EXPECT_EQ(identities.Check("ann", kKey).outcome, IdentityCheck::Bound);
    EXPECT_EQ(identities.Check("ann", kKey).outcome, IdentityCheck::Accepted);

    const auto refused = identities.Check("ann", kOtherKey);
    EXPECT_EQ(refused.outcome, IdentityCheck::Refused);
    EXPECT_FALSE(refused.IsAllowed());
    EXPECT_THAT(refused.errorMessage, StartsWith("IdentityStore::Check: "));
    // A near miss is another key.
    Key almost = kKey;
    // Flips the lowest bit of the last byte, 0x11 to 0x10, so a comparison that stopped short of
    // the end would let this key through.
    almost.back() ^= 1;
    EXPECT_EQ(identities.Check("ann", almost).outcome, IdentityCheck::Refused);
    // Names are bound one by one.
    EXPECT_EQ(identities.Check("bob", kOtherKey).outcome, IdentityCheck::Bound);

    // The first store is still open here. The other key is tried first: had the binding not
    // reached the file, this Check would answer Bound instead of Refused.
    IdentityStore reopened(dir.Path());
    EXPECT_EQ(reopened.Check("ann", kOtherKey).outcome, IdentityCheck::Refused);
    EXPECT_EQ(reopened.Check("ann", kKey).outcome, IdentityCheck::Accepted);
}

TEST_F(IdentityStoreTest, RefusesAnEmptyNameOrAKeyOfTheWrongSize) {
    // Sizes 0, 31 and 33 lie on both sides of the one accepted length, so neither a short nor a
    // long key is padded or cut to fit.
    const std::vector<std::pair<std::string, Key>> cases = {
        {"", kKey}, {"ann", {}}, {"ann", Key(31, 1)}, {"ann", Key(33, 1)}};
    for (const auto& [name, key] : cases) {
        const auto result = identities.Check(name, key);
        EXPECT_FALSE(result.IsAllowed()) << "name '" << name << "', " << key.size() << " bytes";
        EXPECT_THAT(result.errorMessage, StartsWith("IdentityStore::Check: "));
    }
    // Bound, not Accepted or Refused, shows that none of the three bad keys tried for ann left a
    // row behind.
    EXPECT_EQ(identities.Check("ann", kKey).outcome, IdentityCheck::Bound)
        << "a refused check binds nothing";
}

// A store written by a server of the older kind: names bound to a salted hash of a secret.
class LegacyIdentityStoreTest : public ::testing::Test {
protected:
    // Builds the version 1 file by hand before the test body runs. For that reason this fixture
    // has no store member: a store opened earlier would have created the file itself.
    void SetUp() override {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.Path() / IdentityStore::kFileName).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE identities (name TEXT PRIMARY KEY NOT NULL,"
                               " salt BLOB NOT NULL, secret_hash BLOB NOT NULL);"
                               "PRAGMA user_version = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const auto hash = identity::LegacySecretHash(salt, kSecret);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO identities VALUES ('ann', ?1, ?2)", -1, &insert,
                           nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so salt and hash must
        // stay alive and unchanged until the statement has run. One is a member, the other a local
        // of this method.
        sqlite3_bind_blob(insert, 1, salt.data(), static_cast<int>(salt.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // The statement has to go before the connection: sqlite3_close refuses with SQLITE_BUSY
        // while a statement is still open.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    // Computes what a client knowing the secret would send: an HMAC keyed with the salted hash,
    // over a transcript that contains the new key. Changing either the secret or the key gives a
    // different proof.
    Key Proof(const Key& key, std::string_view secret) const {
        const auto digest =
            identity::HmacSha256(identity::LegacySecretHash(salt, secret), Transcript(key));
        return {digest.begin(), digest.end()};
    }
    // The two 32-byte values and the name are fixed, so transcripts differ by key alone and the
    // store and Proof can be given identical bytes.
    static Key Transcript(const Key& key) {
        return identity::LegacyTranscript(Key(32, 7), Key(32, 8), "ann", key);
    }

    TempDir dir;
    const Key salt = Key(16, 0x5a);
};

TEST_F(LegacyIdentityStoreTest, ANameBoundToASecretMovesToAKeyOnlyWithTheSecretsProof) {
    IdentityStore identities(dir.Path());
    ASSERT_TRUE(identities.IsOpen()) << identities.OpenError();
    const auto legacy = identities.Check("ann", kKey);
    ASSERT_EQ(legacy.outcome, IdentityCheck::Legacy);
    EXPECT_FALSE(legacy.IsAllowed()) << "a key alone does not take a name bound to a secret";
    // The salt comes back with the Legacy answer because the proof cannot be computed without it.
    EXPECT_EQ(legacy.salt, salt);

    // Each case spoils one thing: the secret, the key the proof was made for, or the presence of a
    // proof. The transcript handed to MoveToKey is the right one for kKey each time.
    const struct {
        const char* name;
        Key proof;
    } wrong[] = {
        {"another secret's proof", Proof(kKey,
                                         "0000000000000000000000000000000000000000000000000"
                                         "000000000000001")},
        {"the proof made for another key", Proof(kOtherKey, kSecret)},
        {"no proof", {}},
    };
    for (const auto& c : wrong) {
        const auto refused = identities.MoveToKey("ann", kKey, Transcript(kKey), c.proof);
        EXPECT_EQ(refused.outcome, IdentityCheck::Refused) << c.name;
    }
    EXPECT_EQ(identities.Check("ann", kKey).outcome, IdentityCheck::Legacy)
        << "a refused move changes nothing";

    EXPECT_EQ(identities.MoveToKey("ann", kKey, Transcript(kKey), Proof(kKey, kSecret)).outcome,
              IdentityCheck::Bound);
    // Opened afresh to show that the move was written to the file, and that ann now behaves like a
    // name bound on first sight.
    IdentityStore reopened(dir.Path());
    EXPECT_EQ(reopened.Check("ann", kKey).outcome, IdentityCheck::Accepted);
    EXPECT_EQ(reopened.Check("ann", kOtherKey).outcome, IdentityCheck::Refused);
    // The secret's hash went with the move: its proof moves the name nowhere now.
    EXPECT_EQ(reopened.MoveToKey("ann", kOtherKey, Transcript(kOtherKey), Proof(kOtherKey, kSecret))
                  .outcome,
              IdentityCheck::Refused);
}

TEST(IdentityStoreDamagedTest, CorruptFileAllowsNobody) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so all 1024 bytes are in the file
    // before the store opens it.
    std::ofstream(dir.Path() / IdentityStore::kFileName) << std::string(1024, 'z');
    IdentityStore identities(dir.Path());
    EXPECT_FALSE(identities.IsOpen());
    EXPECT_THAT(identities.OpenError(), HasSubstr("file is not a database"));
    // The constructor does not throw on a bad file. The failure is kept, and Check reports it as
    // Error, which is distinct from Refused but allows nobody either.
    const auto result = identities.Check("ann", kKey);
    EXPECT_EQ(result.outcome, IdentityCheck::Error);
    EXPECT_FALSE(result.IsAllowed());
    EXPECT_THAT(result.errorMessage, StartsWith("IdentityStore::Check: "));
}

}  // namespace
}  // namespace salvo::store
