// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <chrono>
#include <string>

#include "app/AutoplayBot.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "scene/SalvoScene.h"

namespace salvo {

namespace {

using namespace SceneNames;

// The multiplayer controls, named as the scene builds them.
constexpr const char* kFeedbackText = "MultiplayerFeedbackText";
constexpr const char* kPrivateTickBox = "PrivateTickBox";
constexpr const char* kPrivateTick = "PrivateTick";
constexpr const char* kCreateGameButton = "CreateGameButton";
constexpr const char* kCreateGameScreen = "MultiplayerCreateGameScreen";
constexpr const char* kNewGamePinPad = "NewGamePinPad";
constexpr const char* kConfirmNewGameButton = "ConfirmNewGameButton";
constexpr const char* kJoinPrivateGameButton = "JoinPrivateGameButton";
constexpr const char* kJoinScreen = "MultiplayerJoinScreen";
constexpr const char* kJoinPinPad = "JoinPinPad";
constexpr const char* kConfirmJoinButton = "ConfirmJoinButton";
constexpr const char* kRoomListParent = "RoomListParent";
constexpr const char* kRoomListEntry = "RoomListEntry";
constexpr const char* kOnlineWonScreen = "MultiplayerWonScreen";
constexpr const char* kOnlineLostScreen = "MultiplayerLostScreen";
constexpr const char* kNoConnectionScreen = "NoConnectionScreen";
constexpr const char* kLostConnectionScreen = "LostConnectionScreen";

constexpr const char* kConnected = "Connected to multiplayer";
constexpr const char* kCreateFailed = "Failed to create game. Try a different password";
constexpr const char* kPeerLeft = " has left the game";

// These waits are for the server, so they are kept on the wall clock whatever the game's time
// scale: a room created again while the first answer is on its way fails, and the failure takes
// the creator out of its own room. The lobby sends its room list on joining; this long it may
// take to show.
constexpr std::chrono::steady_clock::duration kRoomList = std::chrono::milliseconds(1500);
// A room operation that shows no outcome in this time is tried again from the lobby.
constexpr std::chrono::steady_clock::duration kRoomStep = std::chrono::seconds(10);
// The peer settles the last shot 2.1 s after it reaches the peer; leaving earlier would take
// its result screen away. On a slow or lossy link the shot itself may take a while, so the bot
// stays until the peer's cube has gone home (its own match end), within a wall-clock bound.
constexpr double kLingerSeconds = 4.0;
constexpr auto kLongestLinger = std::chrono::seconds(60);
constexpr const char* kPeerCubeTag = "EnemyTargetCube";
constexpr int kFramesToSendLeave = 10;

std::chrono::steady_clock::time_point WallNow() { return std::chrono::steady_clock::now(); }

}  // namespace

std::string AutoplayBot::Feedback() const {
    const SceneObject* object = Find(kFeedbackText);
    const auto* text = object ? object->GetComponent<TextMesh>() : nullptr;
    return text ? text->text : std::string();
}

std::string AutoplayBot::MatchLabel() const {
    return "Online match " + std::to_string(results_.size() + 1);
}

void AutoplayBot::GiveUp(const std::string& why) {
    LogNotice(MatchLabel() + ": " + why);
    stuck_ = true;
}

void AutoplayBot::TickOnline() {
    const double now = scene_.Clock().time;
    if (SayPendingLine()) return;
    if (leaveAt_ >= 0.0) {
        if (now >= leaveAt_ && (PeerSettled() || std::chrono::steady_clock::now() >= lingerUntil_))
            Leave();
        return;
    }
    WatchPeerCube();
    if (Visible(kLostConnectionScreen)) {
        GiveUp("connection lost: " + Feedback());
        return;
    }
    const bool won = Visible(kOnlineWonScreen);
    if (won || Visible(kOnlineLostScreen)) {
        if (inGame_) {
            chatLine_ = "8";
            greeted_ = false;
            RecordResult(won, "");
            LogNotice("Online match " + std::to_string(results_.size()) + ": " +
                      (won ? "won" : "lost"));
            if (static_cast<int>(results_.size()) >= options_.games) {
                leaveAt_ = now + kLingerSeconds;
                lingerUntil_ = std::chrono::steady_clock::now() + kLongestLinger;
                return;
            }
            Wait(kFramesToReadResult);
            return;
        }
        // The next match: both players ask for it, and each places a fleet again.
        Press(std::string(won ? kOnlineWonScreen : kOnlineLostScreen) + "RematchButton");
        ResetGame();
        StartMatchWait(now);
        battleSeen_ = false;
        return;
    }
    if (!inGame_) {
        WalkLobby();
        return;
    }
    if (Visible(kMenuScreen) && Feedback().find(kPeerLeft) != std::string::npos) {
        GiveUp(Feedback());
        return;
    }
    battleSeen_ = battleSeen_ || Visible(kSurrenderButton);
    if (battleSeen_ && !greeted_) {
        greeted_ = true;
        chatLine_ = "1";
        return;
    }
    if (!battleSeen_ && MatchWaitOver(now)) {
        GiveUp("no match started after " +
               std::to_string(static_cast<long long>(options_.maxWaitForMatchSeconds)) + " s");
        return;
    }
    if (now - gameStartTime_ > options_.maxGameSeconds) {
        GiveUp("stuck, no end after " +
               std::to_string(static_cast<long long>(options_.maxGameSeconds)) + " s");
        return;
    }
    if (Visible(kPlacementScreen)) {
        Place();
        return;
    }
    // The enemy grid is up before the peer's fleet is known; the surrender button tells that
    // the battle is on.
    if (battleSeen_ && Visible(kEnemyScreen)) Fire();
}

bool AutoplayBot::SayPendingLine() {
    if (chatLine_.empty()) return false;
    if (!Visible("QuickChatButton")) {
        // Out of the room already: the line goes unsaid.
        chatLine_.clear();
        return false;
    }
    if (!Visible("QuickChatPanel")) {
        Press("QuickChatButton");
        return true;
    }
    Press("QuickChatLine" + chatLine_);
    chatLine_.clear();
    return true;
}

void AutoplayBot::WatchPeerCube() {
    const SceneObject* cube = scene_.FindWithTag(kPeerCubeTag);
    if (cube && cube->transform().GetPosition() != glm::vec3(0.0f)) peerCubeAway_ = true;
}

bool AutoplayBot::PeerSettled() const {
    if (!peerCubeAway_) return false;
    const SceneObject* cube = scene_.FindWithTag(kPeerCubeTag);
    return !cube || cube->transform().GetPosition() == glm::vec3(0.0f);
}

void AutoplayBot::StartMatchWait(double now) {
    matchWaitStart_ = now;
    matchWaitWallStart_ = std::chrono::steady_clock::now();
}

// The other player keeps its own pace: a faster game clock here does not make it come sooner,
// so the wait is over only when it is over by both clocks.
bool AutoplayBot::MatchWaitOver(double now) const {
    const std::chrono::duration<double> waited =
        std::chrono::steady_clock::now() - matchWaitWallStart_;
    return now - matchWaitStart_ > options_.maxWaitForMatchSeconds &&
           waited.count() > options_.maxWaitForMatchSeconds;
}

void AutoplayBot::WalkLobby() {
    const double now = scene_.Clock().time;
    if (lobby_ != Lobby::Start && MatchWaitOver(now)) {
        GiveUp("no match started after " +
               std::to_string(static_cast<long long>(options_.maxWaitForMatchSeconds)) + " s");
        return;
    }
    // Joining a room starts a new game: the placement screen is the first sign of the room.
    if (Visible(kPlacementScreen)) {
        ResetGame();
        battleSeen_ = false;
        Log(MatchLabel() + ": in a room, " + Feedback());
        return;
    }
    if (Visible(kNoConnectionScreen)) {
        GiveUp("no connection (the connectivity probe failed)");
        return;
    }
    switch (lobby_) {
        case Lobby::Start:
            if (!Visible(kMenuScreen)) return;
            StartMatchWait(now);
            lobby_ = Lobby::Connecting;
            Press(kMultiplayerButton);
            return;
        case Lobby::Connecting:
            if (Feedback() != kConnected) return;
            lobby_ = Lobby::Choosing;
            stepDeadline_ = WallNow() + kRoomList;
            return;
        case Lobby::Choosing:
            ChooseRoom();
            return;
        case Lobby::Creating:
            if (Feedback() == kCreateFailed) {
                // A room of that name exists: the private one is joined, the lobby looked at
                // again for an open one.
                lobby_ =
                    options_.online == Online::Private ? Lobby::JoiningPrivate : Lobby::Choosing;
                stepDeadline_ = WallNow() + (lobby_ == Lobby::Choosing ? kRoomList : kRoomStep);
                return;
            }
            if (WallNow() > stepDeadline_) lobby_ = Lobby::Choosing;
            return;
        case Lobby::JoiningPrivate:
            if (!Visible(kJoinScreen)) {
                Press(kJoinPrivateGameButton);
                return;
            }
            if (TypePin(kJoinPinPad)) return;
            Press(kConfirmJoinButton);
            lobby_ = Lobby::Joining;
            stepDeadline_ = WallNow() + kRoomStep;
            return;
        case Lobby::Joining:
            if (WallNow() > stepDeadline_) {
                lobby_ = Lobby::Choosing;
                stepDeadline_ = WallNow();
            }
            return;
    }
}

void AutoplayBot::ChooseRoom() {
    if (options_.online == Online::Open) {
        if (SceneObject* room = FirstListedRoom()) {
            PressObject(*room);
            Wait(kFramesAfterPress);
            lobby_ = Lobby::Joining;
            stepDeadline_ = WallNow() + kRoomStep;
            return;
        }
        if (WallNow() < stepDeadline_) return;
        // An open room is made without a PIN; the bot never types one in this mode.
        if (Visible(kPrivateTick)) {
            Press(kPrivateTickBox);
            return;
        }
        Press(kCreateGameButton);
        lobby_ = Lobby::Creating;
        stepDeadline_ = WallNow() + kRoomStep;
        return;
    }
    if (!Visible(kCreateGameScreen)) {
        Press(Visible(kPrivateTick) ? kCreateGameButton : kPrivateTickBox);
        return;
    }
    if (TypePin(kNewGamePinPad)) return;
    Press(kConfirmNewGameButton);
    lobby_ = Lobby::Creating;
    stepDeadline_ = WallNow() + kRoomStep;
}

bool AutoplayBot::TypePin(const std::string& pad) {
    const SceneObject* shown = Find(pad + "Pin");
    const auto* text = shown ? shown->GetComponent<TextMesh>() : nullptr;
    if (!text) return false;
    const std::string& typed = text->text;
    if (typed == options_.pin) return false;
    // The game keeps what was typed before; what does not lead to the PIN is deleted first.
    if (options_.pin.compare(0, typed.size(), typed) == 0)
        Press(pad + "Key" + options_.pin[typed.size()]);
    else
        Press(pad + "Delete");
    return true;
}

SceneObject* AutoplayBot::FirstListedRoom() const {
    SceneObject* list = Find(kRoomListParent);
    if (!list || !list->activeInHierarchy()) return nullptr;
    for (Transform* child : list->transform().Children())
        if (!child->Object().IsDestroyed() && child->Object().name == kRoomListEntry &&
            child->Object().activeInHierarchy())
            return &child->Object();
    return nullptr;
}

void AutoplayBot::Leave() {
    // The back button leaves the room; the program ends a few frames later, once the
    // disconnect has gone out.
    if (!leftRoom_) {
        leftRoom_ = true;
        Press(kBackButton);
        Wait(kFramesToSendLeave);
        return;
    }
    finished_ = true;
}

}  // namespace salvo
