// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/OnlinePlatformServices.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <variant>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"
#include "platform/services/LocalPlatformServices.h"

namespace salvo {
namespace {

// Keeps leaderboard requests in one table, requests_, and carries them over a single client
// session that is opened on demand. A public call builds a Request; Issue numbers it, gives it a
// deadline and sends it or starts a connection. Pump, run as a scene hook, then polls the client,
// matches answers by request id, expires what is overdue and reconnects if something is still
// unsent. A request without a callback is a write: its failure goes to failedWrites_ until
// FinishWrites collects it, while a read's result is posted to the scene.
constexpr auto kWriteFlushOnExit = std::chrono::seconds(3);

// The leaderboard session joins no rooms, so its version and nickname only label it in the
// server's log.
constexpr const char* kGameVersion = "1";
constexpr const char* kNickname = "leaderboards";
constexpr const char* kPrefix = "OnlinePlatformServices::";

// An empty result means the identity can be used. NameProblem accepts an empty name, so emptiness
// is tested here.
std::string IdentityProblem(const std::string& userName,
                            const net::ClientCredentials& credentials) {
    if (userName.empty()) return "no user name is configured and the login name is unknown";
    if (const auto problem = net::NameProblem(userName))
        return "the user name cannot be used: " + *problem;
    if (credentials.userKey == nullptr) return "no key is available for the user";
    return {};
}

// Whole seconds are shortened: 3000 ms reads "3 s", while 1500 ms stays "1500 ms".
std::string Duration(std::chrono::milliseconds time) {
    if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
    return std::to_string(time.count()) + " ms";
}

std::string Reason(const net::DisconnectedEvent& event) {
    std::string reason(net::ToString(event.cause));
    if (!event.message.empty()) reason += ": " + event.message;
    return reason;
}

void SetRequestId(net::ClientMessage& message, std::uint32_t id) {
    std::visit(
        [id](auto& m) {
            // Message types without a requestId are left as they are; the test is made at compile
            // time for each alternative of the variant.
            if constexpr (requires { m.requestId; }) m.requestId = id;
        },
        message);
}

}  // namespace

// Members initialise in the order of their declaration, not of this list: settings_ must be
// declared before userName_, both before identityProblem_, and scene_ before subscription_.
OnlinePlatformServices::OnlinePlatformServices(Scene& scene, OnlineServicesSettings settings)
    : scene_(scene),
      settings_(std::move(settings)),
      userName_(settings_.userName.empty() ? LocalPlatformServices::OsLoginName()
                                           : settings_.userName),
      identityProblem_(IdentityProblem(userName_, settings_.credentials)),
      client_(std::make_unique<net::NetClient>()),
      subscription_(scene_.Subscribe()) {
    scene_.AddPumpHook(subscription_, [this] { Pump(); });
}

OnlinePlatformServices::~OnlinePlatformServices() {
    // A score written just before the program ends must still reach the server: wait a little
    // for the writes (reads are dropped, nobody is left to show them).
    WaitForWrites(Clock::now() + kWriteFlushOnExit);
    // Cancelled after the wait. The hook registered under this subscription captures this, so it
    // must not outlive the object.
    subscription_.Cancel();
}

// An empty callback is what marks a write, so a read must always carry one or it would be counted
// here.
std::size_t OnlinePlatformServices::PendingWrites() const {
    return static_cast<std::size_t>(std::count_if(
        requests_.begin(), requests_.end(), [](const auto& entry) { return !entry.second.done; }));
}

void OnlinePlatformServices::WaitForWrites(Clock::time_point deadline) {
    while (PendingWrites() > 0 && Clock::now() < deadline) {
        // The reads are erased without their callbacks being called. This happens only while a
        // write is pending; otherwise the loop does not run and reads stay.
        std::erase_if(requests_, [](const auto& entry) { return entry.second.done != nullptr; });
        // Nothing else drives the session while this loop blocks, so it pumps by itself. A write
        // that fails also leaves the table and ends the wait early.
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Failures are handed out once: the exchange empties the list, so a second call reports only newer
// ones. Writes still pending are counted but not removed, and the destructor gives them another
// chance.
std::vector<std::string> OnlinePlatformServices::FinishWrites(std::chrono::milliseconds bound) {
    WaitForWrites(Clock::now() + bound);
    std::vector<std::string> problems = std::exchange(failedWrites_, {});
    if (const std::size_t pending = PendingWrites(); pending > 0)
        problems.push_back(std::to_string(pending) + " score write(s) to salvo-server at " +
                           ServerName() + " still unanswered when the program ended");
    return problems;
}

void OnlinePlatformServices::InitializeAsync(std::optional<std::string>) {
    scene_.Post(subscription_, [this] { initialized_ = true; });
    // Opens the session ahead of the first request. Being initialised does not depend on it: the
    // flag is set even if the server cannot be reached.
    if (client_->GetState() == net::NetClient::State::Disconnected) Connect();
}

// Answered from the local name alone, without asking the server. A name that NameProblem rejects
// is still returned here.
void OnlinePlatformServices::GetLoggedInUser(PlatformCallback<PlatformUser> done) {
    PlatformMessage<PlatformUser> message;
    if (userName_.empty()) {
        message.isError = true;
        message.errorMessage = std::string(kPrefix) +
                               "GetLoggedInUser: no user name is configured and the login name "
                               "is unknown";
    } else {
        message.data.id = userName_;
    }
    scene_.Post([done = std::move(done), message = std::move(message)] { done(message); });
}

void OnlinePlatformServices::GetLeaderboardEntries(const std::string& board, int limit,
                                                   LeaderboardFilter, LeaderboardStart start,
                                                   PlatformCallback<LeaderboardPage> done) {
    Request request;
    request.operation = "GetLeaderboardEntries";
    request.board = board;
    request.done = std::move(done);
    // Only a read centred on the user needs an identity; reads from the top go on without one.
    if (start == LeaderboardStart::CenteredOnViewer && !identityProblem_.empty()) {
        Fail(std::move(request),
             "reading around the user needs the user's identity, but " + identityProblem_);
        return;
    }
    const auto pageLimit = static_cast<std::int32_t>(net::kMaxLeaderboardEntries);
    // The leading 0 is a placeholder that Issue replaces with the real id. A limit above the
    // protocol's maximum is cut to it, and smaller ones pass unchanged.
    request.message =
        net::LeaderboardRead{0, board,
                             start == LeaderboardStart::Top ? net::LeaderboardStart::Top
                                                            : net::LeaderboardStart::CenteredOnUser,
                             std::min(limit, pageLimit)};
    Issue(std::move(request));
}

void OnlinePlatformServices::GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                                       PlatformCallback<LeaderboardPage> done) {
    Request request;
    request.operation = "GetNextLeaderboardEntries";
    request.board = previous.board;
    request.done = std::move(done);
    // Without a cursor there is nothing to ask the server for, so this fails before a request is
    // numbered or a session opened.
    if (!previous.hasNextPage || previous.next.token.empty()) {
        Fail(std::move(request), "the previous page of '" + previous.board + "' has no next page");
        return;
    }
    request.message = net::LeaderboardReadNext{0, previous.next.token};
    Issue(std::move(request));
}

// A returned text covers only what is known before sending. An empty result means the write was
// queued, not stored; a later failure appears in FinishWrites. Leaving done empty is what makes
// this request a write.
std::optional<std::string> OnlinePlatformServices::WriteLeaderboardEntry(
    const std::string& board, int64_t score, const std::vector<uint8_t>&, bool forceUpdate) {
    const std::string prefix = std::string(kPrefix) + "WriteLeaderboardEntry: ";
    if (!identityProblem_.empty()) return prefix + identityProblem_;
    if (board.empty()) return prefix + "the board name is empty";
    if (board.size() > net::kMaxBoardNameBytes)
        return prefix + "the board name is longer than " + std::to_string(net::kMaxBoardNameBytes) +
               " bytes";
    Request request;
    request.operation = "WriteLeaderboardEntry";
    request.board = board;
    request.message = net::LeaderboardWrite{0, board, score, forceUpdate};
    Issue(std::move(request));
    return std::nullopt;
}

void OnlinePlatformServices::Issue(Request request) {
    std::uint32_t id = nextRequestId_++;
    // 0 is the id of the server's answer to something that was no leaderboard request.
    if (id == 0) id = nextRequestId_++;
    SetRequestId(request.message, id);
    // The deadline covers the wait for a connection as well as for the answer, and it is not
    // renewed when the request is sent.
    request.deadline = Clock::now() + settings_.requestTimeout;
    // Stored before the switch, because SendWaiting and the failure path of Connect both work on
    // the table and must find this request in it.
    requests_.emplace(id, std::move(request));
    switch (client_->GetState()) {
        case net::NetClient::State::Connected:
            SendWaiting();
            break;
        case net::NetClient::State::Disconnected:
            Connect();
            break;
        default:
            // Sent once the session is up; the pump starts a new one after a dropped session.
            break;
    }
}

void OnlinePlatformServices::SetUserName(const std::string& name) {
    userName_ = name;
    // Has to follow the new name, as Connect and the entry checks rely on this text rather than on
    // the name itself.
    identityProblem_ = IdentityProblem(userName_, settings_.credentials);
    // The session speaks for the name it was opened with: an idle one is closed, and the next
    // request opens one for the new name.
    if (requests_.empty() && client_->GetState() != net::NetClient::State::Disconnected)
        client_->Disconnect();
}

// Call only while the client is disconnected, as every caller checks. If the attempt cannot even
// start, all requests in the table fail with the client's error.
void OnlinePlatformServices::Connect() {
    net::ConnectSettings connect;
    connect.host = settings_.host;
    connect.port = settings_.port;
    connect.gameVersion = kGameVersion;
    connect.nickname = kNickname;
    if (identityProblem_.empty()) {
        connect.userName = userName_;
        connect.credentials = settings_.credentials;
    } else {
        // Reads need no identity, but the server's key is checked all the same.
        connect.credentials.knownServers = settings_.credentials.knownServers;
    }
    // Our own deadlines end a silent attempt or request first, with their clearer texts; ENet's
    // time-out, later, still ends a session that went quiet while idle.
    const auto timeoutMs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        2 * settings_.requestTimeout.count(), 1, std::numeric_limits<std::uint32_t>::max()));
    // Equal bounds give one fixed time-out of twice the request's: a count of 5000 yields 10000.
    // The clamp turns zero or less into 1 and keeps large values within 32 bits.
    connect.timeoutMinimumMs = timeoutMs;
    connect.timeoutMaximumMs = timeoutMs;
    std::string error;
    if (!client_->Connect(connect, error)) {
        std::map<std::uint32_t, Request> failed;
        // The table is emptied before anything fails, so no unsent request is left to make Pump
        // try again on its next run.
        failed.swap(requests_);
        for (auto& [id, request] : failed) Fail(std::move(request), error);
        return;
    }
    connectDeadline_ = Clock::now() + settings_.requestTimeout;
    abandoning_ = false;
}

