// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/FleetIndicatorController.h"
#include "presentation/MissedMissile.h"
#include "presentation/MoveSamToLocation.h"
#include "presentation/SoundController.h"
#include "scoring/LeaderboardController.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"
#include "scoring/WonScreen.h"
#include "support/SceneSteps.h"

namespace salvo {

// Gives battle tests a Square for naming grid positions and a fixture that builds a battle scene
// in memory. The constructor creates the controllers, then the sound, texts, indicators, screens,
// missiles and ship objects, then links the controllers, and last fills both grids. That order
// matters: the Build methods write through board and play, and the links copy pointers those
// methods set. A test then lays out ships with Place or PlaceFleet, sets squares with Mark, and
// reads results through Plays and CountObjects. The raw pointers are borrowed from scene, and
// columns and rows count from 1.
struct Square {
    int col;
    int row;
    bool operator==(const Square&) const = default;
};

// Lets GoogleTest print a failed comparison as (3, 7) instead of raw bytes. It is found through
// the namespace of Square, so the two must stay in the same one.
inline std::ostream& operator<<(std::ostream& out, const Square& square) {
    return out << "(" << square.col << ", " << square.row << ")";
}

// A small battle scene: the tagged controllers, both battle grids built square by square, the
// screens, the two missile effects, the wreck and explosion templates.
class BattleFixture : public ::testing::Test, protected SceneSteps {
protected:
    // Bases are built before members, so scene does not exist yet when SceneSteps receives it:
    // that constructor may keep the reference but must not use the object.
    BattleFixture() : SceneSteps(scene) {
        SetLogToStderr(false);
        // A fixed seed makes the random draws repeat from run to run.
        Random::Seed(20240611);
        global = &Tagged("GlobalController").AddComponent<GlobalController>();
        board = &Tagged("BoardController").AddComponent<BoardController>();
        play = &Tagged("PlayController").AddComponent<PlayController>();
        score = &Tagged("ScoreController").AddComponent<ScoreController>();
        leaderboard = &Tagged("LeaderboardController").AddComponent<LeaderboardController>();
        // Each entry is the address of a pointer field, so one loop fills all seven. The objects
        // share one name, so a test has to reach a panel through its field.
        for (TextMesh** panel :
             {&leaderboard->title, &leaderboard->firstplace, &leaderboard->secondplace,
              &leaderboard->thirdplace, &leaderboard->topten, &leaderboard->playerPosition,
              &leaderboard->wonRankText})
            *panel = &scene.CreateObject("LeaderboardText").AddComponent<TextMesh>();
        BuildSound();
        BuildTexts();
        BuildFleetIndicators();
        BuildScreens();
        BuildMissiles();
        BuildShipObjects();
        // global points at board and play and they point back, so both directions are set by hand.
        // This has to follow the Build calls: until then sound, texts and fleet are null.
        global->boardController = board;
        global->playController = play;
        global->sound = sound;
        global->text = texts;
        global->score = score;
        global->fleetIndicators = fleet;
        global->leaderboard = leaderboard;
        board->globalController = global;
        play->globalController = global;
        board->enemnySquares = MakeGrid(false);
        board->playerSquares = MakeGrid(true);
    }

    // Name and tag get the same text, so a lookup by either can reach the object.
    SceneObject& Tagged(const std::string& tag) {
        SceneObject& object = scene.CreateObject(tag);
        object.tag = tag;
        return object;
    }

