// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <deque>
#include <string>
#include <vector>

#include "board/BoardController.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"
#include "platform/net/NetworkService.h"

namespace salvo {

class GlobalController;
class SceneObject;
class TextMesh;

// Watching a room's match from a seat of one's own: both players' grids, each shot flying and
// landing as the server reports it, whose turn it is, the hits so far and the end with both
// fleets shown. For the players, it shows how many watch.
class MatchWatcher : public Component, public NetworkCallbacks {
public:
    static inline SceneSlot<MatchWatcher> Instance;

    GlobalController* globalController = nullptr;
    // Shown while watching: the status line and the button that shows the other grid.
    SceneObject* panel = nullptr;
    TextMesh* statusText = nullptr;
    // Beside the players' fleet panel: "2 watching".
    TextMesh* watchersText = nullptr;
    std::string gameVersion = "1";

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Watches the room of that name (a PIN for a private one), connecting first if need be.
    void Watch(const std::string& roomName);
    // As Watch, once the scene's first frame has run: for a start straight into watching.
    void WatchAfterStart(const std::string& roomName) { startWith_ = roomName; }
    // Leaves the room; the caller shows the menu.
    void StopWatching();
    // Shows the other player's grid.
    void SwitchGrid();
    [[nodiscard]] bool Watching() const { return watching_; }
    [[nodiscard]] int ShotsShown() const { return shotsShown_; }
    [[nodiscard]] bool MatchOver() const { return over_; }
    // Over, and its last missile has landed.
    [[nodiscard]] bool AllShown() const { return over_ && !flying_ && queue_.empty(); }
    // Why the server would not let this client watch; empty unless it refused.
    [[nodiscard]] const std::string& Refusal() const { return refusal_; }
    // The connection ended while watching or asking to, and not because this client left.
    [[nodiscard]] bool CutOff() const { return cutOff_; }

    void OnConnectedToMaster() override;
    void OnJoinRoomFailed(int code, const std::string& message) override;
    void OnWatchStarted(const std::string& roomName,
                        const std::vector<NetPlayer>& players) override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    void OnWatchedShot(const WatchedShot& shot) override;
    void OnWatchedMatchOver(int winnerActor, const std::vector<RevealedFleet>& fleets) override;
    void OnWatchersChanged(int count) override;
    void OnDisconnected(DisconnectCause cause) override;

private:
    struct Player {
        int actor = 0;
        std::string name;
        int hits = 0;
    };
    [[nodiscard]] Player* Find(int actor);
    [[nodiscard]] std::string NameOf(int actor) const;
    // A shot lands on the other player's fleet: the first player's grid, or the second's.
    [[nodiscard]] bool AtFirstPlayersFleet(const WatchedShot& shot) const;
    [[nodiscard]] BoardController::BoardSquareList* TargetOf(const WatchedShot& shot) const;
    void Begin();
    void LeaveSeat();
    // A shot flies to its square and lands after the missile's flight; shots that pile up (a
    // watcher who joined mid-match) land at once.
    void Fire(const WatchedShot& shot, bool animated);
    void Land();
    void ShowGrid(bool firstPlayersFleet);
    void Reveal();
    void ShowStatus();

    NetworkService* registeredWith_ = nullptr;
    std::string startWith_;
    std::string pending_;
    bool watching_ = false;
    bool asked_ = false;
    std::string refusal_;
    bool cutOff_ = false;
    bool over_ = false;
    std::string roomName_;
    std::vector<Player> players_;
    std::deque<WatchedShot> queue_;
    bool flying_ = false;
    double landsAt_ = 0.0;
    WatchedShot inFlight_;
    int shotsShown_ = 0;
    int turnActor_ = 0;
    int winner_ = 0;
    bool showingFirst_ = false;
    std::vector<RevealedFleet> revealed_;
};

}  // namespace salvo
