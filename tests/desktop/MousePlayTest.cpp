// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "board/BoardSquare.h"
#include "desktop/XvfbChild.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/WindowView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"

namespace salvo {
namespace {

using namespace SceneNames;

// Frames between moving the mouse and pressing it: the pointer must enter a square (which shows
// the placement preview) before the click lands on it.
constexpr int kSettleFrames = 2;

// Plays a whole game against the computer with nothing but mouse events at the window pixels
// where the scene's objects appear, as a person would. It knows where the computer's ships are,
// so the game ends quickly; it misses once on purpose so the computer gets its turns too.
class MousePlayer {
public:
    // Keeps only a reference, so the scene must outlive the player; both tests declare the session
    // first for that reason.
    explicit MousePlayer(Scene& scene) : scene_(scene) {}
    // Places the fleet with the random fleet button, twice, and stops when the battle starts.
    void UseRandomFleet() { randomFleet_ = true; }
    // Holds one string per recorded random fleet, in the order of the presses, and stays empty
    // unless UseRandomFleet was called.
    [[nodiscard]] const std::vector<std::string>& RandomLayouts() const { return layouts_; }
    [[nodiscard]] bool BattleStarted() const { return battleStarted_; }

    // Runs once per frame and takes at most one step, chosen by the screen that shows now, so the
    // player follows the game instead of a script. After a mouse action it sits out waitFrames_
    // ticks: with kSettleFrames at 2, a motion sent on tick 10 is followed by its click on tick
    // 13.
    void Tick() {
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        // The end screens come before the others, so once a result shows no further mouse event is
        // sent and the run is asked to stop.
        if (Visible(kWonScreen) || Visible(kLostScreen)) {
            won_ = Visible(kWonScreen);
            finished_ = true;
            scene_.SetQuitRequested();
            return;
        }
        if (Visible(kMenuScreen)) {
            Press(*Find(kEasyButton));
            menuPressed_ = true;
        } else if (Visible(kPlacementScreen)) {
            Place();
        } else if (Visible(kEnemyScreen)) {
            // With a random fleet, reaching the enemy's grid is the goal, so the run stops here
            // without a shot; finished_ and won_ stay false.
            if (randomFleet_) {
                battleStarted_ = true;
                scene_.SetQuitRequested();
                return;
            }
            Fire();
        }
    }

    [[nodiscard]] bool Finished() const { return finished_; }
    [[nodiscard]] bool Won() const { return won_; }
    [[nodiscard]] bool MenuPressed() const { return menuPressed_; }
    [[nodiscard]] int PartsPlaced() const { return partsPlaced_; }
    [[nodiscard]] bool Rotated() const { return rotated_; }
    [[nodiscard]] bool ReadyPressed() const { return readyPressed_; }
    [[nodiscard]] int Shots() const { return shots_; }
    [[nodiscard]] int OffTarget() const { return offTarget_; }

private:
    // May return null. Visible allows for that, while the callers that dereference the result rely
    // on the scene having an object of that name.
    SceneObject* Find(const char* name) const { return scene_.FindByName(name); }
    bool Visible(const char* name) const {
        const SceneObject* object = Find(name);
        return object && object->activeInHierarchy();
    }

    // The window pixel where a world point appears through the head camera.
    bool Project(const glm::vec3& world, float& x, float& y) const {
        // The window comes from the GL context current on this thread, so this works only from
        // inside the running frame loop; without a window or a camera it reports failure.
        Camera* camera = FindMainCamera(scene_);
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (camera == nullptr || window == nullptr) return false;
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        // The inverse rotation turns the offset from the camera into the camera's own axes, where
        // z points forward; a point with z at or below zero lies behind the view and would
        // otherwise project mirrored.
        const glm::vec3 local = glm::inverse(camera->transform().GetRotation()) *
                                (world - camera->transform().GetPosition());
        if (local.z <= 0.0f) return false;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        // The field of view is the vertical one for this window shape: y is divided by its
        // half-angle tangent alone, x also by the aspect ratio.
        const float tanHalf =
            std::tan(glm::radians(WindowFieldOfView(camera->fieldOfView, aspect)) * 0.5f);
        const float ndcX = local.x / (local.z * tanHalf * aspect);
        const float ndcY = local.y / (local.z * tanHalf);
        // Maps -1..1 to pixels, with whole numbers at pixel centres: in a window 640 wide the
        // middle gives 319.5. The y axis is flipped because window rows count downward.
        x = (ndcX + 1.0f) * 0.5f * static_cast<float>(width) - 0.5f;
        y = (1.0f - ndcY) * 0.5f * static_cast<float>(height) - 0.5f;
        return x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) &&
               y < static_cast<float>(height);
    }

