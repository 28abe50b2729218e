// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "board/BoardSquare.h"
#include "desktop/XvfbChild.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"

namespace salvo {
namespace {

using namespace SceneNames;

// Frames between two key presses: the cursor's aim must reach the scene before the next key.
constexpr int kSettleFrames = 2;

// Plays a whole game against the computer with key presses alone: Tab and Enter on the menu,
// the arrow keys, Space and R on the placement grid, Enter for ready, the arrows and Space on
// the enemy grid. It steers by what the pointer is on, as a player watches the highlight. It
// knows where the computer's ships are, and misses once so the computer gets its turns too.
class KeyboardPlayer {
public:
    // Keeps only a reference, so the scene must outlive the player.
    explicit KeyboardPlayer(Scene& scene) : scene_(scene) {}

    // Runs once per frame and sends at most one key per call. After a key the next two calls only
    // count down, so a key sent in call 10 is followed by the next decision in call 13. The end
    // screens are checked first, so a finished game stops the run whatever else is still showing.
    void Tick() {
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        if (Visible(kWonScreen) || Visible(kLostScreen)) {
            won_ = Visible(kWonScreen);
            finished_ = true;
            scene_.SetQuitRequested();
        } else if (Visible(kMenuScreen)) {
            if (HoveredName() == kEasyButton) {
                Key(SDLK_RETURN);
                // At most 39 Tabs are sent. If none of them lands on the Easy button, the player
                // stays idle, the run ends at its frame limit and MenuChosen() is still false.
                menuChosen_ = true;
            } else if (++tabs_ < 40) {
                Key(SDLK_TAB);
            }
        } else if (Visible(kPlacementScreen)) {
            Place();
        } else if (Visible(kEnemyScreen)) {
            Fire();
        }
    }

    [[nodiscard]] bool Finished() const { return finished_; }
    [[nodiscard]] bool Won() const { return won_; }
    [[nodiscard]] bool MenuChosen() const { return menuChosen_; }
    [[nodiscard]] int PartsPlaced() const { return partsPlaced_; }
    [[nodiscard]] bool ReadyPressed() const { return readyPressed_; }
    [[nodiscard]] int Shots() const { return shots_; }

private:
    SceneObject* Find(const char* name) const { return scene_.FindByName(name); }
    bool Visible(const char* name) const {
        // A name that is not in the scene counts as not visible, so callers may ask about screens
        // that do not exist yet. An object under an inactive parent does not count either.
        const SceneObject* object = Find(name);
        return object && object->activeInHierarchy();
    }
    std::string HoveredName() const {
        const PointerTrigger* hovered = scene_.Pointer().Hovered();
        return hovered != nullptr ? hovered->gameObject().name : "";
    }

    // Goes into SDL's own queue, so the key takes the same way through the runner as one typed by
    // a person.
    void Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        waitFrames_ = kSettleFrames;
    }

    // Both grids use the same columns and rows, so the screen has to be given as well. That screen
    // must exist, and each live child with the given name must carry a BoardSquare, since neither
    // is checked for null.
    SceneObject* Square(const char* screen, const char* name, int col, int row) const {
        for (Transform* child : Find(screen)->transform().Children()) {
            SceneObject& object = child->Object();
            if (object.IsDestroyed() || object.name != name) continue;
            const auto* board = object.GetComponent<BoardSquare>();
            if (board->col == col && board->row == row) return &object;
        }
        return nullptr;
    }

    // One arrow towards the target, as the player sees it on screen; true when there already.
    bool StepTowards(const SceneObject& target) {
        // Sends one key per call and is called again until it returns true. It settles the column
        // first, then the row: a target three columns to the right and two rows down takes three
        // Rights and two Downs, and the sixth call returns true. Differences in x of up to 0.02
        // count as the same column.
        const PointerTrigger* hovered = scene_.Pointer().Hovered();
        if (hovered != nullptr && &hovered->gameObject() == &target) return true;
        if (hovered == nullptr) {
            // The cursor shows once an arrow is pressed.
            Key(SDLK_DOWN);
            return false;
        }
        const glm::vec3 from = hovered->transform().GetPosition();
        const glm::vec3 to = target.transform().GetPosition();
        constexpr float kHalfSquare = 0.02f;
        if (to.x > from.x + kHalfSquare)
            Key(SDLK_RIGHT);
        else if (to.x < from.x - kHalfSquare)
            Key(SDLK_LEFT);
        else if (to.y > from.y)
            Key(SDLK_UP);
        else
            Key(SDLK_DOWN);
        return false;
    }

