// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/IdentityStore.h"

#include "platform/identity/Crypto.h"

namespace salvo::store {

namespace {

// Decides which public key a user name belongs to, keeping one SQLite row per name. Check and
// MoveToKey both run through InWriteTransaction, which looks the row up, lets a lambda judge it
// and commits unless the result is an Error. A name held by an older secret gets Legacy and its
// salt from Check, then changes to a key through MoveToKey. The migrations apply by position: a
// new file runs both and ends at version 2, a file at version 1 runs only the second, so new steps
// belong at the end.
const std::vector<Migration> kMigrations = {
    {
        "CREATE TABLE identities ("
        " name TEXT PRIMARY KEY NOT NULL,"
        " salt BLOB NOT NULL,"
        " secret_hash BLOB NOT NULL)",
    },
    // Names bound since hold a key and an empty salt and hash; older rows a hash and no key.
    {
        "ALTER TABLE identities ADD COLUMN public_key BLOB",
    },
};

IdentityResult Failure(IdentityCheck outcome, std::string_view reason) {
    return {outcome, "IdentityStore::Check: " + std::string(reason), {}};
}

IdentityResult Refusal(std::string_view name) {
    return Failure(IdentityCheck::Refused,
                   "the name \"" + std::string(name) + "\" belongs to another key");
}

}  // namespace

IdentityStore::IdentityStore(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {
    if (auto reason = database_.Open(file_, kMigrations); !reason.empty()) {
        openError_ = "IdentityStore::Open: " + file_.string() + ": " + reason;
        return;
    }
    find_ =
        database_.Prepare("SELECT salt, secret_hash, public_key FROM identities WHERE name = ?1");
    insert_ = database_.Prepare(
        "INSERT INTO identities (name, salt, secret_hash, public_key) VALUES (?1, x'', x'', ?2)");
    // Only a row that still holds its secret's hash moves, and the hash goes with the move.
    move_ = database_.Prepare(
        "UPDATE identities SET public_key = ?2, salt = x'', secret_hash = x''"
        " WHERE name = ?1 AND public_key IS NULL");
    for (const Statement* statement : {&find_, &insert_, &move_}) {
        if (!statement->IsValid()) {
            openError_ = "IdentityStore::Open: " + file_.string() + ": " + statement->ErrorText();
            // Dropping the connection makes IsOpen false, so InWriteTransaction turns requests
            // away before it touches a statement that did not prepare.
            database_ = Database();
            return;
        }
    }
}

template <class F>
IdentityResult IdentityStore::InWriteTransaction(std::string_view name, F&& decide) {
    if (!database_.IsOpen()) {
        return Failure(IdentityCheck::Error, "identities unavailable (" + openError_ + ")");
    }
    if (name.empty()) return Failure(IdentityCheck::Refused, "user name is empty");
    // A write transaction, so two first sights of one name cannot both bind it.
    Transaction transaction(database_, Transaction::Kind::Write);
    if (!transaction.BeginError().empty()) {
        return Failure(IdentityCheck::Error, transaction.BeginError());
    }
    Row row;
    // Accepted from Find means only that the lookup worked; whether the name exists is in
    // row.found.
    if (auto found = Find(name, row); found.outcome == IdentityCheck::Error) return found;
    IdentityResult result = decide(row);
    // Returning without Commit lets the transaction's destructor roll back. Refused and Legacy do
    // commit, though they have written nothing.
    if (result.outcome == IdentityCheck::Error) return result;
    if (auto reason = transaction.Commit(); !reason.empty()) {
        return Failure(IdentityCheck::Error, reason);
    }
    return result;
}

IdentityResult IdentityStore::Find(std::string_view name, Row& row) {
    find_.Bind(1, name);
    row.found = find_.Step();
    if (row.found) {
        row.salt = find_.ColumnBlob(0);
        row.secretHash = find_.ColumnBlob(1);
        row.publicKey = find_.ColumnBlob(2);
    }
    // Step gives false both for a missing row and for a failure, so HasFailed tells them apart; it
    // and the error text are read before Reset.
    const bool failed = find_.HasFailed();
    const auto findError = find_.ErrorText();
    find_.Reset();
    if (failed) return Failure(IdentityCheck::Error, findError);
    return {IdentityCheck::Accepted, {}, {}};
}

IdentityResult IdentityStore::Check(std::string_view name, std::span<const std::uint8_t> key) {
    if (key.size() != identity::kPublicKeyBytes) {
        return Failure(IdentityCheck::Refused, "the key is not an Ed25519 public key");
    }
    return InWriteTransaction(name, [&](const Row& row) -> IdentityResult {
        // An empty public key marks a row still held by an older secret, so only a filled one is
        // compared. For a new name, key A gives Bound, A again gives Accepted, and key B gives
        // Refused.
        if (row.found && !row.publicKey.empty()) {
            return identity::SameBytes(row.publicKey, key)
                       ? IdentityResult{IdentityCheck::Accepted, {}, {}}
                       : Refusal(name);
        }
        // Nothing is written here: the offered key is not bound until MoveToKey has checked a
        // proof.
        if (row.found) return {IdentityCheck::Legacy, {}, row.salt};
        insert_.Bind(1, name);
        insert_.BindBlob(2, {key.begin(), key.end()});
        const bool inserted = insert_.Run();
        const auto insertError = insert_.ErrorText();
        insert_.Reset();
        if (!inserted) return Failure(IdentityCheck::Error, insertError);
        return {IdentityCheck::Bound, {}, {}};
    });
}

IdentityResult IdentityStore::MoveToKey(std::string_view name, std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> transcript,
                                        std::span<const std::uint8_t> proof) {
    if (key.size() != identity::kPublicKeyBytes) {
        return Failure(IdentityCheck::Refused, "the key is not an Ed25519 public key");
    }
    return InWriteTransaction(name, [&](const Row& row) -> IdentityResult {
        // The row is looked up afresh because it may have changed since Check answered Legacy.
        // Repeating a finished move with the same key gives Accepted without looking at the proof;
        // an unknown name is refused.
        if (!row.found || !row.publicKey.empty()) {
            // Bound or moved meanwhile: nothing of the older kind is left to prove.
            return row.found && identity::SameBytes(row.publicKey, key)
                       ? IdentityResult{IdentityCheck::Accepted, {}, {}}
                       : Refusal(name);
        }
        // The stored hash serves as the HMAC key, so the proof can be checked without the secret
        // itself being kept or sent here.
        const auto expected = identity::HmacSha256(row.secretHash, transcript);
        if (!identity::SameBytes(expected, proof)) {
            return Failure(IdentityCheck::Refused, "the proof of the name's older secret is wrong");
        }
        // The UPDATE blanks salt and hash, so the older secret can prove nothing afterwards. The
        // write lock held since the lookup keeps the row as it was judged.
        move_.Bind(1, name);
        move_.BindBlob(2, {key.begin(), key.end()});
        const bool moved = move_.Run();
        const auto moveError = move_.ErrorText();
        move_.Reset();
        if (!moved) return Failure(IdentityCheck::Error, moveError);
        return {IdentityCheck::Bound, {}, {}};
    });
}

}  // namespace salvo::store