    // Motion and button events use different members of the SDL_Event union, so only the one
    // matching the type is filled in. SDL copies the event into its queue, so a local is enough.
    static void PushMouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    // Moves the mouse over the object now; the click follows a few frames later.
    void Press(const SceneObject& object) {
        // One press takes two calls with the same object: the first sends the motion and sets
        // pendingClick_, the second sends button down and up and clears it. Callers therefore read
        // a false pendingClick_ right after the call as "the click has gone out". The position is
        // worked out anew each time, so the click follows an object that moved in between.
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(Project(object.transform().GetPosition(), x, y))
            << object.name << " is outside the window";
        const int px = static_cast<int>(std::lround(x));
        const int py = static_cast<int>(std::lround(y));
        if (pendingClick_) {
            PushMouse(SDL_MOUSEBUTTONDOWN, px, py);
            PushMouse(SDL_MOUSEBUTTONUP, px, py);
            pendingClick_ = false;
            waitFrames_ = kSettleFrames;
            return;
        }
        PushMouse(SDL_MOUSEMOTION, px, py);
        pendingClick_ = true;
        waitFrames_ = kSettleFrames;
    }

    // Looks at direct children only and leaves out destroyed ones, which can still be listed under
    // their parent.
    std::vector<SceneObject*> Squares(const char* screen, const char* name) const {
        std::vector<SceneObject*> squares;
        for (Transform* child : Find(screen)->transform().Children())
            if (!child->Object().IsDestroyed() && child->Object().name == name)
                squares.push_back(&child->Object());
        return squares;
    }

    // Columns and rows count from 1; null means no live square has that position.
    SceneObject* Square(const char* screen, const char* name, int col, int row) const {
        for (SceneObject* square : Squares(screen, name)) {
            const auto* board = square->GetComponent<BoardSquare>();
            if (board->col == col && board->row == row) return square;
        }
        return nullptr;
    }

    // The index of the ship whose panel shows, 0 to 4, or -1 when none does.
    int CurrentShip() const {
        for (int i = 0; i < 5; ++i)
            if (Visible(kShipPanels[i])) return i;
        return -1;
    }

    // The placement grid's ship parts, square by square.
    std::string Layout() const {
        // Row by row, with two dots for a square without a part, so two fleets can be compared as
        // plain strings and the empty squares counted from the dots.
        std::string layout;
        for (int row = 1; row <= 10; ++row)
            for (int col = 1; col <= 10; ++col) {
                const auto* board = Square(kPlacementScreen, kPlacementSquare, col, row)
                                        ->GetComponent<BoardSquare>();
                layout += board->hasPart ? board->shipPart : std::string("..");
            }
        return layout;
    }

    void Place() {
        // randomPresses_ counts finished clicks and layouts_ the fleets read back, so a layout is
        // recorded only when a click is still unread. Click one makes it 1 against 0, the next
        // tick records the fleet and starts the second press; after the second layout the code
        // goes on to the ready button in the same tick.
        if (randomFleet_ && layouts_.size() < 2) {
            if (!pendingClick_ && Visible(kReadyButton) && layouts_.size() < randomPresses_)
                layouts_.push_back(Layout());
            if (layouts_.size() < 2) {
                Press(*Find(kRandomFleetButton));
                if (!pendingClick_) ++randomPresses_;
                return;
            }
        }
        if (Visible(kReadyButton)) {
            // Counted from zero each time, because this branch runs for the motion and again for
            // the click.
            partsPlaced_ = 0;
            for (SceneObject* square : Squares(kPlacementScreen, kPlacementSquare))
                if (square->GetComponent<BoardSquare>()->hasPart) ++partsPlaced_;
            Press(*Find(kReadyButton));
            readyPressed_ = !pendingClick_;
            return;
        }
        const int ship = CurrentShip();
        if (ship < 0) return;
        // A new ship starts again from its own preferred square; the attempts of the ship before
        // it must not shift it.
        if (ship != placingShip_) {
            placingShip_ = ship;
            attempt_ = 0;
        }
        // The destroyer goes upright in the last column: turned with the rotate button first.
        if (ship == 4 && !rotated_) {
            // Two calls again: rotated_ turns true only with the click, so the branch is taken for
            // both halves and then not again.
            Press(*Find(kRotateButton));
            rotated_ = !pendingClick_;
            return;
        }
        // The first four lie along the odd rows; a refused square moves on to the next one.
        const int preferredRow = ship < 4 ? 2 * ship + 1 : 5;
        // Ships 0 to 3 start at column 5 of rows 1, 3, 5 and 7; ship 4 starts at column 10 of row
        // 5.
        const int preferredCol = ship < 4 ? 5 : 10;
        // Each try uses two calls, so halving keeps motion and click on the same square. Columns
        // wrap before the row moves on: ship 0 starts at column 5 of row 1, slot 6 is column 1 of
        // that row, and slot 10 is column 5 of row 2.
        const int slot = attempt_ / 2;
        const int col = (preferredCol - 1 + slot) % 10 + 1;
        const int row = (preferredRow - 1 + slot / 10) % 10 + 1;
        SceneObject* square = Square(kPlacementScreen, kPlacementSquare, col, row);
        ASSERT_NE(square, nullptr);
        Press(*square);
        ++attempt_;
    }

