// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/store/Statement.h"

struct sqlite3;

namespace salvo::store {

// The statements that bring a schema from one version to the next; entry i goes from i to i + 1.
using Migration = std::vector<std::string_view>;

// One SQLite connection in WAL mode whose schema version lives in PRAGMA user_version.
class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates the folder and the file if needed and migrates the schema; returns the reason for a
    // failure, or an empty string.
    [[nodiscard]] std::string Open(const std::filesystem::path& file,
                                   const std::vector<Migration>& migrations);
    [[nodiscard]] bool IsOpen() const { return db_ != nullptr; }

    [[nodiscard]] Statement Prepare(std::string_view sql) const;
    // Runs one statement without parameters; returns the reason for a failure, or "".
    [[nodiscard]] std::string Execute(std::string_view sql) const;

    [[nodiscard]] int SchemaVersion() const;

    // SQLite's quick check of the whole file: the first problem it reports, or "" when the file
    // is sound. A check still running at `bound` stops and counts as passed, so a huge file
    // delays the start by no more than that.
    [[nodiscard]] std::string QuickCheck(std::chrono::milliseconds bound) const;

private:
    [[nodiscard]] std::string Configure();
    [[nodiscard]] std::string Migrate(const std::vector<Migration>& migrations);
    void Close();

    sqlite3* db_ = nullptr;
};

// Rolls back unless committed, so an early return never leaves a write half-applied.
class Transaction {
public:
    // Immediate: takes the write lock up front so a read-then-write cannot be overtaken.
    enum class Kind { Read, Write };

    Transaction(const Database& database, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The reason BEGIN failed, or "".
    [[nodiscard]] const std::string& BeginError() const { return beginError_; }
    [[nodiscard]] std::string Commit();

private:
    const Database& database_;
    std::string beginError_;
    bool open_ = false;
};

}  // namespace salvo::store
