// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/GameRules.h"

namespace salvo {

class Scene;
class SceneObject;

// Plays games against the computer, or online matches against another player, the way a person
// would: it looks only at what the scene shows (which screens and buttons are up, the pins on
// the squares, the colours of the fleet panel, the multiplayer feedback line) and acts only by
// pointing the controller ray at objects and pulling the trigger.
class AutoplayBot {
public:
    enum class Online {
        // Games against the computer.
        None,
        // The private room named by the PIN: created, or joined when it exists.
        Private,
        // The first open room of the lobby, or a new open room when none is listed.
        Open,
    };

    struct Options {
        int games = 1;
        int difficulty = 3;
        uint64_t seed = 1;
        // A game that has not ended after this much game time counts as stuck.
        double maxGameSeconds = 3600.0;
        Online online = Online::None;
        std::string pin;
        // An online match whose battle has not begun this long after "Play online" (or the
        // rematch) was pressed, by the game's clock and the wall clock both, never starts.
        double maxWaitForMatchSeconds = 120.0;
    };

    struct GameResult {
        bool won = false;
        std::string score;
    };

    AutoplayBot(Scene& scene, Options options);

    // Looks at the scene and does at most one thing; call once before every frame.
    void Tick();

    [[nodiscard]] bool Done() const { return finished_ || stuck_; }
    [[nodiscard]] bool Stuck() const { return stuck_; }
    [[nodiscard]] const std::vector<GameResult>& Results() const { return results_; }

private:
    static constexpr int kSize = kGridSize;
    static constexpr int kFramesAfterPress = 3;
    static constexpr int kFramesToReadResult = 72;
    enum class Cell { Unknown, Hit, Miss };
    enum class Lobby { Start, Connecting, Choosing, Creating, JoiningPrivate, Joining };

    struct Shot {
        int col = 0;
        int row = 0;
        SceneObject* square = nullptr;
        unsigned long long firedFrame = 0;
    };

    [[nodiscard]] bool Visible(const std::string& name) const;
    [[nodiscard]] SceneObject* Find(const std::string& name) const;
    void Press(const std::string& name);
    // Opens the quick-chat panel, then presses the pending line's button: true while busy.
    bool SayPendingLine();
    void PressObject(const SceneObject& object);
    void Wait(int frames) { waitFrames_ = frames; }

    void StartGame();
    void ResetGame();
    // Online: the peer's cube is back home after standing on a square, which it does once the
    // peer has settled the match's last shot.
    [[nodiscard]] bool PeerSettled() const;
    void WatchPeerCube();
    void Place();
    void ChoosePlacement(int ship);
    void Fire();
    void FinishGame(bool won);
    void RecordResult(bool won, const std::string& score);

    void TickOnline();
    void WalkLobby();
    void ChooseRoom();
    // Types the bot's PIN on the pad, one key per call; false once the pad shows it.
    [[nodiscard]] bool TypePin(const std::string& pad);
    [[nodiscard]] SceneObject* FirstListedRoom() const;
    [[nodiscard]] std::string Feedback() const;
    void GiveUp(const std::string& why);
    void Leave();
    [[nodiscard]] std::string MatchLabel() const;

    [[nodiscard]] std::vector<SceneObject*> Squares(const char* screen,
                                                    const char* squareName) const;
    [[nodiscard]] static std::pair<int, int> SquareCoordinates(const SceneObject& square);
    void ReadEnemyGrid();
    void NoteSinkings();
    [[nodiscard]] std::pair<int, int> ChooseTarget();

    Scene& scene_;
    Options options_;
    mutable std::map<std::string, SceneObject*> found_;
    std::mt19937_64 random_;
    std::vector<GameResult> results_;
    bool stuck_ = false;
    bool finished_ = false;
    int waitFrames_ = 0;
    bool lowerRay_ = false;
    double gameStartTime_ = 0.0;
    bool inGame_ = false;

    // Placement: the orientation the rotate button has given (true along a row), and the squares
    // the bot's own ships cover.
    bool alongRow_ = true;
    std::array<std::array<bool, kSize>, kSize> occupied_{};
    struct Placement {
        int ship = -1;
        bool alongRow = true;
        int col = 0;
        int row = 0;
        std::vector<std::pair<int, int>> squares;
        bool clicked = false;
    };
    Placement placement_;
    int placeAttempts_ = 0;

    // Battle: what the pins show, which hits belong to ships already sunk, which ships are sunk.
    std::array<std::array<Cell, kSize>, kSize> cells_{};
    std::array<std::array<bool, kSize>, kSize> resolved_{};
    std::array<bool, 5> sunk_{};
    bool awaitingShot_ = false;
    Shot lastShot_;

    // Online: where the bot is on its way into a room, since when it waits for the battle, and
    // until when the step in hand may take.
    Lobby lobby_ = Lobby::Start;
    double matchWaitStart_ = 0.0;
    std::chrono::steady_clock::time_point matchWaitWallStart_;
    void StartMatchWait(double now);
    [[nodiscard]] bool MatchWaitOver(double now) const;
    std::chrono::steady_clock::time_point stepDeadline_{};
    bool battleSeen_ = false;
    // After the last match: when to press the back button, which leaves the room, once the
    // peer has settled the last shot.
    double leaveAt_ = -1.0;
    std::chrono::steady_clock::time_point lingerUntil_{};
    // The peer's cube stood on a square during this match: its return home is its match end.
    bool peerCubeAway_ = false;
    // A quick-chat line to say through the panel ("1" to "8"), empty when none; it greets the
    // peer when a battle starts and says "Good game." at its end.
    std::string chatLine_;
    bool greeted_ = false;
    bool leftRoom_ = false;
};

}  // namespace salvo