    void Fire() {
        // target_ lasts over several ticks: chosen and pointed at, clicked, then kept until its
        // status leaves 0. While a click is pending both checks below are skipped, so the click
        // goes to the square the mouse is already over.
        if (target_ != nullptr) {
            // Wait for the shot to land before choosing the next square.
            if (!pendingClick_ && target_->GetComponent<BoardSquare>()->currentStatus == 0) {
                // Only ticks that reach this point count, so the limit bounds the wait for one
                // shot and ends a stuck run with a failure that names the square.
                if (++waitedForShot_ > 400) {
                    ADD_FAILURE() << "the shot at " << target_->name << " never landed";
                    scene_.SetQuitRequested();
                }
                return;
            }
            if (!pendingClick_) target_ = nullptr;
        }
        if (target_ == nullptr) target_ = ChooseTarget();
        if (target_ == nullptr) return;
        auto* trigger = target_->GetComponent<PointerTrigger>();
        if (!pendingClick_ && !trigger->enabled) {
            target_ = nullptr;
            return;
        }
        Press(*target_);
        // The shot is counted with the click, not with the motion before it.
        if (!pendingClick_) {
            ++shots_;
            waitedForShot_ = 0;
        }
    }

    // The first pass takes only wanted squares: one without a part until missed_ is set, then
    // those with parts. The second pass accepts whatever can still be fired at and counts it in
    // offTarget_. Null means no open square is left.
    SceneObject* ChooseTarget() {
        const std::vector<SceneObject*> squares = Squares(kEnemyScreen, kEnemySquare);
        for (int pass = 0; pass < 2; ++pass) {
            for (SceneObject* square : squares) {
                const auto* board = square->GetComponent<BoardSquare>();
                const auto* trigger = square->GetComponent<PointerTrigger>();
                // A square already fired at, or one that does not take the pointer now, is no
                // candidate in either pass.
                if (board->currentStatus != 0 || !trigger->enabled) continue;
                // One miss first, then every part of their fleet.
                const bool wanted = missed_ ? board->hasPart : !board->hasPart;
                if (pass == 0 && !wanted) continue;
                if (!board->hasPart) missed_ = true;
                if (pass == 1) ++offTarget_;
                return square;
            }
        }
        return nullptr;
    }

    Scene& scene_;
    bool randomFleet_ = false;
    std::size_t randomPresses_ = 0;
    std::vector<std::string> layouts_;
    bool battleStarted_ = false;
    int waitFrames_ = 0;
    bool pendingClick_ = false;
    bool finished_ = false;
    bool won_ = false;
    bool menuPressed_ = false;
    // -1 matches no ship, so the first ship shown counts as a change.
    int placingShip_ = -1;
    int attempt_ = 0;
    int partsPlaced_ = 0;
    bool rotated_ = false;
    bool readyPressed_ = false;
    // Not owned; the square belongs to the scene.
    SceneObject* target_ = nullptr;
    bool missed_ = false;
    int shots_ = 0;
    int waitedForShot_ = 0;
    int offTarget_ = 0;
};

class MousePlayTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps parallel runs apart. Every call in one process gives
    // the same path, which TearDown relies on to remove the right folder.
    static Settings TestSettings() {
        Settings settings = DefaultSettings();
        settings.seed = 5;
        settings.playerName = "mouse";
        settings.dataDir =
            (std::filesystem::temp_directory_path() / ("salvo-mouse-" + std::to_string(::getpid())))
                .string();
        return settings;
    }
    void SetUp() override { SetLogToStderr(false); }
    void TearDown() override {
        SetLogToStderr(true);
        // The error_code overload reports a failed removal without throwing, so cleaning up cannot
        // fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(TestSettings().dataDir, ignored);
    }
};

