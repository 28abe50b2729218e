#include "LatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace salvo::tools {

void LatencyHistogram::Add(std::chrono::microseconds latency) {
    const auto micros = std::max<std::int64_t>(0, latency.count());
    ++counts_[std::min<std::size_t>(static_cast<std::size_t>(micros), kBuckets - 1)];
    ++count_;
    max_ = std::max(max_, std::chrono::microseconds(micros));
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < kBuckets; ++i) counts_[i] += other.counts_[i];
    count_ += other.count_;
    max_ = std::max(max_, other.max_);
}

std::chrono::microseconds LatencyHistogram::Percentile(double fraction) const {
    if (count_ == 0) return std::chrono::microseconds{0};
    const auto wanted =
        static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count_)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += counts_[i];
        if (seen >= std::max<std::uint64_t>(wanted, 1)) {
            return i == kBuckets - 1 ? max_ : std::chrono::microseconds(i);
        }
    }
    return max_;
}

}  // namespace salvo::tools
