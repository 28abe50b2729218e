// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "ServerCore.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "Fleet.h"
#include "LeaderboardWorker.h"
#include "ServerMetrics.h"
#include "platform/identity/Handshake.h"
#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::server {
namespace {

// Runs the sessions and rooms of one game server worker without touching a socket. Transport
// events come in through Connected, Received and Disconnected; Dispatch passes each decoded
// message to its On... handler, and replies pile up in outgoing_ and ended sessions in kicks_ for
// the owner to carry out. Questions to the leaderboard store and the fleet directory are answered
// later, through the Deliver... methods, which resume the session that asked. Limits and listings
// shared between workers live in commons_. CheckDeadlines must be called regularly, since room
// lists, idle checks, hello deadlines and the refusal log advance only there.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} take its base types from the lambdas it is given, so that std::visit gets
// one object with all their call operators.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Every peer-supplied string reaches the log through here.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    quoted += net::EscapeForLog(text);
    quoted += '\'';
    return quoted;
}

}  // namespace

// A server alone passes neither key nor commons and gets a fresh key and a Commons for one worker.
// That Commons is built from options_, not from the parameter, which has been moved from by then;
// options_ must therefore stay declared before commons_ in the class. leaderboards may be null,
// which means that no store is served and no name can be verified.
ServerCore::ServerCore(ServerOptions options, LeaderboardWorker* leaderboards,
                       std::shared_ptr<const identity::SigningKey> key,
                       std::shared_ptr<Commons> commons, std::size_t worker)
    : options_(std::move(options)),
      leaderboards_(leaderboards),
      key_(key ? std::move(key) : identity::SigningKey::Generate()),
      commons_(commons ? std::move(commons) : std::make_shared<Commons>(options_, 1)),
      worker_(worker) {}

ServerCore::~ServerCore() = default;

// Opens a session and sends it the challenge that its hello must sign. An id that is already known
// is ignored, so the existing session keeps its state.
void ServerCore::Connected(SessionId id, const std::string& address, Clock::time_point now,
                           bool webSocket) {
    // Handlers further down take no time of their own and read now_ for budgets and chat pacing,
    // so each entry point that leads to them sets it first.
    now_ = now;
    auto [it, added] = sessions_.try_emplace(id, id, address, now, options_, webSocket);
    if (!added) return;
    Session& session = it->second;
    if (!commons_->AddSession(session.host, Trusted(session))) {
        // Refusals are counted and ended quietly: a flood of connections from one address then
        // adds to one summary line a second instead of a line for each.
        CountRefusal("sessions over the per-address limit");
        End(session, net::DisconnectCause::TooManyFromAddress,
            "more than " + std::to_string(options_.maxSessionsPerAddress) +
                " sessions from one address",
            true);
        return;
    }
    // Appended in order of arrival, so the oldest entry is at the front; CheckDeadlines relies on
    // that to stop at the first one still within its time.
    awaitingHello_.emplace_back(now, id);
    spdlog::info("peer {} connected from {}{}", id, address, webSocket ? " over WebSocket" : "");
    // Kept in the session because three later steps need the same bytes: checking the hello's
    // signature, the transcript of a legacy proof, and the signature on the welcome.
    session.challenge = identity::RandomNonce();
    const auto& serverKey = key_->Public();
    Send(id, net::Challenge{net::Bytes(session.challenge.begin(), session.challenge.end()),
                            net::Bytes(serverKey.begin(), serverKey.end())});
}

// Handles one packet: decode, charge the budget, dispatch. The handlers may end the session, which
// erases it, so nothing here touches `session` after Violation, End or Dispatch.
void ServerCore::Received(SessionId id, std::span<const std::uint8_t> bytes,
                          Clock::time_point now) {
    now_ = now;
    auto it = sessions_.find(id);
    // Packets still in flight from a session that was ended are dropped.
    if (it == sessions_.end()) return;
    Session& session = it->second;
    session.lastMessageAt = now;
    // Decoding comes before the budget because only the decoded type tells whether the message is
    // a leaderboard request. A packet that does not decode counts as an ordinary message: it takes
    // from the bucket first and is then a violation.
    auto decoded = net::DecodeClientMessage(bytes);
    // Leaderboard requests are paced by their own budget, which answers "busy" instead.
    const bool leaderboard =
        decoded && (std::holds_alternative<net::LeaderboardRead>(decoded.Value()) ||
                    std::holds_alternative<net::LeaderboardReadNext>(decoded.Value()) ||
                    std::holds_alternative<net::LeaderboardWrite>(decoded.Value()));
    if (!leaderboard && !session.bucket.Take(now)) {
        End(session, net::DisconnectCause::RateLimited,
            "more than " + std::to_string(options_.messagesPerSecond) + " messages per second");
        return;
    }
    if (!decoded) {
        Violation(session, decoded.Error());
        return;
    }
    Dispatch(session, decoded.Value());
}

// After the process stood still, packets that arrived meanwhile are read in one burst; the message
// buckets are told how long that was, so that an ordinary client is not ended as a flooder.
void ServerCore::ForgiveStall(Clock::duration stalled) {
    for (auto& [id, session] : sessions_) session.bucket.Forgive(stalled);
}

// Passes on what the store has finished since the last call. A session may have ended while its
// job ran, so each answer is matched by id again and dropped if the session is gone.
void ServerCore::DeliverLeaderboardAnswers() {
    if (leaderboards_ == nullptr) return;
    for (LeaderboardWorker::Answer& done : leaderboards_->TakeAnswers()) {
        if (sessions_.count(done.session) != 0) Send(done.session, std::move(done.answer));
    }
    for (const LeaderboardWorker::IdentityAnswer& done : leaderboards_->TakeIdentityAnswers()) {
        if (auto it = sessions_.find(done.session); it != sessions_.end()) {
            OnIdentityChecked(it->second, done.result);
        }
    }
}

// Ends a session whose outgoing queue has grown past the limit. An id no longer known is ignored,
// as the session may have ended in the meantime.
void ServerCore::TooSlow(SessionId id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    End(it->second, net::DisconnectCause::TooSlow,
        "more than " + std::to_string(options_.maxQueuedMessagesPerPeer) +
            " messages waiting to be sent to it");
}

// Adds to two tallies: refusals_, which LogRefusals writes out and clears, and the metrics if
// there are any. The text is the key of both, so the same kind of refusal must use the same words
// everywhere.
void ServerCore::CountRefusal(const std::string& what, std::size_t count) {
    refusals_[what] += count;
    if (metrics_ != nullptr) metrics_->Refused(what, count);
}