TEST_F(MousePlayTest, AWholeGameIsPlayedWithTheMouseAlone) {
    SALVO_REQUIRE_DISPLAY();
    LogCapture log;
    GameSession session(TestSettings());
    MousePlayer player(session.scene());
    DesktopOptions options;
    // A generous stop: the game itself ends it much sooner.
    options.frames = 12000;
    options.fixedStep = 1.0 / 20.0;
    options.vsync = false;
    options.width = 640;
    options.height = 360;
    // The lambda holds the player by reference, which is fine because the player outlives
    // RunDesktop; the scene argument is not needed, as the player already has it.
    options.perFrame = [&player](Scene&) { player.Tick(); };
    if (const char* keep = std::getenv("SALVO_SCREENSHOT_DIR"))
        options.screenshotPath = std::string(keep) + "/mouse_game_end.png";
    ASSERT_EQ(RunDesktop(session.scene(), options), kDesktopOk);

    EXPECT_TRUE(player.MenuPressed());
    EXPECT_EQ(player.PartsPlaced(), 17) << "all five ships stand on the placement grid";
    EXPECT_TRUE(player.Rotated());
    EXPECT_TRUE(player.ReadyPressed());
    // Checked before the result, so a run that hit the frame limit is told apart from a lost game;
    // won_ is false in both.
    ASSERT_TRUE(player.Finished()) << "the game did not end; shots fired: " << player.Shots();
    EXPECT_TRUE(player.Won()) << "every part of their fleet was hit, the game should be won";
    // One deliberate miss and the seventeen parts of their fleet.
    EXPECT_EQ(player.Shots(), 18);
    EXPECT_EQ(player.OffTarget(), 0);
}

// The random fleet button places all five ships at once, places a new fleet when pressed
// again, and the battle starts with the fleet it placed.
TEST_F(MousePlayTest, TheRandomFleetButtonPlacesAWholeFleetAndAnotherOnTheNextPress) {
    SALVO_REQUIRE_DISPLAY();
    LogCapture log;
    GameSession session(TestSettings());
    MousePlayer player(session.scene());
    player.UseRandomFleet();
    DesktopOptions options;
    // A lower stop than in the whole game, since this run ends as soon as the enemy's grid shows.
    options.frames = 2000;
    options.fixedStep = 1.0 / 20.0;
    options.vsync = false;
    options.width = 640;
    options.height = 360;
    options.perFrame = [&player](Scene&) { player.Tick(); };
    ASSERT_EQ(RunDesktop(session.scene(), options), kDesktopOk);

    // Must hold before the two layouts are indexed below.
    ASSERT_EQ(player.RandomLayouts().size(), 2u);
    for (const std::string& layout : player.RandomLayouts()) {
        SCOPED_TRACE(layout);
        // Every part of every ship once: "T1".."T5", "B1".."B4", and so on.
        for (const ShipKind& ship : kFleet)
            for (int part = 1; part <= ship.length; ++part) {
                const std::string name = std::string(ship.initial) + std::to_string(part);
                EXPECT_NE(layout.find(name), std::string::npos) << name;
            }
        // Together with the search above this rules out duplicates: 17 parts leave 83 empty
        // squares, or 166 dots, so a part standing twice would leave too few.
        EXPECT_EQ(std::count(layout.begin(), layout.end(), '.'), 2 * (100 - kFleetSquares));
    }
    // The strings carry part names as well as positions, so two ships that trade places also make
    // a different fleet.
    EXPECT_NE(player.RandomLayouts()[0], player.RandomLayouts()[1]);
    EXPECT_TRUE(player.ReadyPressed());
    ASSERT_TRUE(player.BattleStarted());
    // The session still holds the scene after the window loop ends, so the player's grid can be
    // read here. Children without a BoardSquare are passed over.
    int fleetOnPlayerGrid = 0;
    for (Transform* child : session.scene().FindByName(kPlayerScreen)->transform().Children())
        if (const auto* board = child->Object().GetComponent<BoardSquare>();
            board != nullptr && !child->Object().IsDestroyed() && board->hasPart)
            ++fleetOnPlayerGrid;
    EXPECT_EQ(fleetOnPlayerGrid, kFleetSquares);
}

}  // namespace
}  // namespace salvo
