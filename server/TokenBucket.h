// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>

namespace salvo::server {

// The per-peer message budget: a burst of `capacity` messages, refilled at `ratePerSecond`.
class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    TokenBucket(double ratePerSecond, double capacity, Clock::time_point now);

    // Takes one token if there is one.
    [[nodiscard]] bool Take(Clock::time_point now);
    // Whether a token is there, taking none.
    [[nodiscard]] bool Has(Clock::time_point now);
    // Whether it has refilled to its burst: such a bucket can be dropped and made again.
    [[nodiscard]] bool Full(Clock::time_point now);
    // Adds what the rate gives over `duration`, past the burst if need be: messages that waited
    // while their reader was held up are spread over the time they really came in.
    void Forgive(Clock::duration duration);

private:
    void Refill(Clock::time_point now);

    double ratePerSecond_;
    double capacity_;
    double tokens_;
    Clock::time_point last_;
};

}  // namespace salvo::server
