// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace salvo::store {

namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;

}  // namespace

Database::~Database() { Close(); }

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void Database::Close() {
    // Statements are owned by the callers and finalised before the connection goes.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string Database::Open(const std::filesystem::path& file,
                           const std::vector<Migration>& migrations) {
    Close();
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error)
            return "cannot create folder " + file.parent_path().string() + ": " + error.message();
    }
    const int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Close();
        return reason;
    }
    std::string reason = Configure();
    if (reason.empty()) reason = Migrate(migrations);
    if (!reason.empty()) Close();
    return reason;
}

std::string Database::QuickCheck(std::chrono::milliseconds bound) const {
    struct Budget {
        std::chrono::steady_clock::time_point deadline;
        bool spent = false;
    } budget{std::chrono::steady_clock::now() + bound};
    // Called every thousand virtual machine steps; non-zero interrupts the statement.
    sqlite3_progress_handler(
        db_, 1000,
        [](void* data) {
            auto* budget = static_cast<Budget*>(data);
            budget->spent = std::chrono::steady_clock::now() >= budget->deadline;
            return budget->spent ? 1 : 0;
        },
        &budget);
    Statement check = Prepare("PRAGMA quick_check(1)");
    std::string verdict;
    if (check.Step()) {
        if (check.ColumnText(0) != "ok") verdict = check.ColumnText(0);
    } else if (!budget.spent) {
        verdict = check.ErrorText().empty() ? "the check reported nothing" : check.ErrorText();
    }
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    // The report spans lines ("*** in database main ***", then the page); a log line does not.
    std::replace(verdict.begin(), verdict.end(), '\n', ' ');
    return verdict;
}

std::string Database::Configure() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
    // The first statement that reads the file: a damaged header fails here.
    Statement journal = Prepare("PRAGMA journal_mode=WAL");
    if (!journal.Step()) {
        return journal.ErrorText().empty() ? "journal mode not reported" : journal.ErrorText();
    }
    if (journal.ColumnText(0) != "wal")
        return "cannot switch to WAL (" + journal.ColumnText(0) + ")";
    // FULL rather than NORMAL: in WAL mode NORMAL already survives a crash of the program, but a
    // power cut may take back the last commits. Scores are written once per won game, so the
    // fsync per commit costs nothing that matters and an accepted score stays accepted.
    return Execute("PRAGMA synchronous=FULL");
}

std::string Database::Migrate(const std::vector<Migration>& migrations) {
    Transaction transaction(*this, Transaction::Kind::Write);
    if (!transaction.BeginError().empty()) return transaction.BeginError();
    Statement version = Prepare("PRAGMA user_version");
    if (!version.Step()) return version.ErrorText();
    const auto current = version.ColumnInt(0);
    const auto known = static_cast<std::int64_t>(migrations.size());
    // Any program writes the version with a plain pragma; a negative one would index before the
    // first migration.
    if (current < 0) return "invalid schema version " + std::to_string(current);
    if (current > known) {
        return "schema version " + std::to_string(current) + " is newer than this program (" +
               std::to_string(known) + ")";
    }
    if (current == known) return transaction.Commit();
    for (auto step = current; step < known; ++step) {
        for (const auto sql : migrations[step]) {
            if (auto reason = Execute(sql); !reason.empty()) return reason;
        }
    }
    // PRAGMA takes no parameters; the number comes from this program, never from outside.
    if (auto reason = Execute("PRAGMA user_version=" + std::to_string(known)); !reason.empty()) {
        return reason;
    }
    return transaction.Commit();
}

Statement Database::Prepare(std::string_view sql) const { return Statement(db_, sql); }

std::string Database::Execute(std::string_view sql) const {
    Statement statement = Prepare(sql);
    return statement.Run() ? std::string() : statement.ErrorText();
}

int Database::SchemaVersion() const {
    Statement version = Prepare("PRAGMA user_version");
    return version.Step() ? static_cast<int>(version.ColumnInt(0)) : -1;
}

Transaction::Transaction(const Database& database, Kind kind) : database_(database) {
    beginError_ = database_.Execute(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    open_ = beginError_.empty();
}

Transaction::~Transaction() {
    if (open_) (void)database_.Execute("ROLLBACK");
}

std::string Transaction::Commit() {
    if (!open_) return beginError_.empty() ? "transaction already ended" : beginError_;
    auto reason = database_.Execute("COMMIT");
    // A failed COMMIT leaves the transaction open; the destructor rolls it back.
    if (reason.empty()) open_ = false;
    return reason;
}

}  // namespace salvo::store