// Writes at most one line a second. Three failed joins and one refused private room come out as "3
// failed joins, 1 private rooms past the guessing budget".
void ServerCore::LogRefusals(Clock::time_point now) {
    constexpr auto kEvery = std::chrono::seconds(1);
    if (now - refusalsSince_ < kEvery) return;
    if (!refusals_.empty()) {
        std::string summary;
        for (const auto& [what, count] : refusals_) {
            if (!summary.empty()) summary += ", ";
            summary += std::to_string(count) + " " + what;
        }
        spdlog::warn("refused in the last {:.1f} s: {}",
                     std::chrono::duration<double>(now - refusalsSince_).count(), summary);
        refusals_.clear();
    }
    // Moved on even when nothing was refused; otherwise the next summary would claim to cover the
    // quiet time before it as well.
    refusalsSince_ = now;
}

// The packet never reaches Received, so its session is ended from here, as for any other breach of
// the protocol.
void ServerCore::PacketTooLarge(SessionId id, std::size_t bytes) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    if (metrics_ != nullptr) metrics_->Dropped("packets over the size limit");
    Violation(it->second, "a packet of " + std::to_string(bytes) + " bytes, over the limit of " +
                              std::to_string(net::kMaxPacketBytes));
}

void ServerCore::TransportViolation(SessionId id, const std::string& reason) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    if (metrics_ != nullptr) metrics_->Dropped("frames against the transport's rules");
    Violation(it->second, reason);
}

// The connection is already gone: unlike End, this queues neither a goodbye nor a kick, and only
// clears up and tells the room.
void ServerCore::Disconnected(SessionId id, net::DisconnectCause cause) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    spdlog::info("{} disconnected: {}", Describe(it->second), net::ToString(cause));
    if (metrics_ != nullptr) metrics_->Disconnected(cause);
    Forget(it->second);
    Leave(it->second);
    sessions_.erase(it);
}

// Gives back what the session holds outside its room; Disconnected and End both call it before
// Leave and before the session is erased. A taken name that was not yet paid for is charged here,
// so hanging up after a creation found a name in use still costs an attempt.
void ServerCore::Forget(const Session& session) {
    if (session.takenName) FailedName(session);
    commons_->ForgetGuesser(GuesserOf(session));
    commons_->RemoveSession(session.host);
    if (leaderboards_ != nullptr && session.userName) leaderboards_->Forget(session.id);
}

// The periodic work, driven by the owner's loop. The tasks that should run less often keep their
// own time stamps and return early, so calling this too often does no harm.
void ServerCore::CheckDeadlines(Clock::time_point now) {
    now_ = now;
    PublishRoomLists(now);
    EndIdleSessions(now);
    LogRefusals(now);
    // Entries are not removed when a session greets or goes; they are sorted out once their time
    // is up. With a deadline of 5 s, a peer that connected at 10 s and greeted at 11 s is taken
    // from the queue after 15 s and left alone.
    while (!awaitingHello_.empty() && now - awaitingHello_.front().first > options_.helloDeadline) {
        const SessionId id = awaitingHello_.front().second;
        awaitingHello_.pop_front();
        auto it = sessions_.find(id);
        if (it != sessions_.end() && !it->second.greeted) {
            End(it->second, net::DisconnectCause::HelloDeadline, "no hello within the deadline");
        }
    }
}

void ServerCore::Shutdown() {
    // The ids are copied first because End erases from sessions_, which would invalidate an
    // iterator over it.
    std::vector<SessionId> all;
    for (const auto& [id, session] : sessions_) all.push_back(id);
    // Everyone hears of the shutdown before any room hears that a member left: a client that
    // reads "the other player left" first takes the end for the peer's departure.
    const net::Disconnect goodbye{net::DisconnectCause::ServerShutdown,
                                  "the server is shutting down"};
    for (SessionId id : all) Send(id, goodbye);
    for (SessionId id : all) {
        auto it = sessions_.find(id);
        if (it != sessions_.end()) {
            End(it->second, net::DisconnectCause::ServerShutdown, "the server is shutting down");
        }
    }
}

// Checks whether the message fits the state of the session before any handler sees it. The states
// follow one another: not greeted, greeted while the identity is checked, perhaps awaiting a
// legacy proof, then welcomed. A message out of turn ends the session.
void ServerCore::Dispatch(Session& session, const net::ClientMessage& message) {
    if (!session.greeted && !std::holds_alternative<net::Hello>(message)) {
        Violation(session, "the first message must be a hello");
        return;
    }
    const bool proof = std::holds_alternative<net::LegacyProof>(message);
    // The first half demands that a proof comes exactly when one was asked for: while it is
    // awaited nothing else is accepted, and at other times a proof is refused. The second half
    // refuses everything else between hello and welcome. The first hello passes, as the session is
    // not greeted yet.
    if (proof != session.awaitingLegacyProof || (!proof && session.greeted && !session.welcomed)) {
        Violation(session,
                  proof ? "a legacy proof that was not asked for" : "a message before the welcome");
        return;
    }
    // A watcher's game state would be a forgery: it plays no part in the match.
    if (session.watching && (std::holds_alternative<net::Instantiate>(message) ||
                             std::holds_alternative<net::DestroyObject>(message) ||
                             std::holds_alternative<net::ObjectState>(message) ||
                             std::holds_alternative<net::QuickChat>(message))) {
        Violation(session, "a watcher sent game state, which is forged");
        return;
    }
    // A lambda naming the exact type wins over the generic one, so the last catches what has no
    // handler of its own, which is meant for the leaderboard requests. A new message type without
    // a line here would silently end up in OnLeaderboard.
    std::visit(Overloaded{
                   [&](const net::Hello& m) { OnHello(session, m); },
                   [&](const net::WatchRoom& m) { OnWatchRoom(session, m); },
                   [&](const net::LegacyProof& m) { OnLegacyProof(session, m); },
                   [&](const net::JoinLobby&) { OnJoinLobby(session); },
                   [&](const net::RoomListPage& m) { OnRoomListPage(session, m); },
                   [&](const net::QuickChat& m) { OnQuickChat(session, m); },
                   [&](const net::CreateRoom& m) { OnCreateRoom(session, m); },
                   [&](const net::JoinRoom& m) { OnJoinRoom(session, m); },
                   [&](const net::LeaveRoom&) { OnLeaveRoom(session); },
                   [&](const net::Instantiate& m) { OnInstantiate(session, m); },
                   [&](const net::DestroyObject& m) { OnDestroy(session, m); },
                   [&](const net::ObjectState& m) { OnState(session, m); },
                   [&](const auto&) { OnLeaderboard(session, message); },
               },
               message);
}

