// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace salvo::store {

// Owns one prepared SQLite statement and carries it from preparing through binding and stepping to
// reading columns. Errors don't throw: they set a shared failure flag and text, which bar further
// steps until a reset. Columns are to be read only after a step that returned true, and a
// statement must be reset before it is bound again. The connection is borrowed and has to outlive
// the object.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (db == nullptr) {
        failed_ = true;
        error_ = "database is not open";
        return;
    }
    // The length goes along because a string_view need not end in a zero byte.
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (rc != SQLITE_OK) {
        // Copied at once, since the connection's message is replaced by later calls on it.
        error_ = sqlite3_errmsg(db);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        failed_ = true;
    }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// The source is left with a null statement, which finalize ignores, so the handle is released
// once.
Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      failed_(other.failed_),
      error_(std::move(other.error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Moving onto itself would otherwise finalize the very statement it is about to keep.
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        failed_ = other.failed_;
        error_ = std::move(other.error_);
    }
    return *this;
}

void Statement::RecordBindResult(int rc) {
    // The first failure wins: if binding 1 and binding 3 both fail, the text still tells of
    // binding 1.
    if (rc != SQLITE_OK && !failed_) {
        failed_ = true;
        error_ = sqlite3_errmsg(db_);
    }
}

void Statement::Bind(int index, std::int64_t value) {
    if (statement_ == nullptr) return;
    RecordBindResult(sqlite3_bind_int64(statement_, index, value));
}

void Statement::Bind(int index, std::string_view text) {
    if (statement_ == nullptr) return;
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // before the first step.
    RecordBindResult(sqlite3_bind_text(statement_, index, text.data(),
                                       static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

void Statement::BindBlob(int index, const std::vector<std::uint8_t>& bytes) {
    if (statement_ == nullptr) return;
    RecordBindResult(sqlite3_bind_blob(statement_, index, bytes.data(),
                                       static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
}

bool Statement::Step() {
    // A failed bind stops the statement here; it would otherwise run with NULL in that place.
    if (statement_ == nullptr || failed_) return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        failed_ = true;
        error_ = sqlite3_errmsg(db_);
    }
    return false;
}

bool Statement::Run() {
    // Rows are stepped over unread; the loop ends when the statement is done or fails.
    while (Step()) {
    }
    return !failed_;
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // Asked after the text call, which may convert the value and so change its size. The explicit
    // size also keeps zero bytes inside the text.
    const int size = sqlite3_column_bytes(statement_, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

std::vector<std::uint8_t> Statement::ColumnBlob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // SQLite gives a null pointer for NULL and for an empty blob alike, so both come back as an
    // empty vector.
    return bytes == nullptr ? std::vector<std::uint8_t>()
                            : std::vector<std::uint8_t>(bytes, bytes + size);
}

void Statement::Reset() {
    // A statement that never prepared keeps its error, as no reset can make it runnable.
    if (statement_ == nullptr) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    failed_ = false;
    error_.clear();
}

std::string Statement::ErrorText() const { return error_; }

}  // namespace salvo::store
