#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace salvo::tools {

// Relay latencies at one-microsecond resolution, cheap to add to from the receiving loop and to
// merge across load threads.
class LatencyHistogram {
public:
    void Add(std::chrono::microseconds latency);
    void Merge(const LatencyHistogram& other);

    std::uint64_t Count() const { return count_; }
    // The smallest latency that `fraction` of the samples do not exceed; zero when empty.
    std::chrono::microseconds Percentile(double fraction) const;
    std::chrono::microseconds Max() const { return max_; }

private:
    // Beyond this every sample shares the last bucket; Max() still tells the worst.
    static constexpr std::size_t kBuckets = 250'000;

    std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(kBuckets, 0);
    std::uint64_t count_ = 0;
    std::chrono::microseconds max_{0};
};

}  // namespace salvo::tools