    // Squares are pushed row by row with the columns inside, and At() depends on that order:
    // column 3 of row 2 lands at index 12. Swapping the loops would make At() return the mirrored
    // square.
    std::vector<BoardController::BoardSquareList> MakeGrid(bool player) {
        SceneObject& grid = scene.CreateObject(player ? "PlayerGrid" : "EnemyGrid");
        std::vector<BoardController::BoardSquareList> squares;
        for (int row = 1; row <= 10; ++row) {
            for (int col = 1; col <= 10; ++col) {
                SceneObject& object = scene.CreateObject("Square", &grid.transform());
                // Rows run down negative y, relative to the grid object: square (1, 1) sits at
                // (1.15, -1.15) and (10, 10) at (11.5, -11.5).
                object.transform().localPosition = {col * 1.15f, -row * 1.15f, 0.0f};
                object.AddComponent<MeshRenderer>();
                auto& square = object.AddComponent<BoardSquare>();
                square.col = col;
                square.row = row;
                square.player = player;
                square.shipPlaced = shipPlacedMaterial;
                square.baseMaterial = baseMaterial;
                // Both pins are children of the square, so they move with it, and start inactive,
                // so a fresh square shows neither hit nor miss.
                square.hitPin = &scene.CreateObject("HitPin", &object.transform());
                square.hitPin->SetActive(false);
                square.missedPin = &scene.CreateObject("MissedPin", &object.transform());
                square.missedPin->SetActive(false);
                // Column and row are held twice, in this entry and in the component, so a change
                // to one has to be made to the other.
                squares.push_back({col, row, 0, &object, &square});
            }
        }
        return squares;
    }

    // Nothing checks the range: col and row must be 1 to 10. Column 0 of row 2 gives index 9,
    // which is square (10, 1), so a wrong column can quietly pick another square.
    static BoardSquare* At(std::vector<BoardController::BoardSquareList>& squares, int col,
                           int row) {
        return squares[(row - 1) * 10 + (col - 1)].BoardSquare;
    }
    BoardSquare* Player(int col, int row) { return At(board->playerSquares, col, row); }
    BoardSquare* Enemy(int col, int row) { return At(board->enemnySquares, col, row); }

    // Places a ship with its parts numbered from the given end.
    static void Place(std::vector<BoardController::BoardSquareList>& squares,
                      const std::string& initial, int length, int col, int row, bool alongRow) {
        // The part name is the initial plus a number from 1: Place(squares, "D", 2, 1, 5, true)
        // puts D1 on (1, 5) and D2 on (2, 5). The ship must fit, so along a row col + length - 1
        // may be at most 10. A ship placed over another replaces its part names.
        for (int part = 0; part < length; ++part) {
            BoardSquare* square =
                At(squares, alongRow ? col + part : col, alongRow ? row : row + part);
            square->hasPart = true;
            square->shipPart = initial + std::to_string(part + 1);
        }
    }

    // A fleet that leaves the rows 6 to 10 free.
    static void PlaceFleet(std::vector<BoardController::BoardSquareList>& squares) {
        // Every ship starts at column 1 of its own row, which makes 5 + 4 + 3 + 3 + 2 = 17 squares
        // with a part. C and S have the same length, so only the initial tells them apart.
        Place(squares, "T", 5, 1, 1, true);
        Place(squares, "B", 4, 1, 2, true);
        Place(squares, "C", 3, 1, 3, true);
        Place(squares, "S", 3, 1, 4, true);
        Place(squares, "D", 2, 1, 5, true);
    }

    // Marks a square as fired at without any shot handling.
    static void Mark(BoardSquare* square) { square->currentStatus = square->hasPart ? 1 : 2; }
    // Sets a status regardless of hasPart. The form above picks 1 on a part and 2 elsewhere, so
    // ships must be placed before it is called.
    static void Mark(BoardSquare* square, int status) { square->currentStatus = status; }

    // Marks every part of the fleet hit except the given square.
    static void MarkAllPartsBut(std::vector<BoardController::BoardSquareList>& squares,
                                BoardSquare* spared) {
        // After PlaceFleet this marks 16 of the 17 parts, which leaves one square to hit. The
        // spared square keeps the status it had, and squares without a part are skipped. If spared
        // is null or has no part, all 17 are marked.
        for (auto& square : squares)
            if (square.BoardSquare->hasPart && square.BoardSquare != spared)
                square.BoardSquare->currentStatus = 1;
    }

