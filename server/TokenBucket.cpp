// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "TokenBucket.h"

#include <algorithm>

namespace salvo::server {

// Starts full, so a new peer may spend its whole burst at once.
TokenBucket::TokenBucket(double ratePerSecond, double capacity, Clock::time_point now)
    : ratePerSecond_(ratePerSecond), capacity_(capacity), tokens_(capacity), last_(now) {}

void TokenBucket::Refill(Clock::time_point now) {
    // A `now` at or before last_ adds nothing and leaves last_ alone, so no span of time is
    // counted twice.
    if (now <= last_) return;
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    // A forgiven surplus above the burst is kept until it is used.
    if (tokens_ < capacity_) tokens_ = std::min(capacity_, tokens_ + elapsed * ratePerSecond_);
    // Moves on even while a surplus holds the refill off: that time earns nothing later.
    last_ = now;
}

bool TokenBucket::Take(Clock::time_point now) {
    Refill(now);
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

bool TokenBucket::Has(Clock::time_point now) {
    Refill(now);
    return tokens_ >= 1.0;
}

bool TokenBucket::Full(Clock::time_point now) {
    Refill(now);
    return tokens_ >= capacity_;
}

// At 10 a second, 500 ms adds 5 tokens, with no cap here.
void TokenBucket::Forgive(Clock::duration duration) {
    tokens_ += std::chrono::duration<double>(duration).count() * ratePerSecond_;
}

}  // namespace salvo::server
