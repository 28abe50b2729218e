// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "Fleet.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <sstream>

#include "Commons.h"
#include "FleetRecords.h"
#include "platform/identity/Crypto.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::server {
namespace {

// Keeps this server's rooms and lobby listing in Redis and reads those of the other servers.
// Workers queue claims, finds and releases, one thread runs them against Redis in order, and each
// worker later collects its answers. The same thread beats: it renews the server's keys, claims
// vanished ones again and gathers the other servers' signed listings for the commons. The mutex
// guards the queue, the answers and the stop flag; the map of held rooms has no lock, as it is
// used only by that thread, or before it starts and after it is joined.
constexpr int kExpirySeconds = 5;
// 5 x 1000 = 5000 ms. The beat times are in milliseconds while Redis takes its expiry in seconds,
// so both forms come from one number.
constexpr long long kExpiryMs = kExpirySeconds * 1000;
// Every live server by the time of its last beat.
constexpr const char* kServersKey = "salvo:servers";

// The game version's length first, so that no version and name run into another pair.
std::string RoomKey(const std::string& gameVersion, const std::string& name) {
    // Version "1:a" with room "b" and version "1" with room "a:b" would both end in "1:a:b"; with
    // the length they end in "3:1:a:b" and "1:1:a:b".
    return "salvo:room:" + std::to_string(gameVersion.size()) + ":" + gameVersion + ":" + name;
}

std::string LobbyKey(const std::string& id) { return "salvo:lobby:" + id; }

// Wall-clock time, because beats are compared between machines and a steady clock has no common
// start. Servers whose clocks differ by more than the expiry drop each other's listings.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Deletes a room's key only while it still names this server.
constexpr const char* kReleaseScript = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)";

}  // namespace

// The id is built from the members host_ and commons_, as the parameters are already moved from;
// both must stay declared before id_. The first port is read here once, so the commons must know
// it by now.
Fleet::Fleet(RedisAddress redis, std::string host, std::shared_ptr<const identity::SigningKey> key,
             std::vector<identity::PublicKey> trusted, std::shared_ptr<Commons> commons)
    : redis_(std::move(redis)),
      host_(std::move(host)),
      key_(std::move(key)),
      trusted_(std::move(trusted)),
      commons_(std::move(commons)),
      id_(host_ + ":" + std::to_string(commons_->Port(0))) {}

// The thread is joined before held_ is read, so no lock is needed for it. After a failed Start
// there is no thread to join, and only the keys are removed.
Fleet::~Fleet() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // A server that stops in order leaves at once; one that dies, when its keys expire.
    std::vector<std::vector<std::string>> leave{{"ZREM", kServersKey, id_}, {"DEL", LobbyKey(id_)}};
    // A plain DEL could remove a room that another server claimed after this one's key expired;
    // the script compares the stored value first.
    for (const auto& [key, value] : held_)
        leave.push_back({"EVAL", kReleaseScript, "1", key, value});
    (void)redis_.Pipeline(leave);
}

bool Fleet::Start(std::string& error) {
    const RedisReply pong = redis_.Command({"PING"});
    if (pong.IsError()) {
        error = "cannot reach Redis: " + pong.text;
        return false;
    }
    spdlog::info("in the fleet of Redis at {} as {}", redis_.Address().Describe(), id_);
    // The first beat runs on the caller's thread before the new one exists, so the server is
    // listed by the time Start returns and the beat's state is never shared.
    Beat();
    thread_ = std::thread([this] { Work(); });
    return true;
}

void Fleet::Claim(std::size_t worker, SessionId session, const std::string& gameVersion,
                  const std::string& name, std::uint16_t port, std::uint16_t webSocketPort) {
    Submit(ClaimJob{worker, session, gameVersion, name, port, webSocketPort});
}

void Fleet::Find(std::size_t worker, SessionId session, const std::string& gameVersion,
                 const std::string& name) {
    Submit(FindJob{worker, session, gameVersion, name});
}

// Jobs run in the order they were queued, so a release submitted after its claim finds the claim
// already settled.
void Fleet::Release(const std::string& gameVersion, const std::string& name) {
    Submit(ReleaseJob{RoomKey(gameVersion, name)});
}

// Hands over the worker's answers in the order they were delivered and leaves an empty list
// behind, so each answer is taken once.
std::vector<Fleet::Answer> Fleet::TakeAnswers(std::size_t worker) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(worker);
    if (it == answers_.end()) return {};
    return std::exchange(it->second, {});
}