    // Compares clips by address, so the argument should be one of the fields of sound.
    int Plays(const AudioClip* clip) const {
        int count = 0;
        for (const AudioPlay& play : source->History())
            if (play.clip == clip) ++count;
        return count;
    }

    // The wreck templates create objects under their own name, so counting "TransportWreck" tells
    // how many such wrecks are in the scene.
    int CountObjects(const std::string& name) const {
        int count = 0;
        for (SceneObject* object : scene.Objects())
            if (object->name == name) ++count;
        return count;
    }

    // Declared before the other members, so it is built first and destroyed last: the initializers
    // below need it, and the pointers never outlive it.
    Scene scene;
    LogCapture log;
    GlobalController* global = nullptr;
    BoardController* board = nullptr;
    PlayController* play = nullptr;
    ScoreController* score = nullptr;
    LeaderboardController* leaderboard = nullptr;
    SoundController* sound = nullptr;
    AudioSource* source = nullptr;
    TextScreensController* texts = nullptr;
    FleetIndicatorController* fleet = nullptr;
    // Made by initializers, so both materials exist before the constructor body runs, where
    // MakeGrid hands them to each square.
    Material* baseMaterial = scene.CreateMaterial("Base", "Standard", glm::vec4(1.0f));
    Material* shipPlacedMaterial = scene.CreateMaterial("ShipPlaced", "Standard", glm::vec4(0.5f));
    SceneObject* wonScreen = nullptr;
    SceneObject* lostScreen = nullptr;

private:
    void BuildSound() {
        SceneObject& object = Tagged("SoundController");
        // The fixture keeps its own pointer to the source because Plays reads the history from it.
        source = &object.AddComponent<AudioSource>();
        sound = &object.AddComponent<SoundController>();
        sound->source = source;
        // Each sound gets a clip of its own, since Plays could not tell two fields apart if they
        // shared one.
        const auto clip = [&](const char* name) { return scene.CreateClip(name, "", 1.0f); };
        sound->fireWhenReady = clip("fireWhenReady");
        sound->firing = clip("firing");
        sound->enemyFiring = clip("enemyFiring");
        sound->transportDestroyed = clip("transportDestroyed");
        sound->battleshipDestroyed = clip("battleshipDestroyed");
        sound->cruiserDestroyed = clip("cruiserDestroyed");
        sound->submarineDestroyed = clip("submarineDestroyed");
        sound->victory = clip("victory");
        sound->defeat = clip("defeat");
        sound->destroyerDestroyed = clip("destroyerDestroyed");
        sound->alarm = clip("alarm");
        sound->miniExplosion = clip("miniExplosion");
    }

    void BuildTexts() {
        SceneObject& object = Tagged("TextScreensController");
        texts = &object.AddComponent<TextScreensController>();
        texts->left1 = &scene.CreateObject("Left1").AddComponent<TextMesh>();
        texts->left2 = &scene.CreateObject("Left2").AddComponent<TextMesh>();
        texts->right1 = &scene.CreateObject("Right1").AddComponent<TextMesh>();
    }

    void BuildFleetIndicators() {
        // The tag reads Field where the class reads Fleet; a lookup by tag needs the former.
        fleet = &Tagged("FieldIndicatorController").AddComponent<FleetIndicatorController>();
        fleet->EnemyTransport = &scene.CreateObject("EnemyTransport").AddComponent<TextMesh>();
        fleet->EnemyBattleship = &scene.CreateObject("EnemyBattleship").AddComponent<TextMesh>();
        fleet->EnemyCruiser = &scene.CreateObject("EnemyCruiser").AddComponent<TextMesh>();
        fleet->EnemySubmarine = &scene.CreateObject("EnemySubmarine").AddComponent<TextMesh>();
        fleet->EnemyDestroyer = &scene.CreateObject("EnemyDestroyer").AddComponent<TextMesh>();
    }