// Records what the client says of itself and decides whether the welcome can go out at once. A
// claim that fails its signature does not end the session: the player is welcomed as unverified.
// Only a well-signed claim with a store to check it delays the welcome.
void ServerCore::OnHello(Session& session, const net::Hello& hello) {
    if (session.greeted) {
        Violation(session, "a second hello");
        return;
    }
    session.greeted = true;
    session.gameVersion = hello.gameVersion;
    session.nickname = hello.nickname;
    session.clientNonce = hello.clientNonce;
    std::string identity = "no identity";
    bool checking = false;
    if (const auto& claim = hello.identity) {
        session.userName = claim->userName;
        const auto& serverKey = key_->Public();
        // The signature covers this session's random challenge and the server's key, so one
        // recorded in another session or made for another server does not verify here.
        const bool signedHere = identity::Verify(
            claim->publicKey,
            identity::HelloTranscript(session.challenge, serverKey, claim->userName,
                                      claim->publicKey, hello.clientNonce),
            claim->signature);
        if (!signedHere) {
            identity =
                "identity " + Quoted(claim->userName) + " refused: not signed for this session";
        } else if (leaderboards_ == nullptr) {
            identity = "identity " + Quoted(claim->userName) + " not checked (no store)";
        } else {
            session.userKey = claim->publicKey;
            // The worker logs the outcome; the welcome waits for it.
            leaderboards_->Verify(session.id, "peer " + std::to_string(session.id), claim->userName,
                                  claim->publicKey);
            identity = "identity " + Quoted(claim->userName) + " being checked";
            checking = true;
        }
    }
    spdlog::info("peer {} hello: nickname {} game version {}, {}", session.id,
                 Quoted(session.nickname), Quoted(session.gameVersion), identity);
    if (!checking) Welcome(session, false);
}

// Continues a hello once the store has answered. An answer for a session that has been welcomed
// already is ignored, so no one is welcomed twice. The outcome Legacy asks the client for one more
// proof and leaves the session unwelcomed.
void ServerCore::OnIdentityChecked(Session& session, const store::IdentityResult& result) {
    if (session.welcomed || !session.userName) return;
    if (result.outcome == store::IdentityCheck::Legacy) {
        session.awaitingLegacyProof = true;
        Send(session.id, net::LegacyProofRequest{result.salt});
        return;
    }
    Welcome(session, result.IsAllowed());
}

// Dispatch lets a proof through only after OnIdentityChecked asked for it, which it does only for
// a session with a user name; that is why *session.userName may be read here without a check.
void ServerCore::OnLegacyProof(Session& session, const net::LegacyProof& proof) {
    session.awaitingLegacyProof = false;
    // An empty proof is how a client says it has none. It may still play, but unverified.
    if (proof.proof.empty() || leaderboards_ == nullptr) {
        spdlog::info("{} has no proof of the name's older secret", Describe(session));
        Welcome(session, false);
        return;
    }
    const auto transcript = identity::LegacyTranscript(session.challenge, key_->Public(),
                                                       *session.userName, session.userKey);
    // No welcome is sent here: until an identity answer reaches OnIdentityChecked, the session
    // stays unwelcomed and Dispatch refuses whatever else it sends.
    leaderboards_->Move(session.id, "peer " + std::to_string(session.id), *session.userName,
                        session.userKey, transcript, proof.proof);
}

// Ends the handshake and opens the session to all other messages. `verified` may be true only for
// a session with a user name, since that name then replaces the nickname.
void ServerCore::Welcome(Session& session, bool verified) {
    session.welcomed = true;
    session.verified = verified;
    // A verified player is known by its name; anyone else giving it as a nickname shows as
    // unverified.
    if (verified) session.nickname = *session.userName;
    // The signed transcript includes the client's nonce and the verdict, so the client can tell
    // that the holder of the server key answered this very hello. It must be made before the nonce
    // is cleared below.
    const auto signature = key_->Sign(identity::WelcomeTranscript(session.challenge, key_->Public(),
                                                                  session.clientNonce, verified));
    Send(session.id, net::Welcome{verified, net::Bytes(signature.begin(), signature.end())});
    // Only the welcome signs it; thousands of sessions need not keep it.
    session.clientNonce = net::Bytes();
}

// Joining again while in the lobby is allowed and simply sends the page once more; only a session
// in a room, as player or watcher, breaks the rules by it.
void ServerCore::OnJoinLobby(Session& session) {
    if (session.room != nullptr) {
        Violation(session, "joined the lobby while in a room");
        return;
    }
    if (!session.inLobby) spdlog::info("{} joined the lobby", Describe(session));
    session.inLobby = true;
    Send(session.id, net::LobbyJoined{});
    // Brings the shared listing up to date with this worker's own changes first; the newcomer
    // would otherwise see a list that may lag by an interval.
    PublishDueListings();
    SendPage(session.id, PageOf(ListedRooms(session.gameVersion), session.lobbyPage));
}

void ServerCore::OnRoomListPage(Session& session, const net::RoomListPage& request) {
    // Remembered outside the lobby too, so that a later join of the lobby shows this page. The
    // number is stored as it came and put into range by PageOf each time, because the count of
    // pages changes.
    session.lobbyPage = request.page;
    if (!session.inLobby) return;
    PublishDueListings();
    SendPage(session.id, PageOf(ListedRooms(session.gameVersion), session.lobbyPage));
}

// Cuts one page out of the whole list. With 10 rooms a page, 23 rooms make (23 + 9) / 10 = 3
// pages; a request for page 7 becomes page 2, which starts at room 20 and holds the last three. An
// empty list still has one page, so the clamp keeps a valid range.
ServerCore::LobbyPage ServerCore::PageOf(const std::vector<ListedRoom>& all, std::int32_t page) {
    const auto perPage = static_cast<std::int32_t>(net::kRoomsPerPage);
    const auto rooms = static_cast<std::int32_t>(all.size());
    LobbyPage one;
    one.details.pageCount = std::max(1, (rooms + perPage - 1) / perPage);
    one.details.page = std::clamp(page, 0, one.details.pageCount - 1);
    const std::int32_t first = one.details.page * perPage;
    for (std::int32_t i = first; i < std::min(rooms, first + perPage); ++i) {
        // One bit for each place on the page, counted from its first room: the third room of a
        // page sets bit 2, whatever its index in the whole list.
        if (all[i].ownerVerified) one.details.ownerVerified |= 1u << (i - first);
        one.list.rooms.push_back(all[i].info);
    }
    return one;
}

void ServerCore::SendPage(SessionId to, const LobbyPage& page) {
    Send(to, page.list);
    Send(to, page.details);
}