void Fleet::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Notified after the lock is given up, so the woken thread need not wait for it. One wake is
    // enough, as only the fleet's thread waits here.
    wake_.notify_one();
}

void Fleet::Deliver(std::size_t worker, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[worker].push_back(std::move(answer));
}

// Sleeps until a job arrives, the next beat is due or the server stops. Jobs still queued at a
// stop are dropped.
void Fleet::Work() {
    auto nextBeat = std::chrono::steady_clock::now() + kBeat;
    while (true) {
        std::deque<Job> jobs;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, nextBeat, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            // Takes the whole queue at once, so that Redis is talked to without the lock and
            // workers can go on submitting.
            jobs.swap(jobs_);
        }
        for (Job& job : jobs) std::visit([this](auto& j) { Do(j); }, job);
        // Checked after each batch too, so a steady flow of jobs cannot keep the beat from
        // running. The next one is counted from the end of this one.
        if (std::chrono::steady_clock::now() >= nextBeat) {
            Beat();
            nextBeat = std::chrono::steady_clock::now() + kBeat;
        }
    }
}

// The fields must keep the order DecodePlace reads them in.
std::string Fleet::PlaceValue(std::uint16_t port, std::uint16_t webSocketPort) const {
    return host_ + " " + std::to_string(port) + " " + identity::ToHex(key_->Public()) + " " +
           std::to_string(webSocketPort);
}

std::optional<OpenedRecord> Fleet::Open(const std::string& redisKey, const std::string& record) {
    auto opened = OpenRecord(redisKey, record, trusted_);
    if (!opened)
        spdlog::warn("fleet: skipped the record of {}: not signed by a server of the fleet",
                     net::EscapeForLog(redisKey));
    return opened;
}

// SET with NX answers with a status when it wrote the key and with nil when the key exists, so a
// name this server already holds also comes back as Taken. Anything else stays Failed with the
// reply's text.
void Fleet::Do(ClaimJob& job) {
    const std::string key = RoomKey(job.gameVersion, job.name);
    const std::string value = SignRecord(*key_, key, PlaceValue(job.port, job.webSocketPort));
    const RedisReply reply =
        redis_.Command({"SET", key, value, "NX", "EX", std::to_string(kExpirySeconds)});
    Answer answer{job.session, Answer::Kind::Failed, std::nullopt, {}, job.gameVersion, job.name};
    if (reply.type == RedisReply::Type::Status) {
        // The exact signed value is kept: the release script compares it, and Beat writes it again
        // if the key vanishes.
        held_[key] = value;
        answer.kind = Answer::Kind::Claimed;
    } else if (reply.type == RedisReply::Type::Nil) {
        answer.kind = Answer::Kind::Taken;
    } else {
        answer.error = reply.text;
    }
    Deliver(job.worker, std::move(answer));
}

// A record that fails its checks is answered as Missing, like an absent key; Failed is left for
// replies that are neither text nor nil.
void Fleet::Do(FindJob& job) {
    const std::string key = RoomKey(job.gameVersion, job.name);
    const RedisReply reply = redis_.Command({"GET", key});
    Answer answer{job.session, Answer::Kind::Failed, std::nullopt, {}, job.gameVersion, job.name};
    if (reply.type == RedisReply::Type::String) {
        // A place names the server that signed it: a server of the fleet speaks for itself.
        if (const auto opened = Open(key, reply.text)) {
            answer.place = DecodePlace(opened->payload);
            if (answer.place &&
                !std::equal(answer.place->serverKey.begin(), answer.place->serverKey.end(),
                            opened->signer.begin(), opened->signer.end()))
                answer.place.reset();
            if (!answer.place)
                spdlog::warn("fleet: skipped the room key {}: not a place of its signer's",
                             net::EscapeForLog(key));
        }
        answer.kind = answer.place ? Answer::Kind::Found : Answer::Kind::Missing;
    } else if (reply.type == RedisReply::Type::Nil) {
        answer.kind = Answer::Kind::Missing;
    } else {
        answer.error = reply.text;
    }
    Deliver(job.worker, std::move(answer));
}

// A key not held was never claimed or is already released. The entry goes whatever Redis answers:
// without renewal a key left behind expires by itself.
void Fleet::Do(ReleaseJob& job) {
    auto it = held_.find(job.key);
    if (it == held_.end()) return;
    (void)redis_.Script(kReleaseScript, {job.key}, {it->second});
    held_.erase(it);
}

