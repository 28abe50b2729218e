#include "platform/services/store/IdentityStore.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/services/store/SecureRandom.h"
#include "platform/services/store/Sha256.h"

namespace salvo::store {

namespace {

const std::vector<Migration> kMigrations = {
    {
        "CREATE TABLE identities ("
        " name TEXT PRIMARY KEY NOT NULL,"
        " salt BLOB NOT NULL,"
        " secret_hash BLOB NOT NULL)",
    },
};

constexpr std::size_t kSaltBytes = 16;

IdentityResult Failure(IdentityCheck outcome, std::string_view reason) {
    return {outcome, "IdentityStore::Check: " + std::string(reason)};
}

// Secrets are long random values, so one salted SHA-256 is enough: there is no dictionary to
// search, and the salt keeps equal secrets from showing as equal hashes.
std::vector<std::uint8_t> HashSecret(const std::vector<std::uint8_t>& salt,
                                     std::string_view secret) {
    Sha256 hash;
    hash.Update(salt);
    hash.Update(secret);
    const auto digest = hash.Finish();
    return {digest.begin(), digest.end()};
}

// Looks at every byte whatever the earlier ones held, so the time taken tells nothing.
bool SameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

IdentityStore::IdentityStore(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {
    if (auto reason = database_.Open(file_, kMigrations); !reason.empty()) {
        openError_ = "IdentityStore::Open: " + file_.string() + ": " + reason;
        return;
    }
    find_ = database_.Prepare("SELECT salt, secret_hash FROM identities WHERE name = ?1");
    insert_ =
        database_.Prepare("INSERT INTO identities (name, salt, secret_hash) VALUES (?1, ?2, ?3)");
    for (const Statement* statement : {&find_, &insert_}) {
        if (!statement->IsValid()) {
            openError_ = "IdentityStore::Open: " + file_.string() + ": " + statement->ErrorText();
            database_ = Database();
            return;
        }
    }
}

IdentityResult IdentityStore::Check(std::string_view name, std::string_view secret) {
    if (!database_.IsOpen()) {
        return Failure(IdentityCheck::Error, "identities unavailable (" + openError_ + ")");
    }
    if (name.empty()) return Failure(IdentityCheck::Refused, "user name is empty");
    if (secret.empty()) return Failure(IdentityCheck::Refused, "secret is empty");
    // A write transaction, so two first sights of one name cannot both bind it.
    Transaction transaction(database_, Transaction::Kind::Write);
    if (!transaction.BeginError().empty()) {
        return Failure(IdentityCheck::Error, transaction.BeginError());
    }
    auto result = CheckInTransaction(name, secret);
    if (result.outcome == IdentityCheck::Error) return result;
    if (auto reason = transaction.Commit(); !reason.empty()) {
        return Failure(IdentityCheck::Error, reason);
    }
    return result;
}

IdentityResult IdentityStore::CheckInTransaction(std::string_view name, std::string_view secret) {
    find_.Bind(1, name);
    const bool known = find_.Step();
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> storedHash;
    if (known) {
        salt = find_.ColumnBlob(0);
        storedHash = find_.ColumnBlob(1);
    }
    const bool failed = find_.HasFailed();
    const auto findError = find_.ErrorText();
    find_.Reset();
    if (failed) return Failure(IdentityCheck::Error, findError);

    if (known) {
        if (SameBytes(HashSecret(salt, secret), storedHash)) return {IdentityCheck::Accepted, {}};
        return Failure(IdentityCheck::Refused,
                       "the name \"" + std::string(name) + "\" belongs to another secret");
    }

    salt.resize(kSaltBytes);
    if (auto reason = SecureRandom::Fill(salt); !reason.empty()) {
        return Failure(IdentityCheck::Error, reason);
    }
    insert_.Bind(1, name);
    insert_.BindBlob(2, salt);
    insert_.BindBlob(3, HashSecret(salt, secret));
    const bool inserted = insert_.Run();
    const auto insertError = insert_.ErrorText();
    insert_.Reset();
    if (!inserted) return Failure(IdentityCheck::Error, insertError);
    return {IdentityCheck::Bound, {}};
}

}  // namespace salvo::store