    void Place() {
        if (Visible(kReadyButton)) {
            // Starts again from zero because this branch can run more than once while the ready
            // button shows. The count is read from the grid itself, not from the keys sent.
            partsPlaced_ = 0;
            for (Transform* child : Find(kPlacementScreen)->transform().Children())
                if (const auto* board = child->Object().GetComponent<BoardSquare>();
                    board != nullptr && board->hasPart)
                    ++partsPlaced_;
            Key(SDLK_RETURN);
            readyPressed_ = true;
            return;
        }
        int ship = -1;
        for (int i = 0; i < 5; ++i)
            if (Visible(kShipPanels[i])) ship = i;
        if (ship < 0) return;
        // The first four lie along odd rows around column 5; the destroyer, turned upright with
        // R, stands in column 9.
        if (ship == 4 && !rotated_) {
            // Sent once only, remembered in rotated_, since the panel stays visible while the
            // cursor travels and a further R would turn the ship again.
            Key(SDLK_r);
            rotated_ = true;
            return;
        }
        const int col = ship < 4 ? 5 : 9;
        // Ships 0 to 3 go to rows 1, 3, 5 and 7, which leaves an empty row between neighbours.
        // Ship 4 goes to row 5 of column 9.
        const int row = ship < 4 ? 2 * ship + 1 : 5;
        SceneObject* target = Square(kPlacementScreen, kPlacementSquare, col, row);
        ASSERT_NE(target, nullptr);
        if (StepTowards(*target)) Key(SDLK_SPACE);
    }

    void Fire() {
        // Keeps one target until its status leaves 0, which is the sign that the shot has landed,
        // and picks the next in the same call. Until then a fired shot is never repeated, so
        // shots_ counts each square once.
        if (target_ != nullptr) {
            const auto* board = target_->GetComponent<BoardSquare>();
            if (board->currentStatus == 0) {
                // Gives up on the 601st waiting call, about 30 seconds of game time at 20 steps a
                // second, so that a lost shot fails with a clear message instead of using up all
                // frames.
                if (fired_ && ++waitedForShot_ > 600) {
                    ADD_FAILURE() << "the shot at " << target_->name << " never landed";
                    scene_.SetQuitRequested();
                }
                if (fired_) return;
            } else {
                target_ = nullptr;
            }
        }
        if (target_ == nullptr) {
            target_ = ChooseTarget();
            fired_ = false;
            waitedForShot_ = 0;
        }
        // A disabled trigger takes no click. Pressing Space now would set fired_ with no shot
        // under way, and the player would wait for a landing that never comes.
        if (target_ == nullptr || !target_->GetComponent<PointerTrigger>()->enabled) return;
        if (StepTowards(*target_)) {
            Key(SDLK_SPACE);
            fired_ = true;
            ++shots_;
        }
    }

    // Skips squares that were already shot at. The first call returns a square without a part and
    // sets missed_ at once; later calls return only squares with a part, and null when none is
    // left.
    SceneObject* ChooseTarget() {
        for (Transform* child : Find(kEnemyScreen)->transform().Children()) {
            SceneObject& square = child->Object();
            const auto* board = square.GetComponent<BoardSquare>();
            if (square.IsDestroyed() || board == nullptr || board->currentStatus != 0) continue;
            // One miss first, then every part of their fleet.
            if (missed_ ? board->hasPart : !board->hasPart) {
                if (!board->hasPart) missed_ = true;
                return &square;
            }
        }
        return nullptr;
    }

    Scene& scene_;
    int waitFrames_ = 0;
    int tabs_ = 0;
    bool finished_ = false;
    bool won_ = false;
    bool menuChosen_ = false;
    bool rotated_ = false;
    int partsPlaced_ = 0;
    bool readyPressed_ = false;
    SceneObject* target_ = nullptr;
    bool fired_ = false;
    bool missed_ = false;
    int shots_ = 0;
    int waitedForShot_ = 0;
};

TEST(KeyboardPlayTest, AWholeGameIsPlayedWithTheKeyboardAlone) {
    SALVO_REQUIRE_DISPLAY();
    SetLogToStderr(false);
    LogCapture log;
    Settings settings = DefaultSettings();
    // A fixed seed keeps the computer's choices the same from run to run.
    settings.seed = 6;
    settings.playerName = "keys";
    settings.dataDir =
        (std::filesystem::temp_directory_path() / ("salvo-keys-" + std::to_string(::getpid())))
            .string();
    {
        // The session lives in an inner block so that it is destroyed before its data directory is
        // removed below.
        GameSession session(settings);
        KeyboardPlayer player(session.scene());
        DesktopOptions options;
        // Only a ceiling: 20000 frames of 1/20 second are 1000 seconds of game time, and the
        // player asks to quit as soon as an end screen shows.
        options.frames = 20000;
        options.fixedStep = 1.0 / 20.0;
        options.vsync = false;
        options.width = 640;
        options.height = 360;
        options.perFrame = [&player](Scene&) { player.Tick(); };
        ASSERT_EQ(RunDesktop(session.scene(), options), kDesktopOk);

        EXPECT_TRUE(player.MenuChosen()) << "Tab never reached the Easy button";
        EXPECT_EQ(player.PartsPlaced(), 17) << "all five ships stand on the placement grid";
        EXPECT_TRUE(player.ReadyPressed());
        ASSERT_TRUE(player.Finished()) << "the game did not end; shots fired: " << player.Shots();
        EXPECT_TRUE(player.Won());
        // 17 hits, one for each part of the fleet, and the one deliberate miss.
        EXPECT_EQ(player.Shots(), 18);
    }
    SetLogToStderr(true);
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up can't fail the test.
    std::filesystem::remove_all(settings.dataDir, ignored);
}

}  // namespace
}  // namespace salvo
