#include "TokenBucket.h"

#include <algorithm>

namespace salvo::server {

TokenBucket::TokenBucket(double ratePerSecond, double capacity, Clock::time_point now)
    : ratePerSecond_(ratePerSecond), capacity_(capacity), tokens_(capacity), last_(now) {}

bool TokenBucket::Take(Clock::time_point now) {
    if (now > last_) {
        const double elapsed = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min(capacity_, tokens_ + elapsed * ratePerSecond_);
        last_ = now;
    }
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

}  // namespace salvo::server