// Runs once on a server alone and twice in a fleet. The first pass makes the checks that cost
// nothing, parks the request and asks the directory; DeliverFleetAnswers calls again with
// `claimed` set. The second pass skips the charges and the choice of worker, but repeats the
// checks whose outcome may have changed while the directory answered.
void ServerCore::OnCreateRoom(Session& session, const net::CreateRoom& create, bool claimed) {
    auto fail = [&](net::RoomError code, const std::string& message) {
        // A line per taken name would log every guess of a PIN.
        if (code == net::RoomError::NameTaken)
            CountRefusal("creations of a taken room name");
        else
            spdlog::info("{} could not create room {}: {}", Describe(session), Quoted(create.name),
                         message);
        Send(session.id, net::CreateRoomFailed{static_cast<std::int32_t>(code), message});
    };
    // The claim the directory gave this worker goes back when the room is not made after all.
    auto unclaim = [&] {
        if (claimed) fleet_->Release(session.gameVersion, create.name);
    };
    if (session.room != nullptr) {
        unclaim();
        return fail(net::RoomError::AlreadyInRoom, "already in a room");
    }
    if (session.fleetRequest && !claimed)
        return fail(net::RoomError::AlreadyInRoom, "a room request is under way");
    // These two checks need no unclaim(): a claimed creation is the same request again and has
    // passed them before the name was claimed.
    if (create.name.empty()) return fail(net::RoomError::InvalidOptions, "the room name is empty");
    if (create.maxPlayers < 1 || create.maxPlayers > net::kMaxPlayersPerRoom) {
        return fail(net::RoomError::InvalidOptions,
                    "a room holds 1 to " + std::to_string(net::kMaxPlayersPerRoom) + " players");
    }
    if (!claimed) ChargeTakenName(session);
    if (!claimed && SentElsewhere(session, create.name)) return;
    // A taken name tells that a PIN is in use: creations count against the guessing budget.
    if (!claimed && !MayTryName(session))
        return fail(net::RoomError::NameTaken, "a room with this name exists");
    RoomKey key{session.gameVersion, create.name};
    if (rooms_.count(key) != 0) {
        unclaim();
        ChargeTakenName(session);
        // Not charged yet. If the next request is a join of this very name, as with players who
        // create or else join, OnJoinRoom waives the charge when it gets in; ChargeTakenName
        // collects it otherwise.
        session.takenName = create.name;
        return fail(net::RoomError::NameTaken, "a room with this name exists");
    }
    if (rooms_.size() >= options_.maxRooms) {
        unclaim();
        return fail(net::RoomError::TooManyRooms, "the server holds too many rooms");
    }
    if (fleet_ != nullptr && !claimed) {
        // Refused here, the directory need not hear of it.
        if (!commons_->HasRoomFor(session.host, Trusted(session))) {
            CountRefusal("rooms over the per-address limit");
            return fail(net::RoomError::TooManyRooms, "this address holds too many rooms");
        }
        // The name must be free on every server of the fleet: the directory decides.
        session.fleetRequest = std::make_unique<const net::ClientMessage>(create);
        fleet_->Claim(worker_, session.id, session.gameVersion, create.name,
                      commons_->Port(worker_), commons_->WebSocketPort(worker_));
        return;
    }
    // Making private rooms one after another is guessing too: each made says a PIN is free.
    if (!create.visible && !commons_->TakePrivateRoom(GuesserOf(session), now_)) {
        unclaim();
        CountRefusal("private rooms past the guessing budget");
        return fail(net::RoomError::TooManyRooms,
                    "too many private rooms made lately; try again soon");
    }
    // The last check that can refuse. It counts the room against the creator's address, so any new
    // check that may fail belongs before it, or has to give that place back.
    if (!commons_->AddRoom(session.host, Trusted(session))) {
        unclaim();
        CountRefusal("rooms over the per-address limit");
        return fail(net::RoomError::TooManyRooms, "this address holds too many rooms");
    }
    auto room =
        std::make_unique<Room>(session.gameVersion, create.name, create.visible, create.open,
                               create.maxPlayers, commons_->NextRoomSequence(), session.host);
    // The reference stays good after the move below: the map takes over the pointer, while the
    // Room itself stays where it is.
    Room& created = *room;
    rooms_.emplace(std::move(key), std::move(room));
    spdlog::info("room {} (game version {}, {}, {}, {} players) created by {}",
                 Quoted(created.Name()), Quoted(created.GameVersion()),
                 created.Visible() ? "visible" : "hidden", created.Open() ? "open" : "closed",
                 created.MaxPlayers(), Describe(session));
    Enter(session, created, true);
}

// Finds the room here, sends the client to the worker responsible for the name, or asks the
// directory and is called again with `lookedUp` set. Failed tries are charged to the guessing
// budget; a join that gets in is free.
void ServerCore::OnJoinRoom(Session& session, const net::JoinRoom& join, bool lookedUp) {
    auto fail = [&](net::RoomError code, const std::string& message) {
        CountRefusal("failed joins");
        Send(session.id, net::JoinRoomFailed{static_cast<std::int32_t>(code), message});
    };
    // A missing, full or closed private room all answer alike, so that guesses tell nothing
    // about which PINs are in use; listed rooms say why.
    auto missing = [&] {
        // Cleared before the charge so that creating and then joining the same name costs one
        // attempt, not two.
        session.takenName.reset();
        FailedName(session);
        fail(net::RoomError::NotFound, "no such room");
    };
    // The join that follows a creation which found the name taken was paid for by nothing yet,
    // and costs nothing if it gets in.
    const bool afterTaken = session.takenName == join.name;
    if (!afterTaken) ChargeTakenName(session);
    if (session.room != nullptr) return fail(net::RoomError::AlreadyInRoom, "already in a room");
    if (session.fleetRequest)
        return fail(net::RoomError::AlreadyInRoom, "a room request is under way");
    if (!lookedUp && SentElsewhere(session, join.name)) return;
    if (!lookedUp && !afterTaken && !MayTryName(session))
        return fail(net::RoomError::NotFound, "no such room");
    auto it = rooms_.find(RoomKey{session.gameVersion, join.name});
    if (it == rooms_.end() && fleet_ != nullptr && !lookedUp) {
        // Perhaps on another server of the fleet.
        session.fleetRequest = std::make_unique<const net::ClientMessage>(join);
        fleet_->Find(worker_, session.id, session.gameVersion, join.name);
        return;
    }
    if (it == rooms_.end()) return missing();
    Room& room = *it->second;
    // Must come before the checks that name the reason: a hidden room that is full or closed has
    // to look just like one that does not exist.
    if (!room.Visible() && (!room.Open() || room.IsFull())) return missing();
    if (!room.Open() || room.IsFull()) ChargeTakenName(session);
    if (!room.Open()) return fail(net::RoomError::Closed, "the room is closed");
    if (room.IsFull()) return fail(net::RoomError::Full, "the room is full");
    session.takenName.reset();
    Enter(session, room, false);
}

