// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "LatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace salvo::tools {

void LatencyHistogram::Add(std::chrono::microseconds latency) {
    const auto micros = std::max<std::int64_t>(0, latency.count());
    ++counts_[std::min<std::size_t>(static_cast<std::size_t>(micros / resolution_),
                                    counts_.size() - 1)];
    ++count_;
    max_ = std::max(max_, std::chrono::microseconds(micros));
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < counts_.size() && i < other.counts_.size(); ++i)
        counts_[i] += other.counts_[i];
    count_ += other.count_;
    max_ = std::max(max_, other.max_);
}

std::chrono::microseconds LatencyHistogram::Percentile(double fraction) const {
    if (count_ == 0) return std::chrono::microseconds{0};
    const auto wanted =
        static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count_)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        seen += counts_[i];
        if (seen >= std::max<std::uint64_t>(wanted, 1)) {
            // A bucket stands for the top of its range, so a percentile is never flattered.
            return i == counts_.size() - 1
                       ? max_
                       : std::min(max_, std::chrono::microseconds(
                                            (static_cast<std::int64_t>(i) + 1) * resolution_ - 1));
        }
    }
    return max_;
}

}  // namespace salvo::tools
