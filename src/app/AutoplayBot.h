#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace salvo {

class Scene;
class SceneObject;

// Plays games against the computer the way a person would: it looks only at what the scene
// shows (which screens and buttons are up, the pins on the squares, the colours of the fleet
// panel) and acts only by pointing the controller ray at objects and pulling the trigger.
class AutoplayBot {
public:
    struct Options {
        int games = 1;
        int difficulty = 3;
        uint64_t seed = 1;
        // A game that has not ended after this much game time counts as stuck.
        double maxGameSeconds = 3600.0;
    };

    struct GameResult {
        bool won = false;
        std::string score;
    };

    AutoplayBot(Scene& scene, Options options);

    // Looks at the scene and does at most one thing; call once before every frame.
    void Tick();

    [[nodiscard]] bool Done() const {
        return static_cast<int>(results_.size()) >= options_.games || stuck_;
    }
    [[nodiscard]] bool Stuck() const { return stuck_; }
    [[nodiscard]] const std::vector<GameResult>& Results() const { return results_; }

private:
    static constexpr int kSize = 10;
    enum class Cell { Unknown, Hit, Miss };
    enum class Phase { Menu, Placing, Battle, GameOver };

    struct Shot {
        int col = 0;
        int row = 0;
        SceneObject* square = nullptr;
        unsigned long long firedFrame = 0;
    };

    [[nodiscard]] bool Visible(const char* name) const;
    [[nodiscard]] SceneObject* Find(const char* name) const;
    void Press(const char* name);
    void PressObject(const SceneObject& object);
    void Wait(int frames) { waitFrames_ = frames; }

    void StartGame();
    void Place();
    void ChoosePlacement(int ship);
    void Fire();
    void FinishGame(bool won);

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
};

}  // namespace salvo