// Follows the same two passes as OnJoinRoom, but adds the session as a watcher, not an occupant:
// it gets no actor and none of the relayed game state. Whether the room is open or full of players
// does not matter here, only its space for watchers.
void ServerCore::OnWatchRoom(Session& session, const net::WatchRoom& watch, bool lookedUp) {
    auto fail = [&](net::RoomError code, const std::string& message) {
        CountRefusal("failed watches");
        Send(session.id, net::JoinRoomFailed{static_cast<std::int32_t>(code), message});
    };
    if (session.room != nullptr) return fail(net::RoomError::AlreadyInRoom, "already in a room");
    if (session.fleetRequest)
        return fail(net::RoomError::AlreadyInRoom, "a room request is under way");
    if (!lookedUp && SentElsewhere(session, watch.name)) return;
    // A watch by name tries a name as a join does: private rooms' PINs are guessed either way.
    if (!lookedUp && !MayTryName(session)) return fail(net::RoomError::NotFound, "no such room");
    auto it = rooms_.find(RoomKey{session.gameVersion, watch.name});
    if (it == rooms_.end() && fleet_ != nullptr && !lookedUp) {
        // Perhaps on another server of the fleet.
        session.fleetRequest = std::make_unique<const net::ClientMessage>(watch);
        fleet_->Find(worker_, session.id, session.gameVersion, watch.name);
        return;
    }
    if (it == rooms_.end()) {
        FailedName(session);
        return fail(net::RoomError::NotFound, "no such room");
    }
    Room& room = *it->second;
    if (!room.HasWatcherSpace())
        return fail(net::RoomError::Full, "the room has as many watchers as it takes");
    session.inLobby = false;
    session.room = &room;
    session.watching = true;
    room.AddWatcher(session.id);
    spdlog::info("{} watches room {}", Describe(session), Quoted(room.Name()));
    Send(session.id, net::WatchJoined{room.Name(), room.Members(),
                                      static_cast<std::int32_t>(room.Watchers().size())});
    // Joining mid-match: the shots so far, then the end if it came.
    for (const net::MatchShot& shot : room.Match().Shots()) Send(session.id, shot);
    if (room.Match().Over()) Send(session.id, *room.Match().Over());
    CountWatchers(room);
}

void ServerCore::WatcherLeaves(Session& session) {
    Room& room = *session.room;
    room.RemoveWatcher(session.id);
    session.room = nullptr;
    session.watching = false;
    spdlog::info("{} stopped watching room {}", Describe(session), Quoted(room.Name()));
    CountWatchers(room);
}

void ServerCore::CountWatchers(const Room& room) {
    const net::Watchers count{static_cast<std::int32_t>(room.Watchers().size())};
    // Session ids start at 1, so an exception of 0 leaves no one out.
    SendToRoom(room, count, 0);
    SendToWatchers(room, count);
}

void ServerCore::SendToWatchers(const Room& room, const net::ServerMessage& message) {
    std::shared_ptr<const net::Bytes> bytes;
    for (SessionId watcher : room.Watchers()) {
        // Encoded at the first receiver and shared by the rest: a room without watchers costs no
        // encoding at all.
        if (!bytes) bytes = std::make_shared<const net::Bytes>(net::EncodeServerMessage(message));
        outgoing_.push_back(Outgoing{watcher, bytes});
    }
}

// Shows the watchers what a message or a departure changed in the match. When the match ends, it
// is also recorded if a shelf for records is configured, whether or not anyone watches; a failed
// recording is only logged.
void ServerCore::ShowWatchers(Room& room, const MatchWatch::Update& update) {
    for (const net::MatchShot& shot : update.shots) SendToWatchers(room, shot);
    if (!update.over) return;
    SendToWatchers(room, *update.over);
    store::ReplayShelf* records = commons_->MatchRecords();
    if (records == nullptr) return;
    std::string names[2];
    // The names must stand in the order of the fleets in the result, so each is looked up by its
    // actor number rather than taken from the order of the occupants.
    for (std::size_t i = 0; i < update.over->fleets.size() && i < 2; ++i)
        for (const Room::Occupant& o : room.Occupants())
            if (o.actor == update.over->fleets[i].actor) names[i] = o.nickname;
    const store::ReplayShelf::Kept kept =
        records->Keep(room.Match().Record(room.GameVersion(), names[0], names[1]));
    if (!kept.error.empty())
        spdlog::warn("room {}: the match was not recorded: {}", Quoted(room.Name()), kept.error);
    else
        spdlog::info("room {}: the match is recorded in {}", Quoted(room.Name()),
                     kept.file.string());
}

// Resumes the creations, joins and watches that were waiting for the directory. Each answer is
// matched to its session by id, and the parked request says which of the three it was.
void ServerCore::DeliverFleetAnswers() {
    if (fleet_ == nullptr) return;
    for (Fleet::Answer& answer : fleet_->TakeAnswers(worker_)) {
        auto it = sessions_.find(answer.session);
        if (it == sessions_.end() || !it->second.fleetRequest) {
            // The session went while the directory answered: a claim for it goes back.
            if (answer.kind == Fleet::Answer::Kind::Claimed)
                fleet_->Release(answer.gameVersion, answer.name);
            continue;
        }
        Session& session = it->second;
        // Copied out and cleared in one step. The slot has to be empty before the handler runs
        // again, as a join or watch would otherwise be refused because a request is under way.
        const net::ClientMessage request = *std::exchange(session.fleetRequest, nullptr);
        if (const auto* create = std::get_if<net::CreateRoom>(&request)) {
            switch (answer.kind) {
                case Fleet::Answer::Kind::Claimed:
                    OnCreateRoom(session, *create, true);
                    break;
                case Fleet::Answer::Kind::Taken:
                    ChargeTakenName(session);
                    session.takenName = create->name;
                    CountRefusal("creations of a taken room name");
                    Send(session.id,
                         net::CreateRoomFailed{static_cast<std::int32_t>(net::RoomError::NameTaken),
                                               "a room with this name exists"});
                    break;
                default:
                    spdlog::warn("{} could not create room {}: the fleet's directory: {}",
                                 Describe(session), Quoted(create->name), answer.error);
                    Send(session.id, net::CreateRoomFailed{
                                         static_cast<std::int32_t>(net::RoomError::TooManyRooms),
                                         "the room directory cannot be reached; try again"});
                    break;
            }
            continue;
        }
        const auto* watch = std::get_if<net::WatchRoom>(&request);
        const std::string& name =
            watch != nullptr ? watch->name : std::get<net::JoinRoom>(request).name;
        // The address and the main port together tell whether the entry names this worker.
        // Redirecting to itself would send the client round in a circle, so such an entry is
        // settled here instead.
        const bool here = answer.place && answer.place->host == advertiseHost_ &&
                          answer.place->port == commons_->Port(worker_);
        // The port must suit the session's own transport, as a WebSocket client cannot use the
        // ENet port. It is 0 when the other server offers no such door; the client is then
        // answered as if the room were not found.
        const std::uint16_t door =
            answer.place ? (session.webSocket ? answer.place->webSocketPort : answer.place->port)
                         : 0;
        if (answer.kind == Fleet::Answer::Kind::Found && !here && door != 0) {
            // Found on another server: the join gets in there.
            session.takenName.reset();
            Redirect(session, net::Redirect{answer.place->host, door, answer.place->serverKey});
            continue;
        }
        // A failed lookup is logged but still goes on to the second pass, which looks in this
        // worker's own rooms and answers the client either way.
        if (answer.kind == Fleet::Answer::Kind::Failed)
            spdlog::warn("{} could not {} room {}: the fleet's directory: {}", Describe(session),
                         watch != nullptr ? "watch" : "join", Quoted(name), answer.error);
        // Missing, or a stale entry naming this worker: the room is not there.
        if (watch != nullptr)
            OnWatchRoom(session, *watch, true);
        else
            OnJoinRoom(session, std::get<net::JoinRoom>(request), true);
    }
}

