// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace salvo::tools {

// Relay latencies at one-microsecond resolution (or a coarser one), cheap to add to from the
// receiving loop and to merge across load threads.
class LatencyHistogram {
public:
    // Beyond `resolution` times `buckets` every sample shares the last bucket; Max() still tells
    // the worst.
    explicit LatencyHistogram(std::chrono::microseconds resolution = std::chrono::microseconds(1),
                              std::size_t buckets = 250'000)
        : resolution_(std::max<std::int64_t>(1, resolution.count())), counts_(buckets, 0) {}

    void Add(std::chrono::microseconds latency);
    // `other` has the same resolution and size.
    void Merge(const LatencyHistogram& other);

    std::uint64_t Count() const { return count_; }
    // The smallest latency that `fraction` of the samples do not exceed; zero when empty.
    std::chrono::microseconds Percentile(double fraction) const;
    std::chrono::microseconds Max() const { return max_; }

private:
    std::int64_t resolution_;
    std::vector<std::uint64_t> counts_;
    std::uint64_t count_ = 0;
    std::chrono::microseconds max_{0};
};

}  // namespace salvo::tools
