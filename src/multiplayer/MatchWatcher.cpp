// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MatchWatcher.h"

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "presentation/MoveSamToLocation.h"
#include "presentation/ScreenController.h"
#include "presentation/SoundController.h"
#include "rules/GameRules.h"

namespace salvo {
namespace {

// Network callbacks supply a watched match and Update plays it back. Watch asks for a room,
// OnWatchStarted fills the player list and Begin resets the match; reported shots are only queued,
// and Update sends them through Fire and Land one by one. The end of the match and the revealed
// fleets are likewise held until the queue is empty and nothing flies. The order of players_ ties
// players to grids: the first one's fleet is on playerSquares, the other's on enemnySquares.
constexpr double kFlightSeconds = 2.1;

// Falls back to "ship" when no fleet entry has this initial.
std::string ShipName(const std::string& initial) {
    for (const ShipKind& ship : kFleet)
        if (ship.initial == initial) return std::string(ship.name);
    return "ship";
}

void Announce(SoundController* sound, const std::string& initial) {
    if (!sound) return;
    if (initial == "T") sound->TransportDestroyed();
    if (initial == "B") sound->BattleshipDestroyed();
    if (initial == "C") sound->CruiserDestroyed();
    if (initial == "S") sound->SubmarineDestroyed();
    if (initial == "D") sound->DestroyerDestroyed();
}

}  // namespace

void MatchWatcher::Awake() {
    if (Instance == nullptr) Instance = this;
    if (NetworkService* network = scene().seams.network) {
        network->AddCallbackTarget(this);
        // Kept so that OnDestroy unregisters from the very service that was registered with.
        registeredWith_ = network;
    }
}

void MatchWatcher::OnDestroy() {
    if (registeredWith_) registeredWith_->RemoveCallbackTarget(this);
    if (Instance == this) Instance = nullptr;
}

void MatchWatcher::Watch(const std::string& roomName) {
    NetworkService* network = scene().seams.network;
    if (!network) return;
    Log("MatchWatcher: asking to watch room " + roomName);
    roomName_ = roomName;
    asked_ = true;
    // An earlier attempt's outcome must not be read as the result of this one.
    cutOff_ = false;
    refusal_.clear();
    if (network->IsConnected()) {
        network->WatchRoom(roomName);
        return;
    }
    // Not connected yet: the name waits here until OnConnectedToMaster sends the request.
    pending_ = roomName;
    network->SetGameVersion(gameVersion);
    network->ConnectUsingSettings();
}

void MatchWatcher::OnConnectedToMaster() {
    // Nothing pending means the connection was made for something other than watching. Taking the
    // name out below keeps a later reconnect from asking for the same room again.
    if (pending_.empty()) return;
    scene().seams.network->WatchRoom(std::exchange(pending_, {}));
}

void MatchWatcher::OnJoinRoomFailed(int code, const std::string& message) {
    // Only a watch asked for here answers; a player's failed join has its own feedback.
    if (!asked_ || watching_) return;
    asked_ = false;
    refusal_ = message;
    LogNotice("MatchWatcher: cannot watch room " + roomName_ + ": " + message);
    if (MultiplayerGameManager::instance && MultiplayerGameManager::instance->feedbackText)
        MultiplayerGameManager::instance->feedbackText->text = "Cannot watch: " + message;
}

void MatchWatcher::StopWatching() {
    if (!watching_) return;
    // Leaving the seat first clears watching_, so OnDisconnected does not leave it a second time.
    LeaveSeat();
    if (NetworkService* network = scene().seams.network) network->Disconnect();
}

// Drops the shots still to be shown, but keeps the players, the shot count and the match-over
// state, which stay readable until the next watch begins.
void MatchWatcher::LeaveSeat() {
    watching_ = false;
    queue_.clear();
    flying_ = false;
    if (panel) panel->SetActive(false);
}

// The pointer goes into players_, so it holds only until that list is changed.
MatchWatcher::Player* MatchWatcher::Find(int actor) {
    for (Player& player : players_)
        if (player.actor == actor) return &player;
    return nullptr;
}

std::string MatchWatcher::NameOf(int actor) const {
    for (const Player& player : players_)
        if (player.actor == actor) return player.name;
    return "A player";
}

void MatchWatcher::OnWatchStarted(const std::string& roomName,
                                  const std::vector<NetPlayer>& players) {
    if (!globalController) globalController = FindGlobalController(scene());
    roomName_ = roomName;
    asked_ = false;
    // The list must be complete before Begin, which names the grids from it.
    players_.clear();
    for (const NetPlayer& player : players)
        players_.push_back({player.actorNumber, player.nickName});
    watching_ = true;
    Begin();
}

// Resets everything about the match except who plays it. It runs when watching starts, and again
// when a second player arrives before the first shot.
void MatchWatcher::Begin() {
    over_ = false;
    winner_ = 0;
    turnActor_ = 0;
    shotsShown_ = 0;
    queue_.clear();
    flying_ = false;
    revealed_.clear();
    for (Player& player : players_) player.hits = 0;
    // With one player in the room, the second grid is titled "Waiting for a player".
    const auto fleetOf = [this](std::size_t i) {
        return i < players_.size() ? players_[i].name + "'s fleet"
                                   : std::string("Waiting for a player");
    };
    globalController->isMultiplayer = false;
    globalController->boardController->PrepareWatchGrids(fleetOf(0), fleetOf(1));
    ShowGrid(false);
    if (panel) panel->SetActive(true);
    if (MultiplayerGameManager::instance && MultiplayerGameManager::instance->feedbackText)
        MultiplayerGameManager::instance->feedbackText->text.clear();
    Log("MatchWatcher: watching room " + roomName_);
    ShowStatus();
}

void MatchWatcher::OnPlayerEnteredRoom(const NetPlayer& player) {
    if (!watching_) return;
    // An actor already listed is not added twice.
    if (!Find(player.actorNumber)) players_.push_back({player.actorNumber, player.nickName});
    // The second player's grid gets its name; nothing has been fired yet.
    if (players_.size() == 2 && shotsShown_ == 0 && queue_.empty()) Begin();
    ShowStatus();
}

// The player stays in players_, so the status line keeps the name and hits, and the grids keep
// their owners.
void MatchWatcher::OnPlayerLeftRoom(const NetPlayer& player) {
    if (!watching_) return;
    Log("MatchWatcher: " + player.nickName + " left the room");
    ShowStatus();
}

void MatchWatcher::OnWatchedShot(const WatchedShot& shot) {
    if (!watching_) return;
    // Nothing is shown here; Update takes shots from the queue in the order they were reported.
    queue_.push_back(shot);
}

void MatchWatcher::Update() {
    if (!startWith_.empty()) Watch(std::exchange(startWith_, {}));
    if (!watching_) return;
    // Landing comes before the loop, so the next queued shot can leave in the same frame.
    if (flying_ && scene().Clock().time >= landsAt_) Land();
    // Only the last waiting shot is animated. With three queued, the first two are popped while
    // others remain and land at once; the third empties the queue and flies, and flying_ then ends
    // the loop.
    while (!flying_ && !queue_.empty()) {
        const WatchedShot shot = queue_.front();
        queue_.pop_front();
        Fire(shot, queue_.empty());
    }
    if (!flying_ && queue_.empty() && !revealed_.empty()) Reveal();
}

void MatchWatcher::Reveal() {
    // Both fleets, once the last missile has landed.
    BoardController* board = globalController->boardController;
    for (const RevealedFleet& fleet : revealed_) {
        // A fleet whose actor is not the first player's goes to the second grid.
        const bool first = !players_.empty() && fleet.actor == players_.front().actor;
        auto& squares = first ? board->playerSquares : board->enemnySquares;
        BoardController::ApplyFleet(squares, fleet.placement);
        // RunStart is called just for squares still untouched, not for those where Land has shown
        // a result.
        for (const BoardController::BoardSquareList& record : squares)
            if (record.BoardSquare->currentStatus == kSquareUntouched) record.BoardSquare->RunStart();
    }
    revealed_.clear();
    ShowStatus();
}

// The shot carries its shooter, and the target is the other side. With players 1 and 2 listed in
// that order, a shot by 2 gives true and a shot by 1 gives false.
bool MatchWatcher::AtFirstPlayersFleet(const WatchedShot& shot) const {
    return players_.empty() || shot.actor != players_.front().actor;
}

BoardController::BoardSquareList* MatchWatcher::TargetOf(const WatchedShot& shot) const {
    BoardController* board = globalController->boardController;
    return BoardController::FindSquare(
        AtFirstPlayersFleet(shot) ? board->playerSquares : board->enemnySquares, shot.col,
        shot.row);
}

void MatchWatcher::Fire(const WatchedShot& shot, bool animated) {
    BoardController::BoardSquareList* target = TargetOf(shot);
    // A shot without a matching square is dropped: it neither flies nor counts as shown.
    if (!target) return;
    // The view follows the shot, overriding a grid picked through SwitchGrid.
    ShowGrid(AtFirstPlayersFleet(shot));
    // The shot has already left the queue, so Land reads it from this copy.
    inFlight_ = shot;
    if (animated && target->BoardSquare->SAM) {
        target->BoardSquare->SAM->targetObject = target->GO;
        target->BoardSquare->SAM->PerformFire();
        if (globalController->sound)
            globalController->sound->FiringFrom(
                target->BoardSquare->SAM->transform().GetPosition());
        flying_ = true;
        // A point in scene time, not a duration: fired at 10.0, the missile lands in the first
        // frame at or after 12.1.
        landsAt_ = scene().Clock().time + kFlightSeconds;
        turnActor_ = shot.actor;
        ShowStatus();
        return;
    }
    flying_ = true;
    Land();
}

void MatchWatcher::Land() {
    // Cleared first, because ShowStatus below words its line by it.
    flying_ = false;
    const WatchedShot& shot = inFlight_;
    if (BoardController::BoardSquareList* target = TargetOf(shot)) {
        // The server's report is what tells this grid a ship is here; the square is marked before
        // ShowResult runs. shipPart stays empty for a hit that sinks nothing.
        if (shot.hit) {
            target->BoardSquare->hasPart = true;
            target->BoardSquare->shipPart = shot.sunk;
        }
        target->BoardSquare->ShowResult(shot.hit, queue_.empty());
    }
    ++shotsShown_;
    if (Player* shooter = Find(shot.actor); shooter && shot.hit) ++shooter->hits;
    // A hit earns another shot; a miss hands the turn over.
    turnActor_ = shot.actor;
    // If player 1 misses, the turn goes to player 2; with nobody else listed it stays with the
    // shooter.
    if (!shot.hit)
        for (const Player& player : players_)
            if (player.actor != shot.actor) turnActor_ = player.actor;
    if (!shot.sunk.empty()) {
        // Sinkings in a backlog are logged but not voiced; only the last shot of the queue is
        // heard.
        if (queue_.empty()) Announce(globalController->sound, shot.sunk);
        Log("MatchWatcher: " + NameOf(shot.actor) + " sank the " + ShipName(shot.sunk));
    }
    ShowStatus();
}

void MatchWatcher::OnWatchedMatchOver(int winnerActor, const std::vector<RevealedFleet>& fleets) {
    if (!watching_) return;
    over_ = true;
    winner_ = winnerActor;
    // Held back for Update to reveal, since shots may still be queued or flying. A winner of 0
    // means nobody won.
    revealed_ = fleets;
    Log("MatchWatcher: the match is over; " +
        (winnerActor ? NameOf(winnerActor) + " won" : std::string("nobody won")));
    ShowStatus();
}

void MatchWatcher::OnWatchersChanged(int count) {
    if (!watchersText) return;
    // The players see who looks on; a watcher's own line says it too.
    watchersText->text = count > 0 && !watching_ ? std::to_string(count) + " watching" : "";
    if (watching_) ShowStatus();
}

void MatchWatcher::OnDisconnected(DisconnectCause cause) {
    if (watchersText) watchersText->text.clear();
    // Must be worked out before the two flags are cleared. A disconnect that comes while neither
    // is set leaves the earlier value alone.
    if (asked_ || watching_) cutOff_ = cause != DisconnectCause::ClientRequest;
    asked_ = false;
    if (watching_) LeaveSeat();
}

void MatchWatcher::SwitchGrid() {
    if (watching_) ShowGrid(!showingFirst_);
}

void MatchWatcher::ShowGrid(bool firstPlayersFleet) {
    showingFirst_ = firstPlayersFleet;
    BoardController* board = globalController->boardController;
    if (board->playerScreen) board->playerScreen->SetActive(firstPlayersFleet);
    if (board->enemyScreen) board->enemyScreen->SetActive(!firstPlayersFleet);
}

void MatchWatcher::ShowStatus() {
    if (!statusText) return;
    // Long names, "(unverified)" ones among them, take a line each: the panel is narrow.
    constexpr std::size_t kLongestLine = 30;
    std::string line = "Spectating";
    if (players_.size() >= 2) {
        // 9 is the length of " against ". Names of 12 and 9 characters make exactly 30 and share a
        // line; one more character splits them.
        const bool split = players_[0].name.size() + players_[1].name.size() + 9 > kLongestLine;
        line += "\n" + players_[0].name + (split ? "\nagainst " : " against ") + players_[1].name;
    } else if (players_.size() == 1)
        line += "\n" + players_[0].name + ", waiting for a player";
    // The result waits for the last missile; until then the turn line stays, so the status does
    // not give the end away early.
    if (over_ && !flying_ && queue_.empty())
        line += winner_ ? "\n" + NameOf(winner_) + " won the match" : "\nThe match ended";
    else if (turnActor_ != 0)
        line += "\n" + NameOf(turnActor_) + (flying_ ? " fires" : "'s turn");
    else if (players_.size() >= 2)
        line += "\nWaiting for the first shot";
    for (const Player& player : players_)
        line += "\n" + player.name + ": " + std::to_string(player.hits) +
                (player.hits == 1 ? " hit" : " hits");
    statusText->text = line;
}

}  // namespace salvo