bool ServerCore::Trusted(const Session& session) const {
    return std::find(options_.trustedAddresses.begin(), options_.trustedAddresses.end(),
                     session.host) != options_.trustedAddresses.end();
}

// Names who is charged for guessing. Each worker numbers its sessions from 1 and all share the
// commons, so the worker is part of the name: session 17 of worker 2 is "2:17" and not confused
// with "1:17".
Guesser ServerCore::GuesserOf(const Session& session) const {
    return {session.host, Trusted(session),
            std::to_string(worker_) + ":" + std::to_string(session.id)};
}

// Asks whether the budget still allows a try and counts the refusal; it charges nothing itself.
// The callers answer a refusal with the same words as a real failure, so a client cannot tell the
// two apart.
bool ServerCore::MayTryName(const Session& session) {
    if (commons_->MayTryName(GuesserOf(session), now_)) return true;
    CountRefusal("joins by name past the guessing budget");
    return false;
}

void ServerCore::FailedName(const Session& session) {
    commons_->FailedName(GuesserOf(session), now_);
}

// Collects for a taken name that was not followed by a join of it, then forgets it, so that it is
// charged only once.
void ServerCore::ChargeTakenName(Session& session) {
    if (session.takenName) FailedName(session);
    session.takenName.reset();
}

// Tells the client to go to the worker responsible for this game version and name. On true the
// redirect is already queued and the caller must stop. It comes before the guessing budget, so a
// request that belongs elsewhere is not held against the session here.
bool ServerCore::SentElsewhere(const Session& session, const std::string& roomName) {
    const std::size_t owner = commons_->WorkerFor(session.gameVersion, roomName);
    if (owner == worker_) return false;
    const auto& serverKey = key_->Public();
    // The name alone decides: the answer tells nothing of whether the room exists.
    Redirect(session,
             net::Redirect{
                 "", session.webSocket ? commons_->WebSocketPort(owner) : commons_->Port(owner),
                 net::Bytes(serverKey.begin(), serverKey.end())});
    return true;
}

void ServerCore::Redirect(const Session& session, net::Redirect redirect) {
    Send(session.id, redirect);
    if (metrics_ != nullptr) metrics_->Redirected();
}

// Always answers, even to a session in no room: the room may have closed under a watcher while its
// request was on the way.
void ServerCore::OnLeaveRoom(Session& session) {
    if (session.room != nullptr) Leave(session);
    Send(session.id, net::RoomLeft{});
}

void ServerCore::OnInstantiate(Session& session, const net::Instantiate& instantiate) {
    // Messages for a room the client has just left may still be on their way.
    if (session.room == nullptr) return;
    Room& room = *session.room;
    // Objects can only be made in one's own name, because the later checks on state and
    // destruction rely on the recorded owner.
    if (instantiate.owner != session.actor) {
        Violation(session, "instantiated an object for another owner");
        return;
    }
    if (!room.CanInstantiate(session.actor, instantiate.objectId)) {
        Violation(session, "object id " + std::to_string(instantiate.objectId) +
                               " is outside its range, in use, or over the room's limit");
        return;
    }
    room.AddObject(instantiate);
    spdlog::info("{} instantiated {} as object {} in room {}", Describe(session),
                 Quoted(instantiate.templateName), instantiate.objectId, Quoted(room.Name()));
    Relay(room, instantiate, session.id);
}

void ServerCore::OnDestroy(Session& session, const net::DestroyObject& destroy) {
    if (session.room == nullptr) return;
    Room& room = *session.room;
    // Points into the room, so the owner is checked before RemoveObject; the relay below uses the
    // message instead. An object already gone is no offence, since messages may cross.
    const net::Instantiate* object = room.FindObject(destroy.objectId);
    if (object == nullptr) return;
    if (object->owner != session.actor) {
        Violation(session, "destroyed an object it does not own");
        return;
    }
    room.RemoveObject(destroy.objectId);
    spdlog::info("{} destroyed object {} in room {}", Describe(session), destroy.objectId,
                 Quoted(room.Name()));
    Relay(room, destroy, session.id);
}

void ServerCore::OnState(Session& session, const net::ObjectState& state) {
    // A tick can cross the owner's own leaving or destroy on the way.
    const net::Instantiate* object =
        session.room != nullptr ? session.room->FindObject(state.objectId) : nullptr;
    if (object == nullptr) {
        if (metrics_ != nullptr) metrics_->Dropped("state for no room or object");
        return;
    }
    Room& room = *session.room;
    if (object->owner != session.actor) {
        Violation(session, "sent state for an object it does not own");
        return;
    }
    if (state.transform) room.SetObjectTransform(state.objectId, *state.transform);
    ++relayedStates_;
    Relay(room, state, session.id);
    // Only the cube's state carries what the match is followed by. Watchers get the shots drawn
    // from it, never the state itself, which Relay sends to the players alone.
    if (object->templateName == MatchWatch::kCubeTemplate)
        ShowWatchers(room, room.Match().OnCubeState(session.actor, state.values, state.transform));
}

