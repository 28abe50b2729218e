// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"

namespace salvo {

namespace {

using namespace SceneNames;

// The pointed square holds this part of the ship being placed, counted from its low end.
constexpr int kShipAnchors[5] = {3, 2, 2, 2, 2};
// Distance between neighbouring squares in their parent's local units; SquareCoordinates divides
// by it.
constexpr float kSquareSpacing = 1.15f;
// Tick presses nothing while the frame count is 0 or 1.
constexpr unsigned long long kFramesBeforeFirstPress = 2;
// Counts refused presses over the whole fleet of one game, not per ship; the 51st makes the bot
// stuck.
constexpr int kMaxPlaceAttempts = 50;
// A hunt placement covering k known hits counts kHuntWeight^k times a search placement.
constexpr double kHuntWeight = 20.0;
// Longer than any shot takes to land (2.1 s) plus the computer's turn, in frames.
constexpr unsigned long long kShotTimeoutFrames = 72 * 30;

// Only red and green are compared, so white (1, 1, 1) is not red, while blue and alpha play no
// part.
bool IsRed(const glm::vec4& color) { return color.x > 0.5f && color.y < 0.5f; }

}  // namespace

// The seed fixes the sequence of random draws behind both ship placement and target choice.
AutoplayBot::AutoplayBot(Scene& scene, Options options)
    : scene_(scene), options_(options), random_(options.seed) {}

SceneObject* AutoplayBot::Find(const std::string& name) const {
    // Screens, buttons and panels live as long as the scene, so each is looked up once.
    auto known = found_.find(name);
    // Only objects that were found are remembered. A name that is not there yet is searched for
    // again on the next call.
    if (known != found_.end()) return known->second;
    SceneObject* object = scene_.FindByName(name);
    if (object) found_.emplace(name, object);
    return object;
}

// An object that is missing, or hidden through one of its parents, counts as not visible.
bool AutoplayBot::Visible(const std::string& name) const {
    const SceneObject* object = Find(name);
    return object && object->activeInHierarchy();
}

// Aiming comes first because the click goes where the ray points. The flag makes the next Tick
// lower the ray. No pause is set here, so callers add their own Wait.
void AutoplayBot::PressObject(const SceneObject& object) {
    scene_.Pointer().AimAt(object);
    scene_.Pointer().Click();
    lowerRay_ = true;
}

// Does nothing when the object is missing or hidden, and then sets no wait either, so the next
// Tick can try again.
void AutoplayBot::Press(const std::string& name) {
    if (const SceneObject* object = Find(name); object && object->activeInHierarchy()) {
        PressObject(*object);
        Wait(kFramesAfterPress);
    }
}

// Picks one step from what is visible now: name entry, then online play, then the result screens,
// menu, placement and battle of a game against the computer. Each step returns, so the scene can
// react before the bot looks again. The order matters: a result screen is handled before the
// screens of play.
void AutoplayBot::Tick() {
    // The press was taken in the last frame; the ray is lowered until the next one.
    if (lowerRay_) {
        scene_.Pointer().ClearRay();
        lowerRay_ = false;
    }
    // Comes after the ray is lowered, so the last press of a finished bot does not leave the ray
    // up.
    if (Done()) return;
    // Nothing can be pressed before the first picture is up.
    if (scene_.Clock().frameCount < kFramesBeforeFirstPress) return;
    // Wait(3) makes the next three calls return here; the fourth acts again.
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    // A first start without a name asks for one: the bot gives its own, key by key.
    if (Visible(SceneNames::kNameScreen)) {
        // With seed 1 the name is "bot1". An empty field gets the key b, "bo" gets t, and "bx" is
        // no beginning of the name, so its last letter is deleted first. The done key follows only
        // on an exact match.
        const std::string name = "bot" + std::to_string(options_.seed);
        const SceneObject* field = scene_.FindByName("NameText");
        std::string typed = field ? field->GetComponent<TextMesh>()->text : "";
        // The field ends in its caret.
        if (!typed.empty()) typed.pop_back();
        if (typed == name)
            Press(SceneNames::kNameDoneButton);
        else if (typed.size() < name.size() && name.compare(0, typed.size(), typed) == 0)
            Press(std::string(SceneNames::kNameKeyPrefix) + name[typed.size()]);
        else
            Press(SceneNames::kNameDeleteKey);
        return;
    }
    // From here on, the code below serves only games against the computer.
    if (options_.online != Online::None) {
        TickOnline();
        return;
    }
    // The limit is measured on the scene's clock, so a run with scaled time is judged by game
    // time.
    const double now = scene_.Clock().time;
    if (inGame_ && now - gameStartTime_ > options_.maxGameSeconds) {
        LogNotice("Autoplay game " + std::to_string(results_.size() + 1) +
                  ": stuck, no end after " +
                  std::to_string(static_cast<long long>(options_.maxGameSeconds)) + " s");
        stuck_ = true;
        return;
    }
    const bool won = Visible(kWonScreen);
    if (won || Visible(kLostScreen)) {
        // The result screen stays up over several calls. The first one records the game and clears
        // inGame_; a later one presses back, and the menu then starts the next game.
        if (inGame_) {
            FinishGame(won);
        } else {
            Press(kBackButton);
        }
        return;
    }
    if (!inGame_) {
        if (Visible(kMenuScreen)) StartGame();
        return;
    }
    if (Visible(kPlacementScreen)) {
        Place();
        return;
    }
    if (Visible(kEnemyScreen)) Fire();
}

void AutoplayBot::StartGame() {
    // Reset comes before the press: it sets inGame_, so a menu that is still visible does not
    // start the game twice.
    ResetGame();
    Press(DifficultyButtonName(options_.difficulty));
}

// Clears what belongs to one game. The results stay, as they count towards the number of games,
// and lastShot_ may stay because Fire reads it only while awaitingShot_ is set.
void AutoplayBot::ResetGame() {
    inGame_ = true;
    gameStartTime_ = scene_.Clock().time;
    // A new game starts placing along a row.
    alongRow_ = true;
    occupied_ = {};
    placement_ = {};
    placeAttempts_ = 0;
    cells_ = {};
    resolved_ = {};
    sunk_ = {};
    awaitingShot_ = false;
    peerCubeAway_ = false;
}

// Lists each position and orientation in which the ship lies on the grid without covering an
// occupied square, then draws one with equal chance. When nothing fits, the placement keeps ship
// -1, which Place takes as no room left.
void AutoplayBot::ChoosePlacement(int ship) {
    const int length = kFleet[ship].length;
    const int anchor = kShipAnchors[ship];
    std::vector<Placement> fits;
    for (int orientation = 0; orientation < 2; ++orientation) {
        for (int row = 1; row <= kSize; ++row) {
            for (int col = 1; col <= kSize; ++col) {
                Placement candidate;
                candidate.ship = ship;
                candidate.alongRow = orientation == 0;
                candidate.col = col;
                candidate.row = row;
                bool free = true;
                for (int i = 0; i < length && free; ++i) {
                    // The pointed square has offset 0 and the ship extends to both sides of it. A
                    // ship of length 3 with anchor 2 covers offsets -1, 0 and 1, so pointing at
                    // column 4 along a row takes columns 3 to 5.
                    const int offset = i + anchor - length;
                    const int c = candidate.alongRow ? col + offset : col;
                    const int r = candidate.alongRow ? row : row + offset;
                    // The range tests must stay ahead of the lookup, which would otherwise index
                    // outside the grid. Coordinates count from 1, the array from 0.
                    free = c >= 1 && c <= kSize && r >= 1 && r <= kSize && !occupied_[r - 1][c - 1];
                    candidate.squares.emplace_back(c, r);
                }
                if (free) fits.push_back(std::move(candidate));
            }
        }
    }
    // The empty case is split off because size() - 1 would wrap around to a huge index.
    placement_ =
        fits.empty()
            ? Placement{}
            : fits[std::uniform_int_distribution<std::size_t>(0, fits.size() - 1)(random_)];
}

// Places the fleet over many calls, each taking at most one press: rotate if needed, then click
// the square, then check on a later call whether the ship went down. The ready button comes first,
// since it ends the placement.
void AutoplayBot::Place() {
    if (Visible(kReadyButton)) {
        Press(kReadyButton);
        return;
    }
    // The visible panel names the ship to place; if several are up, the last one counts.
    int ship = -1;
    for (std::size_t i = 0; i < kFleet.size(); ++i)
        if (Visible(kShipPanels[i])) ship = i;
    if (ship < 0) return;

    // A press is judged only here. If the panel still shows the same ship, the position was
    // refused and a new one is drawn.
    if (placement_.clicked) {
        // The panel moved on: the ship is down where the bot put it.
        if (placement_.ship != ship)
            for (auto [c, r] : placement_.squares) occupied_[r - 1][c - 1] = true;
        else if (++placeAttempts_ > kMaxPlaceAttempts)
            stuck_ = true;
        // Clearing the placement sets its ship to -1, which forces a fresh choice below.
        placement_ = {};
    }
    if (placement_.ship != ship) ChoosePlacement(ship);
    // The same test again, now after choosing: it still differs only when no position was free.
    if (placement_.ship != ship) {
        LogNotice("Autoplay: no room left on the placement grid");
        stuck_ = true;
        return;
    }
    // The bot keeps its own record of the orientation. The square is clicked on a later call,
    // after the rotation has had its frames.
    if (placement_.alongRow != alongRow_) {
        Press(kRotateButton);
        alongRow_ = !alongRow_;
        return;
    }
    for (SceneObject* square : Squares(kPlacementScreen, kPlacementSquare)) {
        if (SquareCoordinates(*square) == std::make_pair(placement_.col, placement_.row)) {
            PressObject(*square);
            placement_.clicked = true;
            Wait(kFramesAfterPress);
            return;
        }
    }
}

// Looks at direct children only, skipping destroyed ones; a screen that is not found gives an
// empty list.
std::vector<SceneObject*> AutoplayBot::Squares(const char* screen, const char* squareName) const {
    std::vector<SceneObject*> squares;
    if (SceneObject* parent = Find(screen))
        for (Transform* child : parent->transform().Children())
            if (!child->Object().IsDestroyed() && child->Object().name == squareName)
                squares.push_back(&child->Object());
    return squares;
}

std::pair<int, int> AutoplayBot::SquareCoordinates(const SceneObject& square) {
    // Where the square stands on its grid is all a player needs to name it.
    const glm::vec3 at = square.transform().localPosition;
    // Columns grow with x and rows with falling y, both from 1. A square at (3.45, -1.15) gives 3
    // + 1 and 1 + 1, so column 4, row 2. Rounding absorbs small float errors that a plain cast
    // would turn into the square before.
    return {static_cast<int>(std::lround(at.x / kSquareSpacing)) + 1,
            static_cast<int>(std::lround(-at.y / kSquareSpacing)) + 1};
}

// Rebuilt from the pins on each call, so nothing is carried over from earlier shots. A square with
// neither pin active stays Unknown.
void AutoplayBot::ReadEnemyGrid() {
    cells_ = {};
    for (SceneObject* square : Squares(kEnemyScreen, kEnemySquare)) {
        const auto [c, r] = SquareCoordinates(*square);
        if (c < 1 || c > kSize || r < 1 || r > kSize) continue;
        const SceneObject* hit = square->FindChild(kHitPin);
        const SceneObject* miss = square->FindChild(kMissedPin);
        if (hit && hit->activeSelf())
            cells_[r - 1][c - 1] = Cell::Hit;
        else if (miss && miss->activeSelf())
            cells_[r - 1][c - 1] = Cell::Miss;
    }
}

// A ship's name turning red tells that the last hit sank it; the hits in a line through that
// square, as long as the ship, are then its squares and stop drawing fire.
void AutoplayBot::NoteSinkings() {
    for (std::size_t ship = 0; ship < kFleet.size(); ++ship) {
        // A sunk ship's name stays marked here, so its hits are resolved only once, against the
        // shot that sank it.
        if (sunk_[ship]) continue;
        const SceneObject* name = Find(kEnemyShipTexts[ship]);
        const auto* text = name ? name->GetComponent<TextMesh>() : nullptr;
        if (!text || !IsRed(text->color)) continue;
        sunk_[ship] = true;
        const int length = kFleet[ship].length;
        for (int orientation = 0; orientation < 2; ++orientation) {
            // Start is how far the shot lies from the line's low end. For length 3 and a shot at
            // column 5, the lines tried are columns 5 to 7, 4 to 6 and 3 to 5.
            for (int start = 0; start < length; ++start) {
                std::vector<std::pair<int, int>> line;
                for (int i = 0; i < length; ++i) {
                    const int c = orientation == 0 ? lastShot_.col - start + i : lastShot_.col;
                    const int r = orientation == 0 ? lastShot_.row : lastShot_.row - start + i;
                    if (c < 1 || c > kSize || r < 1 || r > kSize) break;
                    // A miss, an unknown square or a hit already given to another ship breaks the
                    // line, which then is too short to count.
                    if (cells_[r - 1][c - 1] != Cell::Hit || resolved_[r - 1][c - 1]) break;
                    line.emplace_back(c, r);
                }
                if (static_cast<int>(line.size()) == length) {
                    for (auto [c, r] : line) resolved_[r - 1][c - 1] = true;
                    // The break leaves only the inner loop; setting 2 ends the outer one too, so a
                    // ship claims a single line.
                    orientation = 2;
                    break;
                }
            }
        }
    }
}

// Weighs each unknown square by the placements of unsunk ships that could cover it, and draws
// among the heaviest. Returns column and row counted from 1.
std::pair<int, int> AutoplayBot::ChooseTarget() {
    // Hunting means that some hit does not yet belong to a sunk ship.
    bool hunting = false;
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            hunting = hunting || (cells_[r][c] == Cell::Hit && !resolved_[r][c]);

    std::array<std::array<double, kSize>, kSize> weight{};
    for (std::size_t ship = 0; ship < kFleet.size(); ++ship) {
        if (sunk_[ship]) continue;
        const int length = kFleet[ship].length;
        for (int orientation = 0; orientation < 2; ++orientation) {
            for (int row = 0; row < kSize; ++row) {
                for (int col = 0; col < kSize; ++col) {
                    int openHits = 0;
                    bool fits = true;
                    for (int i = 0; i < length && fits; ++i) {
                        const int c = orientation == 0 ? col + i : col;
                        const int r = orientation == 0 ? row : row + i;
                        // The range tests guard the lookups. Misses and squares of sunk ships rule
                        // a placement out.
                        fits = c < kSize && r < kSize && cells_[r][c] != Cell::Miss &&
                               !resolved_[r][c];
                        if (fits && cells_[r][c] == Cell::Hit) ++openHits;
                    }
                    // While hunting, placements that touch no open hit are ignored, so fire stays
                    // around the wounded ship.
                    if (!fits || (hunting && openHits == 0)) continue;
                    // Covering no open hit weighs 1, one weighs 20 and two weigh 400, so squares
                    // in line with two hits win over squares beside one.
                    const double w = std::pow(kHuntWeight, openHits);
                    for (int i = 0; i < length; ++i) {
                        const int c = orientation == 0 ? col + i : col;
                        const int r = orientation == 0 ? row : row + i;
                        if (cells_[r][c] == Cell::Unknown) weight[r][c] += w;
                    }
                }
            }
        }
    }
    double best = 0.0;
    std::vector<std::pair<int, int>> choices;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            if (cells_[r][c] != Cell::Unknown) continue;
            if (weight[r][c] > best) {
                best = weight[r][c];
                choices.clear();
            }
            // With best still 0, unknown squares of weight 0 are collected too, so the list is
            // empty only when no unknown square is left.
            if (weight[r][c] == best) choices.emplace_back(c + 1, r + 1);
        }
    }
    // No square has these coordinates, so Fire falls back to a selectable one.
    if (choices.empty()) return {0, 0};
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
}

