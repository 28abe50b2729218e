// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "ServerMetrics.h"

#include <algorithm>
#include <sstream>

namespace salvo::server {

namespace {

// A label value as the text format wants it: backslash, quote and newline escaped.
std::string LabelValue(const std::string& text) {
    std::string escaped;
    // Only a starting size: each escaped character makes the result one longer.
    escaped.reserve(text.size());
    for (const char c : text) {
        // A backslash or quote gets a backslash in front and is then appended below as usual, so
        // a"b becomes a\"b. A newline is replaced by two characters and skips that append.
        if (c == '\\' || c == '"') escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

// To be called once per family, ahead of its samples. `help` is written without escaping, so it
// must hold no newline or backslash.
void Header(std::ostream& out, const char* name, const char* type, const char* help) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

}  // namespace

// The first use of a cause creates its entry, so a cause appears in the exposition only once it
// has been reported. The lock keeps the map from changing while Exposition() walks it.
void ServerMetrics::Refused(const std::string& cause, std::size_t count) {
    std::lock_guard lock(mutex_);
    refused_[cause] += count;
}

void ServerMetrics::Dropped(const std::string& cause, std::size_t count) {
    std::lock_guard lock(mutex_);
    dropped_[cause] += count;
}

void ServerMetrics::Disconnected(net::DisconnectCause cause) {
    const auto index = static_cast<std::size_t>(cause);
    // A value past the last known cause is left uncounted rather than written outside the array.
    if (index < disconnects_.size()) ++disconnects_[index];
}

void ServerMetrics::ObserveRelayLatency(Clock::duration latency) {
    // lower_bound finds the first bound that is not below the latency, so a bound belongs to its
    // own bucket, as "le" requires. Exactly 0.0005 s goes to index 2, 0.0006 s to index 3 (up to
    // 0.001), and 0.3 s passes every bound and lands at index 11, the +Inf bucket.
    const double seconds = std::chrono::duration<double>(latency).count();
    const auto bucket = static_cast<std::size_t>(
        std::lower_bound(kLatencyBounds.begin(), kLatencyBounds.end(), seconds) -
        kLatencyBounds.begin());
    // Raises this one bucket only; Exposition() adds up the lower ones when it writes.
    ++latency_[bucket];
    ++latencyCount_;
    // A negative duration adds 0 here, as the cast to unsigned would turn it into a huge number.
    latencyNanoseconds_ += static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::nanoseconds(latency).count()));
}

bool ServerMetrics::Healthy(Clock::time_point now, Clock::duration silence) const {
    // Both sides are in the clock's own ticks, and a gap of exactly `silence` still counts as
    // healthy. lastPoll_ starts at construction time, so a new worker has that long to poll for
    // the first time.
    return now.time_since_epoch().count() - lastPoll_.load() <= silence.count();
}

std::string ServerMetrics::Exposition() const {
    const ServerMetrics* self = this;
    // A span of one over the local pointer, which lives until the call returns.
    return Exposition(std::span(&self, 1));
}

// Each family is one header and then every worker's samples, as the text format wants.
std::string ServerMetrics::Exposition(std::span<const ServerMetrics* const> workers) {
    std::ostringstream out;
    auto label = [](const ServerMetrics& m) { return "worker=\"" + LabelValue(m.worker_) + "\""; };
    // The member pointer picks the counter, so one lambda serves all the plain values. It writes
    // the header and then a line per worker, such as salvo_rooms{worker="0"} 3.
    auto single = [&](const char* name, const char* type, const char* help,
                      std::atomic<std::uint64_t> ServerMetrics::*value) {
        Header(out, name, type, help);
        for (const ServerMetrics* m : workers)
            out << name << '{' << label(*m) << "} " << (m->*value).load() << '\n';
    };
    single("salvo_sessions", "gauge", "Sessions connected now.", &ServerMetrics::sessions_);
    single("salvo_rooms", "gauge", "Rooms open now.", &ServerMetrics::rooms_);
    single("salvo_relayed_messages_total", "counter",
           "Messages relayed from a member to the rest of its room.", &ServerMetrics::relayed_);
    single("salvo_redirects_total", "counter",
           "Room requests sent on to the worker or server that holds the room.",
           &ServerMetrics::redirects_);
    single("salvo_leaderboard_reads_total", "counter", "Leaderboard reads handed to the store.",
           &ServerMetrics::leaderboardReads_);
    single("salvo_leaderboard_writes_total", "counter", "Leaderboard writes handed to the store.",
           &ServerMetrics::leaderboardWrites_);

    Header(out, "salvo_disconnects_total", "counter", "Sessions ended, by cause.");
    // Causes still at 0 are written too, so each series exists from the first scrape. The bound is
    // inclusive because disconnects_ has kLastDisconnectCause + 1 entries.
    for (const ServerMetrics* m : workers)
        for (std::uint32_t cause = 0; cause <= net::kLastDisconnectCause; ++cause)
            out << "salvo_disconnects_total{" << label(*m) << ",cause=\""
                << LabelValue(std::string(net::ToString(static_cast<net::DisconnectCause>(cause))))
                << "\"} " << m->disconnects_[cause].load() << '\n';
    auto byCause = [&](const char* name, const char* help,
                       std::map<std::string, std::uint64_t> ServerMetrics::*counts) {
        Header(out, name, "counter", help);
        for (const ServerMetrics* m : workers) {
            // Each worker's lock is held only while its own map is written out, so a scrape never
            // holds two of them at once.
            std::lock_guard lock(m->mutex_);
            for (const auto& [cause, count] : m->*counts)
                out << name << '{' << label(*m) << ",cause=\"" << LabelValue(cause) << "\"} "
                    << count << '\n';
        }
    };
    byCause("salvo_refused_total", "Requests refused, by cause.", &ServerMetrics::refused_);
    byCause("salvo_dropped_total", "Messages and datagrams read and thrown away, by cause.",
            &ServerMetrics::dropped_);

    Header(out, "salvo_relay_latency_seconds", "histogram",
           "From reading a relayed message to handing it to the network.");
    for (const ServerMetrics* m : workers) {
        const std::string worker = label(*m);
        // The format wants each bucket to include all the smaller ones: stored counts of 2, 1 and
        // 0 are written as 2, 3 and 3. The sum starts again for each worker.
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < m->latency_.size(); ++i) {
            cumulative += m->latency_[i].load();
            out << "salvo_relay_latency_seconds_bucket{" << worker << ",le=\"";
            // latency_ has one entry more than there are bounds, and that last one has no number
            // to print.
            if (i < kLatencyBounds.size())
                out << kLatencyBounds[i];
            else
                out << "+Inf";
            out << "\"} " << cumulative << '\n';
        }
        // Kept as whole nanoseconds and turned into seconds only here: 1500000000 is written as
        // 1.5.
        out << "salvo_relay_latency_seconds_sum{" << worker << "} "
            << static_cast<double>(m->latencyNanoseconds_.load()) / 1e9 << '\n';
        out << "salvo_relay_latency_seconds_count{" << worker << "} " << m->latencyCount_.load()
            << '\n';
    }
    return out.str();
}

}  // namespace salvo::server