// The order matters: events are handled before deadlines, so an answer that has already arrived
// beats its own time-out, and reconnecting comes last, once expired requests no longer ask for it.
void OnlinePlatformServices::Pump() {
    if (client_->GetState() != net::NetClient::State::Disconnected) {
        for (net::NetEvent& event : client_->Poll()) {
            if (std::holds_alternative<net::ConnectedEvent>(event)) {
                SendWaiting();
            } else if (const auto* ended = std::get_if<net::DisconnectedEvent>(&event)) {
                OnSessionEnded(Reason(*ended));
            } else if (const auto* rejected = std::get_if<net::MessageRejectedEvent>(&event)) {
                // Its request, whichever it was, runs into its time-out.
                Log(std::string(kPrefix) +
                    "Pump: dropped a message from salvo-server: " + rejected->error);
            } else if (const auto* message = std::get_if<net::ServerMessage>(&event)) {
                // Other server messages are ignored, as this session uses only leaderboard
                // answers.
                if (const auto* answer = std::get_if<net::LeaderboardAnswer>(message))
                    OnAnswer(*answer);
            }
        }
    }
    if (client_->GetState() == net::NetClient::State::Connecting &&
        Clock::now() >= connectDeadline_) {
        Log(std::string(kPrefix) + "Pump: salvo-server at " + ServerName() +
            " did not answer within " + Duration(settings_.requestTimeout));
        // Set before disconnecting, so that OnSessionEnded keeps the unsent requests instead of
        // failing them.
        abandoning_ = true;
        client_->Disconnect();
    }
    ExpireRequests();
    // With a 5 s time-out, a request from 0 s that started the attempt expires along with it at 5
    // s. One issued at 3 s is kept until 8 s, and it is what calls for a new attempt here.
    const bool waiting = std::any_of(requests_.begin(), requests_.end(),
                                     [](const auto& entry) { return !entry.second.sent; });
    if (waiting && client_->GetState() == net::NetClient::State::Disconnected) Connect();
}