void Fleet::Beat() {
    const long long now = NowMs();
    const std::string expiry = std::to_string(kExpirySeconds);
    // The order matters: the replies are read by position below. The "(" makes the removal
    // exclusive, so a server whose beat is exactly 5000 ms old is kept and still listed.
    std::vector<std::vector<std::string>> commands{
        {"ZADD", kServersKey, std::to_string(now), id_},
        // The listing is the server's signed heartbeat too: its time says it is alive.
        {"SET", LobbyKey(id_),
         SignRecord(
             *key_, LobbyKey(id_),
             "beat " + std::to_string(now) + "\n" + EncodeListings(commons_->LocalListings())),
         "EX", expiry},
        {"ZREMRANGEBYSCORE", kServersKey, "-inf", "(" + std::to_string(now - kExpiryMs)},
        {"ZRANGEBYSCORE", kServersKey, std::to_string(now - kExpiryMs), "+inf"},
    };
    for (const auto& [key, value] : held_) commands.push_back({"EXPIRE", key, expiry});
    const auto replies = redis_.Pipeline(commands);
    for (const RedisReply& reply : replies) {
        if (!reply.IsError()) continue;
        // The same failure is logged once, not on every beat. The return leaves the remote
        // listings as the last good beat set them.
        if (reply.text != lastFailure_) spdlog::warn("fleet: {}", reply.text);
        lastFailure_ = reply.text;
        return;
    }
    if (!lastFailure_.empty()) spdlog::info("fleet: Redis answers again");
    lastFailure_.clear();

    // A key that vanished (Redis restarted, or a beat came too late) is claimed again.
    std::vector<std::vector<std::string>> reclaims;
    // The four fixed commands have replies 0 to 3, so the first EXPIRE is reply 4. held_ has not
    // changed since, so both loops meet the keys in the same order. EXPIRE answers 0 for a missing
    // key.
    std::size_t index = 4;
    for (const auto& [key, value] : held_)
        if (replies[index++].integer == 0)
            reclaims.push_back({"SET", key, value, "NX", "EX", expiry});
    if (!reclaims.empty()) (void)redis_.Pipeline(reclaims);

    std::vector<std::string> others{"MGET"};
    for (const RedisReply& server : replies[3].elements)
        if (server.text != id_) others.push_back(LobbyKey(server.text));
    std::map<std::string, std::vector<ListedRoom>> remote;
    // The list starts with the command itself, so a size of 1 means no other server, and MGET
    // needs at least one key.
    if (others.size() > 1) {
        const RedisReply lobbies = redis_.Command(others);
        int skipped = 0;
        // Reply i belongs to others[i + 1]. A lobby key that expired comes back as nil and is
        // passed over without being counted.
        for (std::size_t i = 0; i < lobbies.elements.size() && i + 1 < others.size(); ++i) {
            const RedisReply& lobby = lobbies.elements[i];
            if (lobby.type != RedisReply::Type::String) continue;
            const auto opened = OpenRecord(others[i + 1], lobby.text, trusted_);
            // Signed by a server of the fleet, and lately: an old listing replayed is no beat.
            long long beat = 0;
            const std::string_view payload = opened ? std::string_view(opened->payload) : "";
            const auto newline = payload.find('\n');
            // The order guards the parse: only with the prefix and a newline present are there
            // bounds for the number. An empty or overflowing number leaves beat at 0, which is too
            // old.
            if (!opened || payload.substr(0, 5) != "beat " || newline == std::string_view::npos ||
                std::from_chars(payload.data() + 5, payload.data() + newline, beat).ptr !=
                    payload.data() + newline ||
                beat < now - kExpiryMs || beat > now + kExpiryMs) {
                ++forgedListings_;
                continue;
            }
            DecodeListings(std::string(payload.substr(newline + 1)), remote, skipped);
        }
        if (skipped > 0) spdlog::warn("fleet: skipped {} listed rooms that were not ours", skipped);
        // At most one such line per 5000 ms; the count gathers over the beats between.
        if (forgedListings_ > 0 && now - forgedLoggedAt_ >= kExpiryMs) {
            spdlog::warn("fleet: skipped {} listings not signed lately by a server of the fleet",
                         forgedListings_);
            forgedListings_ = 0;
            forgedLoggedAt_ = now;
        }
    }
    // The map is built anew on each full beat, so rooms of servers that have left are not carried
    // over.
    commons_->SetRemoteListings(std::move(remote));
}

}  // namespace salvo::server
