// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace salvo::store {

// One prepared SQLite statement; values only ever enter through the Bind calls.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when preparing failed; ErrorText() then says why.
    [[nodiscard]] bool IsValid() const { return statement_ != nullptr; }

    // Binding is 1-based, as in SQL (?1, ?2, ...).
    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void BindBlob(int index, const std::vector<std::uint8_t>& bytes);

    // Steps once: true when a row is available, false when done or failed (see HasFailed).
    [[nodiscard]] bool Step();
    // Steps to completion; false on failure.
    [[nodiscard]] bool Run();
    [[nodiscard]] bool HasFailed() const { return failed_; }

    [[nodiscard]] std::int64_t ColumnInt(int column) const;
    [[nodiscard]] std::string ColumnText(int column) const;
    [[nodiscard]] std::vector<std::uint8_t> ColumnBlob(int column) const;

    // Clears the bindings and the failure so the statement can run again.
    void Reset();

    [[nodiscard]] std::string ErrorText() const;

private:
    void RecordBindResult(int rc);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

}  // namespace salvo::store