// Settles the previous shot first, then fires the next. The grid is read before both, as the
// sinking check and the target choice rely on fresh pins.
void AutoplayBot::Fire() {
    ReadEnemyGrid();
    if (awaitingShot_) {
        // An unknown square keeps the bot waiting until its pin appears or 2160 frames have
        // passed; after that it fires again regardless.
        const Cell landed = cells_[lastShot_.row - 1][lastShot_.col - 1];
        if (landed == Cell::Unknown &&
            scene_.Clock().frameCount - lastShot_.firedFrame < kShotTimeoutFrames)
            return;
        awaitingShot_ = false;
        if (landed == Cell::Hit) NoteSinkings();
    }
    std::vector<SceneObject*> selectable;
    for (SceneObject* square : Squares(kEnemyScreen, kEnemySquare)) {
        const auto* trigger = square->GetComponent<PointerTrigger>();
        if (trigger && trigger->enabled) selectable.push_back(square);
    }
    // Nothing can be fired at right now, so the next Tick looks again.
    if (selectable.empty()) return;
    // Squares that are not selectable any more were fired at, whatever their pins say yet.
    auto [col, row] = ChooseTarget();
    SceneObject* target = nullptr;
    for (SceneObject* square : selectable)
        if (SquareCoordinates(*square) == std::make_pair(col, row)) target = square;
    // Covers a chosen square that is no longer selectable, and the case of no choice at all.
    if (!target) target = selectable.front();
    // Read back from the target, since the fallback may differ from the choice and lastShot_ must
    // name the square really fired at.
    std::tie(col, row) = SquareCoordinates(*target);
    PressObject(*target);
    lastShot_ = {col, row, target, scene_.Clock().frameCount};
    awaitingShot_ = true;
    Wait(kFramesAfterPress);
}

// Reads the score off the screen, stores the result and decides whether the series is over. A
// missing or empty text is recorded as "unknown" rather than failing the game.
void AutoplayBot::FinishGame(bool won) {
    std::string score;
    const char* source = won ? kFinalScoreText : kScoreText;
    if (const SceneObject* object = Find(source))
        if (const auto* text = object->GetComponent<TextMesh>()) score = text->text;
    // The final score is the last line of the won screen's breakdown.
    if (const auto newline = score.rfind('\n'); newline != std::string::npos)
        score = score.substr(newline + 1);
    if (score.empty()) score = "unknown";
    // Recorded before logging, so the size of the list is already this game's number, starting at
    // 1.
    RecordResult(won, score);
    LogNotice("Autoplay game " + std::to_string(results_.size()) + ": " + (won ? "won" : "lost") +
              ", score " + score);
    if (static_cast<int>(results_.size()) >= options_.games) finished_ = true;
    // Leaves the result screen up for 72 further calls before back is pressed.
    Wait(kFramesToReadResult);
}

void AutoplayBot::RecordResult(bool won, const std::string& score) {
    results_.push_back({won, score});
    // Keeps Tick from recording the same result screen again.
    inGame_ = false;
}

}  // namespace salvo