void OnlinePlatformServices::SendWaiting() {
    for (auto it = requests_.begin(); it != requests_.end();) {
        Request& request = it->second;
        std::string error;
        // Requests already sent stay in the table for their answer. Skipping them keeps a later
        // call from Issue from sending them twice.
        if (request.sent) {
            ++it;
        } else if (client_->Send(request.message, &error)) {
            request.sent = true;
            ++it;
        } else {
            // Moved out before the erase, which destroys the element that request refers to.
            Request refused = std::move(request);
            it = requests_.erase(it);
            Fail(std::move(refused), error);
        }
    }
}

void OnlinePlatformServices::OnAnswer(const net::LeaderboardAnswer& answer) {
    const auto it = requests_.find(answer.requestId);
    // A late answer to a request that already timed out.
    if (it == requests_.end() || !it->second.sent) return;
    // Taken out of the table first, so a repeated answer with the same id finds nothing and the
    // callback is posted only once.
    Request request = std::move(it->second);
    requests_.erase(it);
    if (answer.error) {
        Fail(std::move(request), "salvo-server refused: " + answer.errorText);
        return;
    }
    // A write that succeeded ends here without a report.
    if (!request.done) return;
    PlatformMessage<LeaderboardPage> message;
    // The board comes from the request, so that GetNextLeaderboardEntries can carry it on to the
    // next page.
    message.data.board = request.board;
    for (const net::LeaderboardEntry& entry : answer.entries) message.data.entries.push_back(entry);
    message.data.hasNextPage = answer.hasNextPage;
    message.data.next.token = answer.cursor;
    Complete(std::move(request), std::move(message));
}

