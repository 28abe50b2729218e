// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "MatchWatch.h"

#include <algorithm>

namespace salvo::server {
namespace {

// Reconstructs a two-player match from the state ticks of the players' cubes. Each side's first
// non-empty placement becomes its fleet, and the match begins once both fleets are known. From
// then on a cube that moves to a new square is a shot, resolved against the opponent's remaining
// parts. The match ends when a fleet has no parts left, a player surrenders or one leaves; the
// outcome then blocks further shots until an unplaced tick resets everything for a rematch. Record
// has to be called before that reset, as it reads the same shots and outcome.
constexpr std::size_t kCubeValues = 7;
constexpr std::size_t kPieceLength = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a placement string ("T10101,..."); pieces that name no square are left out,
// as the game leaves them out.
std::vector<std::pair<std::string, std::pair<int, int>>> Parts(const std::string& placement) {
    std::vector<std::pair<std::string, std::pair<int, int>>> parts;
    std::size_t begin = 0;
    while (begin < placement.size()) {
        std::size_t end = placement.find(',', begin);
        if (end == std::string::npos) end = placement.size();
        const std::string piece = placement.substr(begin, end - begin);
        begin = end + 1;
        if (piece.size() < kPieceLength || !IsDigit(piece[2]) || !IsDigit(piece[3]) ||
            !IsDigit(piece[4]) || !IsDigit(piece[5]))
            continue;
        // "T10101" gives column 1 from "01" and row 1 from the last "01"; the second character is
        // not read.
        const int col = (piece[2] - '0') * 10 + (piece[3] - '0');
        const int row = (piece[4] - '0') * 10 + (piece[5] - '0');
        if (col < 1 || col > 10 || row < 1 || row > 10) continue;
        parts.push_back({piece.substr(0, 1), {col, row}});
    }
    return parts;
}

}  // namespace

// Finds the actor's side or adds it, up to two; a third actor gets null and its ticks are ignored.
// Adding may move the vector's elements, so call this before taking a pointer from OpponentOf.
MatchWatch::Side* MatchWatch::SideOf(std::int32_t actor) {
    for (Side& side : sides_)
        if (side.actor == actor) return &side;
    if (sides_.size() == 2) return nullptr;
    sides_.push_back(Side{});
    sides_.back().actor = actor;
    return &sides_.back();
}

MatchWatch::Side* MatchWatch::OpponentOf(std::int32_t actor) {
    for (Side& side : sides_)
        if (side.actor != actor) return &side;
    return nullptr;
}

// Keeps the sides and their last targets, so a cube still standing where it last fired does not
// count as a new shot in the next match.
void MatchWatch::Reset() {
    for (Side& side : sides_) {
        side.fleet.clear();
        side.afloat.clear();
        side.surrendered = false;
    }
    shots_.clear();
    shotTimes_.clear();
    over_.reset();
    started_ = false;
}

// The steady clock times the shots, unaffected by changes to the system time; the wall clock only
// dates the replay.
void MatchWatch::Begin() {
    started_ = true;
    startedAt_ = Clock::now();
    startedAtWall_ = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
}

// Fleets are listed in the order of the sides, and Record takes the first one listed as the
// replay's player. Setting the outcome is what stops OnCubeState from taking more shots.
net::MatchOver MatchWatch::Finish(std::int32_t winner) {
    net::MatchOver over;
    over.winnerActor = winner;
    for (const Side& side : sides_) over.fleets.push_back({side.actor, side.fleet});
    over_ = over;
    return over;
}

MatchWatch::Update MatchWatch::OnCubeState(std::int32_t actor,
                                           const std::vector<StreamValue>& values,
                                           const std::optional<net::Transform>& transform) {
    Update update;
    if (values.size() != kCubeValues) return update;
    const bool* placed = std::get_if<bool>(&values[0]);
    const std::string* placement = std::get_if<std::string>(&values[1]);
    const std::int32_t* col = std::get_if<std::int32_t>(&values[2]);
    const std::int32_t* row = std::get_if<std::int32_t>(&values[3]);
    const bool* surrendered = std::get_if<bool>(&values[6]);
    if (!placed || !placement || !col || !row || !surrendered) return update;
    Side* side = SideOf(actor);
    if (!side) return update;

    // A rematch clears the fleets: the next match starts from nothing.
    if (!*placed) {
        // A player still placing sends unplaced ticks too. Looking at their own fleet keeps those
        // ticks from wiping the one the opponent has already placed.
        if (over_ || !side->fleet.empty()) Reset();
        return update;
    }
    // Only the first placement counts; later ticks cannot change the fleet until a reset.
    if (side->fleet.empty() && !placement->empty()) {
        side->fleet = *placement;
        side->afloat = Parts(*placement);
        Side* opponent = OpponentOf(actor);
        if (opponent && !opponent->fleet.empty() && !started_) Begin();
    }
    if (over_) return update;
    if (*surrendered && !side->surrendered) {
        side->surrendered = true;
        Side* opponent = OpponentOf(actor);
        update.over = Finish(opponent ? opponent->actor : 0);
        return update;
    }
    if (!started_ || !transform) return update;
    const net::Vector3 at = transform->position;
    // Compared before the last target is overwritten, so repeated ticks on one square make one
    // shot. A return to the origin is stored too, so the same square can be fired at again after
    // it.
    const bool moved = at.x != side->lastTarget.x || at.y != side->lastTarget.y;
    side->lastTarget = at;
    // The cube stands on its shot's square; back at the origin, it stands for none.
    if (!moved || (at.x == 0.0f && at.y == 0.0f) || *col < 1 || *col > 10 || *row < 1 || *row > 10)
        return update;
    Side* target = OpponentOf(actor);
    if (!target) return update;
    net::MatchShot shot{actor, *col, *row, false, ""};
    const auto part =
        std::find_if(target->afloat.begin(), target->afloat.end(), [&](const auto& p) {
            return p.second == std::pair<int, int>{*col, *row};
        });
    if (part != target->afloat.end()) {
        shot.hit = true;
        // Copied first, because the erase below invalidates the iterator.
        const std::string ship = part->first;
        target->afloat.erase(part);
        // A ship is sunk when no part with its initial remains: with two "T" parts, the first hit
        // leaves one and the second reports "T".
        const bool sunk = std::none_of(target->afloat.begin(), target->afloat.end(),
                                       [&](const auto& p) { return p.first == ship; });
        if (sunk) shot.sunk = ship;
    }
    shots_.push_back(shot);
    // Kept in step with the shots, since Record pairs the two lists by index.
    shotTimes_.push_back(std::chrono::duration<double>(Clock::now() - startedAt_).count());
    update.shots.push_back(shot);
    if (target->afloat.empty()) update.over = Finish(actor);
    return update;
}

// Finish runs before the side is erased, so the outcome still includes the leaver's fleet. The
// remaining player, if known, is named the winner; otherwise it is 0.
MatchWatch::Update MatchWatch::OnPlayerLeft(std::int32_t actor) {
    Update update;
    if (started_ && !over_) {
        Side* remaining = OpponentOf(actor);
        update.over = Finish(remaining ? remaining->actor : 0);
    }
    std::erase_if(sides_, [actor](const Side& side) { return side.actor == actor; });
    return update;
}

store::Replay MatchWatch::Record(const std::string& gameVersion, const std::string& firstName,
                                 const std::string& secondName) const {
    store::Replay replay;
    replay.gameVersion = gameVersion;
    replay.kind = "server";
    replay.startedAt = startedAtWall_;
    replay.playerName = firstName;
    replay.opponentName = secondName;
    const std::int32_t first = over_ && !over_->fleets.empty() ? over_->fleets.front().actor : 0;
    if (over_)
        for (const net::FleetReveal& fleet : over_->fleets)
            (fleet.actor == first ? replay.playerFleet : replay.opponentFleet) = fleet.placement;
    for (std::size_t i = 0; i < shots_.size(); ++i)
        replay.shots.push_back(
            {shotTimes_[i], shots_[i].actor == first, shots_[i].col, shots_[i].row, shots_[i].hit});
    // With no shots fired, the first player counts as having started.
    replay.playerFirst = shots_.empty() || shots_.front().actor == first;
    if (over_) {
        const bool firstGaveUp = std::any_of(sides_.begin(), sides_.end(), [&](const Side& s) {
            return s.actor == first && s.surrendered;
        });
        // A surrender by the first player is looked at before the winner, as it would otherwise
        // read as "lost".
        replay.result = firstGaveUp ? "surrendered" : over_->winnerActor == first ? "won" : "lost";
    }
    return replay;
}

}  // namespace salvo::server