void ServerCore::OnQuickChat(Session& session, const net::QuickChat& chat) {
    if (session.room == nullptr) {
        if (metrics_ != nullptr) metrics_->Dropped("quick chat outside a room");
        return;
    }
    // A line a second is a conversation; more is a flood the others would only have to read.
    constexpr auto kChatInterval = std::chrono::seconds(1);
    if (session.lastChatAt && now_ - *session.lastChatAt < kChatInterval) {
        if (metrics_ != nullptr) metrics_->Dropped("quick chat over one a second");
        return;
    }
    // Set only for a line that goes out, so dropped ones do not lengthen the wait: of lines at 0,
    // 0.6 and 1.1 s, the second is dropped and the third is sent.
    session.lastChatAt = now_;
    SendToRoom(*session.room, net::QuickChatFrom{session.actor, chat.phrase}, session.id);
}

// Hands a request to the store's worker, or answers with an error at once. A refusal never ends
// the session, and the metrics count only requests that were accepted.
void ServerCore::OnLeaderboard(Session& session, const net::ClientMessage& message) {
    auto refuse = [&](const std::string& why) {
        net::LeaderboardAnswer answer;
        answer.requestId = std::visit(
            [](const auto& m) -> std::uint32_t {
                // Copies the id of whichever request this is, so the client can match the error to
                // it; a message type without such a field compiles too and gives 0.
                if constexpr (requires { m.requestId; }) {
                    return m.requestId;
                } else {
                    return 0;
                }
            },
            message);
        answer.error = true;
        answer.errorText = why;
        Send(session.id, answer);
    };
    if (leaderboards_ == nullptr) return refuse("leaderboards are not served here");
    if (!session.leaderboardBucket.Take(now_)) {
        CountRefusal("leaderboard requests over the budget");
        return refuse("too many leaderboard requests; try again in a moment");
    }
    if (leaderboards_->Pending() >= options_.maxPendingLeaderboardJobs) {
        CountRefusal("leaderboard requests while the store is busy");
        return refuse("the leaderboards are busy; try again in a moment");
    }
    if (metrics_ != nullptr) {
        if (std::holds_alternative<net::LeaderboardWrite>(message))
            metrics_->LeaderboardWrite();
        else if (std::holds_alternative<net::LeaderboardRead>(message) ||
                 std::holds_alternative<net::LeaderboardReadNext>(message))
            metrics_->LeaderboardRead();
    }
    leaderboards_->Request(session.id, message, session.userName);
}

// Puts the session into the room as a player, both for the creator and for those who join. The
// caller has checked that there is space and that the session is in no room.
void ServerCore::Enter(Session& session, Room& room, bool created) {
    session.inLobby = false;
    session.room = &room;
    session.actor = room.Add(session.id, session.nickname, session.verified);
    spdlog::info("{} joined room {} as actor {}{}{}", Describe(session), Quoted(room.Name()),
                 session.actor, session.verified ? ", verified by its key" : ", unverified",
                 room.MasterActor() == session.actor ? " (master client)" : "");
    // The newcomer's own view goes out first; the others hear of the arrival separately and the
    // newcomer is left out of that.
    Send(session.id, room.JoinedMessage(session.actor, created));
    const net::PlayerEntered entered{
        net::Member{session.actor, session.nickname, session.verified}};
    SendToRoom(room, entered, session.id);
    SendToWatchers(room, entered);
    if (!room.Watchers().empty())
        Send(session.id, net::Watchers{static_cast<std::int32_t>(room.Watchers().size())});
    PublishRoomList(room.GameVersion());
}

// Takes the session out of its room, as player or watcher, and does nothing without one. The room
// may be destroyed in here, so callers must not use it afterwards.
void ServerCore::Leave(Session& session) {
    if (session.room == nullptr) return;
    if (session.watching) return WatcherLeaves(session);
    Room& room = *session.room;
    // Copied because both are needed after their source is gone: the version once the room is
    // erased, the actor once the session's own is reset to 0.
    const std::string gameVersion = room.GameVersion();
    const std::int32_t actor = session.actor;
    Room::Departure departure = room.Remove(session.id);
    session.room = nullptr;
    session.actor = 0;
    spdlog::info("{} left room {}", Describe(session), Quoted(room.Name()));
    for (std::uint32_t objectId : departure.removedObjects) {
        SendToRoom(room, net::DestroyObject{objectId}, session.id);
    }
    const net::PlayerLeft left{net::Member{departure.occupant.actor, departure.occupant.nickname,
                                           departure.occupant.verified}};
    SendToRoom(room, left, session.id);
    SendToWatchers(room, left);
    ShowWatchers(room, room.Match().OnPlayerLeft(actor));
    if (departure.masterChanged) {
        spdlog::info("room {}: master client is now actor {}", Quoted(room.Name()),
                     room.MasterActor());
        SendToRoom(room, net::MasterClientChanged{room.MasterActor()}, session.id);
    }
    if (room.IsEmpty()) {
        // Its watchers are out of the room with it.
        for (SessionId watcher : std::vector<SessionId>(room.Watchers())) {
            auto it = sessions_.find(watcher);
            if (it == sessions_.end()) continue;
            it->second.room = nullptr;
            it->second.watching = false;
            Send(watcher, net::RoomLeft{});
        }
        spdlog::info("room {} (game version {}) removed: empty", Quoted(room.Name()),
                     Quoted(gameVersion));
        // Given back to the address that created the room, which need not be that of the last
        // player to leave it.
        commons_->RemoveRoom(room.CreatorHost());
        if (fleet_ != nullptr) fleet_->Release(gameVersion, room.Name());
        rooms_.erase(RoomKey{gameVersion, room.Name()});
    }
    PublishRoomList(gameVersion);
}

// Ends a session from the server's side: goodbye, kick, then the clean-up. The session is erased
// before this returns, so the reference the caller passed is dead and the caller must return
// without using it.
void ServerCore::End(Session& session, net::DisconnectCause cause, const std::string& reason,
                     bool quietly) {
    if (!quietly)
        spdlog::info("{} disconnected by the server: {}: {}", Describe(session),
                     net::ToString(cause), reason);
    // The reason is cut to the longest text a message may carry, as some reasons are put together
    // from variable parts.
    Send(session.id, net::Disconnect{cause, reason.substr(0, net::kMaxMessageTextBytes)});
    if (metrics_ != nullptr) metrics_->Disconnected(cause);
    const SessionId id = session.id;
    kicks_.push_back(Kick{id, cause});
    Forget(session);
    Leave(session);
    // Nothing the session sends after this is looked at.
    sessions_.erase(id);
}

void ServerCore::Violation(Session& session, const std::string& reason) {
    End(session, net::DisconnectCause::ProtocolViolation, reason);
}

