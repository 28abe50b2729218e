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

private:
    double ratePerSecond_;
    double capacity_;
    double tokens_;
    Clock::time_point last_;
};

}  // namespace salvo::server