    void BuildScreens() {
        board->playerScreen = &scene.CreateObject("PlayerScreen");
        board->enemyScreen = &scene.CreateObject("EnemyScreen");
        board->missileScreen = &scene.CreateObject("MissileScreen");
        wonScreen = &scene.CreateObject("WonScreen");
        wonScreen->AddComponent<WonScreen>().finalScoreText =
            &scene.CreateObject("FinalScore").AddComponent<TextMesh>();
        // Both outcome screens start hidden, so a test can tell a won or lost battle by which one
        // turns active.
        wonScreen->SetActive(false);
        lostScreen = &scene.CreateObject("LostScreen");
        lostScreen->SetActive(false);
        play->wonScreen = wonScreen;
        play->lostScreen = lostScreen;
    }

    void BuildMissiles() {
        // No pointer to this missile is kept here, unlike the missed one, which play receives
        // below. It has to be found by its tag or name.
        SceneObject& sam = Tagged("SAM");
        auto& mover = sam.AddComponent<MoveSamToLocation>();
        mover.afterBurnParticle = &scene.CreateObject("SamAfterBurn", &sam.transform());
        mover.mesh = &sam.AddComponent<MeshRenderer>();
        SceneObject& missed = scene.CreateObject("MissedSam");
        auto& incoming = missed.AddComponent<MissedMissile>();
        incoming.targetObject = &scene.CreateObject("MissedTarget");
        incoming.afterBurnParticle = &scene.CreateObject("MissedAfterBurn");
        incoming.explosionParticle = &scene.CreateObject("MissedExplosion");
        incoming.hitParticle = &scene.CreateObject("MissedHit");
        incoming.missileCamera = &scene.CreateObject("MissileCamera");
        incoming.cameraScreen = &scene.CreateObject("CameraScreen");
        // The component refers to its own object here, and the mesh on the next line sits on that
        // same object.
        incoming.missileObject = &missed;
        incoming.mesh = &missed.AddComponent<MeshRenderer>();
        play->missedSam = &incoming;
    }

    void BuildShipObjects() {
        // Registers a recipe that makes a bare object when it is run. The inner lambda copies
        // name, a pointer to a string literal, because it outlives this call; a captured reference
        // would dangle.
        const auto wreck = [&](const char* name) {
            return scene.RegisterTemplate(
                name, [name](Scene& s) -> SceneObject& { return s.CreateObject(name); });
        };
        play->destroyedTransportTemplate = wreck("TransportWreck");
        play->destroyedBattleshipTemplate = wreck("BattleshipWreck");
        play->destroyedCruiserTemplate = wreck("CruiserWreck");
        play->destroyedSubmarineTemplate = wreck("SubmarineWreck");
        play->destroyedDestroyerTemplate = wreck("DestroyerWreck");
        play->miniExplosion = wreck("MiniExplosion");
        // Bare objects without components, enough to give board a valid pointer for each ship's
        // model and surroundings.
        board->transportModelPlayer = &scene.CreateObject("TransportModelPlayer");
        board->battleshipModelPlayer = &scene.CreateObject("BattleshipModelPlayer");
        board->cruiserModelPlayer = &scene.CreateObject("CruiserModelPlayer");
        board->submarineModelPlayer = &scene.CreateObject("SubmarineModelPlayer");
        board->destroyerModelPlayer = &scene.CreateObject("DestroyerModelPlayer");
        board->transportEnviroment = &scene.CreateObject("TransportEnviroment");
        board->battleshipEnviroment = &scene.CreateObject("BattleshipEnviroment");
        board->cruiserEnviroment = &scene.CreateObject("CruiserEnviroment");
        board->submarineEnviroment = &scene.CreateObject("SubmarineEnviroment");
        board->destroyerEnviroment = &scene.CreateObject("DestroyerEnviroment");
    }
};

}  // namespace salvo