void OnlinePlatformServices::OnSessionEnded(const std::string& reason) {
    // Read and cleared at once, so the mark applies to this ending only and the next unexpected
    // one is logged again.
    const bool onPurpose = abandoning_;
    abandoning_ = false;
    if (!onPurpose)
        Log(std::string(kPrefix) + "Pump: the session with salvo-server at " + ServerName() +
            " ended (" + reason + ")");
    for (auto it = requests_.begin(); it != requests_.end();) {
        // What was sent is lost with the session; what waits for one gets the next one, unless
        // this session was the attempt it waited for and the server never took it.
        if (it->second.sent) {
            // Whether the server carried out a sent request is unknown at this point, so it is
            // failed rather than sent again, which could repeat a write.
            Request lost = std::move(it->second);
            it = requests_.erase(it);
            Fail(std::move(lost), "the connection to salvo-server at " + ServerName() +
                                      " was lost before the answer came (" + reason + ")");
        } else if (!onPurpose) {
            Request unreachable = std::move(it->second);
            it = requests_.erase(it);
            Fail(std::move(unreachable),
                 "cannot reach salvo-server at " + ServerName() + " (" + reason + ")");
        } else {
            ++it;
        }
    }
}

void OnlinePlatformServices::ExpireRequests() {
    const Clock::time_point now = Clock::now();
    bool unanswered = false;
    for (auto it = requests_.begin(); it != requests_.end();) {
        // A deadline equal to now has expired. The time is read once, so all requests are judged
        // by the same moment.
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        Request expired = std::move(it->second);
        it = requests_.erase(it);
        const std::string within = " within " + Duration(settings_.requestTimeout);
        if (expired.sent) {
            // Only a sent request counts against the session; an unsent one says nothing about
            // whether the server still answers.
            unanswered = true;
            Fail(std::move(expired), "no answer from salvo-server at " + ServerName() + within);
        } else {
            Fail(std::move(expired), "could not reach salvo-server at " + ServerName() + within);
        }
    }
    // A reliable session that leaves a request unanswered this long is not worth keeping.
    if (unanswered && client_->GetState() == net::NetClient::State::Connected) {
        // Marks the ending as intended: it is not logged, and requests not yet sent wait for the
        // next session.
        abandoning_ = true;
        client_->Disconnect();
    }
}

void OnlinePlatformServices::Complete(Request request, PlatformMessage<LeaderboardPage> message) {
    // The task owns the callback and the message and does not capture this, so it needs nothing
    // from this object when it runs.
    scene_.Post([done = std::move(request.done), message = std::move(message)] { done(message); });
}

// The single exit for failed requests. Without a callback the text is kept and logged; with one it
// becomes an error message, prefixed in both cases with the operation that failed.
void OnlinePlatformServices::Fail(Request request, const std::string& reason) {
    const std::string text = kPrefix + request.operation + ": " + reason;
    if (!request.done) {
        // The game does not wait for a write's verdict; the log and the end of the run report it.
        failedWrites_.push_back(text + " (score for '" + request.board + "' not written)");
        LogNotice(failedWrites_.back());
        return;
    }
    PlatformMessage<LeaderboardPage> message;
    message.isError = true;
    message.errorMessage = text;
    // Copied before the request is moved into Complete; the board lets the receiver tell which
    // read failed.
    message.data.board = request.board;
    Complete(std::move(request), std::move(message));
}

std::string OnlinePlatformServices::ServerName() const {
    return settings_.host + ":" + std::to_string(settings_.port);
}

}  // namespace salvo