// Rooms change far more often than a lobby needs to hear of it; the lists that changed go out
// together at most once an interval.
void ServerCore::PublishRoomList(const std::string& gameVersion) {
    roomListsDue_[gameVersion] = true;
}

void ServerCore::PublishRoomLists(Clock::time_point now) {
    // The time stamp moves only when something was new. After a quiet spell the first change
    // therefore goes out at the next call, and only the changes that follow it wait for the
    // interval.
    if (now - roomListsSentAt_ < options_.roomListInterval) return;
    PublishDueListings();
    // Read after this worker's own listings are published, so it covers them. Rooms of other
    // workers raise it too, which is how their changes reach the players in this lobby.
    const std::uint64_t generation = commons_->ListingGeneration();
    if (generation == listingGenerationSent_) return;
    listingGenerationSent_ = generation;
    roomListsSentAt_ = now;
    std::vector<std::string> versions;
    for (const auto& [id, session] : sessions_)
        if (session.inLobby &&
            std::find(versions.begin(), versions.end(), session.gameVersion) == versions.end())
            versions.push_back(session.gameVersion);
    for (const std::string& gameVersion : versions) SendRoomList(gameVersion);
}

void ServerCore::PublishDueListings() {
    // The marks are taken out as a whole and leave an empty set behind, so changes made from now
    // on count for the next round.
    for (const auto& [gameVersion, due] : std::exchange(roomListsDue_, {}))
        commons_->PublishListing(worker_, gameVersion, LocalListing(gameVersion));
}

void ServerCore::EndIdleSessions(Clock::time_point now) {
    constexpr auto kEvery = std::chrono::seconds(1);
    if (now - idleCheckedAt_ < kEvery) return;
    idleCheckedAt_ = now;
    std::vector<SessionId> idle;
    // Sessions that have not greeted are left to the hello deadline, and those in a room, watchers
    // included, may stay silent. The ids are gathered first because End erases from the map being
    // walked.
    for (const auto& [id, session] : sessions_)
        if (session.greeted && session.room == nullptr &&
            now - session.lastMessageAt > options_.idleTimeout)
            idle.push_back(id);
    for (SessionId id : idle) {
        auto it = sessions_.find(id);
        if (it != sessions_.end())
            End(it->second, net::DisconnectCause::Idle, "nothing sent for too long outside a room");
    }
}

// Compares the new list with the one sent last and sends each lobby session its page only if that
// page changed. A new room that merely raises the page count changes every page's details, so
// those pages go out again.
void ServerCore::SendRoomList(const std::string& gameVersion) {
    std::vector<ListedRoom> list = ListedRooms(gameVersion);
    auto published = publishedLists_.find(gameVersion);
    if (published != publishedLists_.end() && published->second == list) return;
    const std::vector<ListedRoom> before =
        published != publishedLists_.end() ? published->second : std::vector<ListedRoom>{};
    // Each page that changed is encoded once, whoever watches it; an unchanged one goes to no one.
    using Encoded = std::shared_ptr<const net::Bytes>;
    std::map<std::int32_t, std::pair<Encoded, Encoded>> pages;
    for (const auto& [id, session] : sessions_) {
        if (!session.inLobby || session.gameVersion != gameVersion) continue;
        // A page that did not change stays in the map with null pointers, so it is compared once
        // and not again for each session that looks at it.
        auto [page, added] = pages.try_emplace(session.lobbyPage);
        if (added) {
            const LobbyPage now = PageOf(list, session.lobbyPage);
            if (now != PageOf(before, session.lobbyPage)) {
                page->second = {std::make_shared<const net::Bytes>(net::EncodeServerMessage(now.list)),
                                std::make_shared<const net::Bytes>(
                                    net::EncodeServerMessage(now.details))};
            }
        }
        if (page->second.first) {
            outgoing_.push_back(Outgoing{id, page->second.first});
            outgoing_.push_back(Outgoing{id, page->second.second});
        }
    }
    if (list.empty()) {
        // A version without an entry counts as having had an empty list, so dropping it loses
        // nothing and versions no one plays any more do not pile up.
        publishedLists_.erase(gameVersion);
    } else {
        publishedLists_[gameVersion] = std::move(list);
    }
}

std::vector<ListedRoom> ServerCore::ListedRooms(const std::string& gameVersion) const {
    return commons_->Listing(gameVersion);
}

std::vector<ListedRoom> ServerCore::LocalListing(const std::string& gameVersion) const {
    std::vector<ListedRoom> listed;
    // The keys sort by game version first, so the rooms of one version lie side by side: the walk
    // starts at the first of them and stops at the first key of another version.
    for (auto it = rooms_.lower_bound(RoomKey{gameVersion, ""});
         it != rooms_.end() && it->first.first == gameVersion; ++it) {
        if (it->second->Visible())
            listed.push_back(ListedRoom{it->second->Info(), it->second->Sequence(),
                                        it->second->OwnerVerified()});
    }
    // Rooms a player can join come first, the longest waiting first: full or closed rooms
    // never push a waiting room out of the bounded list, and the oldest waiting room is the
    // first to be offered. The rest follow in creation order while the list has space.
    SortListing(listed);
    return listed;
}

// Only queues. The message is encoded right away, so later changes to what it was made from do not
// alter it.
void ServerCore::Send(SessionId to, const net::ServerMessage& message) {
    outgoing_.push_back(
        Outgoing{to, std::make_shared<const net::Bytes>(net::EncodeServerMessage(message))});
}

// Reaches the players only; watchers are not occupants and need SendToWatchers. The bytes are
// encoded once and shared by all receivers.
void ServerCore::SendToRoom(const Room& room, const net::ServerMessage& message, SessionId except) {
    std::shared_ptr<const net::Bytes> bytes;
    for (const Room::Occupant& occupant : room.Occupants()) {
        if (occupant.session == except) continue;
        if (!bytes) bytes = std::make_shared<const net::Bytes>(net::EncodeServerMessage(message));
        outgoing_.push_back(Outgoing{occupant.session, bytes});
    }
}

void ServerCore::Relay(const Room& room, const net::ServerMessage& message, SessionId from) {
    SendToRoom(room, message, from);
    if (metrics_ == nullptr) return;
    metrics_->Relayed();
    // One entry for each relayed message, not for each receiver, with the time at which the
    // message was read. Without metrics none are kept.
    relayReads_.push_back(now_);
}

// Before the hello there is no nickname to show, so only the number is given.
std::string ServerCore::Describe(const Session& session) const {
    if (!session.greeted) return "peer " + std::to_string(session.id);
    return "peer " + std::to_string(session.id) + " (" + Quoted(session.nickname) + ")";
}

}  // namespace salvo::server
