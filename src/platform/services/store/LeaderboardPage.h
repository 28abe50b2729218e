// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/store/LeaderboardEntry.h"

namespace salvo::store {

// Where the next page of a read starts: just below the last entry of the previous page.
// Carries no secret, so a server may hand it to a client and take it back.
struct PageCursor {
    std::string board;
    std::int64_t score = 0;
    std::int64_t sequence = 0;
    std::int32_t limit = 0;

    bool operator==(const PageCursor&) const = default;
};

// The result of a read: entries in rank order, or an error.
struct PageResult {
    bool isError = false;
    std::string errorMessage;
    std::vector<LeaderboardEntry> entries;
    bool hasNextPage = false;
    // Meaningful only when hasNextPage is true.
    PageCursor nextPage;
};

// The result of a write: whether the stored entry changed, or an error.
struct WriteResult {
    bool isError = false;
    std::string errorMessage;
    bool updated = false;
};

}  // namespace salvo::store
