// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "board/GridBuilder.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/FleetIndicatorController.h"
#include "presentation/MissedMissile.h"
#include "presentation/MoveSamToLocation.h"
#include "presentation/ScreenController.h"
#include "presentation/SoundController.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"
#include "support/SceneSteps.h"

namespace salvo::testing {

using Squares = std::vector<BoardController::BoardSquareList>;

// A small scene with the global and board controllers, the three grid screens with their
// builders and square templates, and the board's panels, models, scenery and buttons. Tests that
// fire shots or start games add the other controllers with AddCollaborators().
class BoardFixture : public ::testing::Test, protected SceneSteps {
protected:
    // SceneSteps is a base class, so it receives the reference to scene before that member is
    // constructed. It may keep the reference but must not use the scene in its own constructor.
    BoardFixture() : SceneSteps(scene) {
        SetLogToStderr(false);
        // The seams are filled before any component is added, so a component that asks for a
        // service while it is being set up finds one.
        scene.seams.vr = &vr;
        scene.seams.services = &services;
        scene.seams.network = &network;
        // The four materials are separate objects, so tests can tell a square's state by comparing
        // pointers. They must exist before a square is made, because the template copies them into
        // it.
        baseMaterial = scene.CreateMaterial("base", "Standard", glm::vec4(0.2f));
        placedOK = scene.CreateMaterial("placedOK", "Standard", {0.0f, 1.0f, 0.0f, 1.0f});
        placedError = scene.CreateMaterial("placedError", "Standard", {1.0f, 0.0f, 0.0f, 1.0f});
        shipPlaced = scene.CreateMaterial("shipPlaced", "Standard", glm::vec4(0.6f));

        SceneObject& globalObject = scene.CreateObject("GlobalController");
        globalObject.tag = "GlobalController";
        global = &globalObject.AddComponent<GlobalController>();
        SceneObject& boardObject = scene.CreateObject("BoardController");
        boardObject.tag = "BoardController";
        board = &boardObject.AddComponent<BoardController>();
        // The two controllers point at each other, so both have to exist before either link is
        // set.
        global->boardController = board;
        board->globalController = global;

        // The templates come before the builders, which are handed the returned pointers. The
        // three kinds differ in the player flag and in what a pointer event does.
        placementTemplate = RegisterSquareTemplate("PlacementSquare", SquareKind::Placement);
        playerTemplate = RegisterSquareTemplate("PlayerSquare", SquareKind::Player);
        enemyTemplate = RegisterSquareTemplate("EnemySquare", SquareKind::Enemy);

        board->shipPlacementScreen = &scene.CreateObject("PlacementScreen");
        board->playerScreen = &scene.CreateObject("PlayerScreen");
        board->enemyScreen = &scene.CreateObject("EnemyScreen");
        board->playerScreen->transform().localPosition = {0.0f, 20.0f, 0.0f};
        board->enemyScreen->transform().localPosition = {30.0f, 0.0f, 0.0f};
        // Adding a builder makes no squares in this fixture. A test calls BuildGrid on the
        // builders it needs, so the board's lists can be left empty where no grid matters.
        placementBuilder =
            &AddBuilder<BuildPlacementBoard>(*board->shipPlacementScreen, placementTemplate);
        playerBuilder = &AddBuilder<BuildPlayerBoard>(*board->playerScreen, playerTemplate);
        enemyBuilder = &AddBuilder<BuildEnemyBoard>(*board->enemyScreen, enemyTemplate);

        // Goes through the fields by member pointer and gives each an object of its own. They
        // share the name BoardPart, so tests must reach them through the fields and not by name.
        for (auto field :
             {&BoardController::transportScreen,      &BoardController::battleshipScreen,
              &BoardController::cruiserScreen,        &BoardController::submarineScreen,
              &BoardController::destroyerScreen,      &BoardController::missileScreen,
              &BoardController::transportModel,       &BoardController::battleshipModel,
              &BoardController::cruiserModel,         &BoardController::submarineModel,
              &BoardController::destroyerModel,       &BoardController::transportEnviroment,
              &BoardController::battleshipEnviroment, &BoardController::cruiserEnviroment,
              &BoardController::submarineEnviroment,  &BoardController::destroyerEnviroment,
              &BoardController::rotateButton,         &BoardController::readyButton,
              &BoardController::transportModelPlayer, &BoardController::battleshipModelPlayer,
              &BoardController::cruiserModelPlayer,   &BoardController::submarineModelPlayer,
              &BoardController::destroyerModelPlayer}) {
            board->*field = &scene.CreateObject("BoardPart");
        }
        // The scenery pieces sit under a parent of their own, as the sea scenery does.
        SceneObject& sea = scene.CreateObject("Sea");
        sea.transform().localPosition = {5.0f, 5.0f, 5.0f};
        // Scenery reads the board's fields, so this has to come after the loop that fills them.
        // The parent's offset makes a piece's local position differ from its place in the world.
        for (SceneObject* piece : Scenery()) piece->transform().SetParent(&sea.transform(), false);
    }

    // Everything goes while the seams still live: some components leave their services on
    // destruction.
    ~BoardFixture() override {
        // The members declared after scene, among them the network and the platform services, are
        // destroyed before it. Emptying the scene here, instead of leaving it to scene's own
        // destructor, lets components still reach those services as they go.
        for (SceneObject* object : scene.Objects()) scene.Destroy(object);
        // Runs one more frame so that the requested destruction is carried out before the members
        // go.
        scene.Step(kFrame);
    }

    // Player squares get no pointer handler, so a test fires at them by calling CheckHit itself.
    // Placement and enemy squares react to the pointer as well.
    enum class SquareKind { Placement, Player, Enemy };

    const Template* RegisterSquareTemplate(const std::string& name, SquareKind kind) {
        // The builder function runs once per square and reads the fixture's materials at that time
        // through this, so the template must not be used after the fixture is gone.
        return scene.RegisterTemplate(name, [this, kind](Scene& s) -> SceneObject& {
            SceneObject& object = s.CreateObject("Square");
            object.AddComponent<BoxCollider>().size = {1.0f, 1.0f, 0.1f};
            auto& tile = object.AddComponent<MeshRenderer>();
            tile.material = baseMaterial;
            auto& square = object.AddComponent<BoardSquare>();
            // Only the player's own squares carry this flag; placement and enemy squares leave it
            // false.
            square.player = kind == SquareKind::Player;
            square.baseMaterial = baseMaterial;
            square.placedOK = placedOK;
            square.placedError = placedError;
            square.shipPlaced = shipPlaced;
            // The pins and effects are children of the square, made anew each time, so marking one
            // square leaves the others' pins alone.
            square.hitPin = &s.CreateObject("HitPin", &object.transform());
            square.missedPin = &s.CreateObject("MissedPin", &object.transform());
            square.explosionParticle = &s.CreateObject("Explosion", &object.transform());
            square.missedParticle = &s.CreateObject("Splash", &object.transform());
            // All four start hidden, so a test that finds one active knows that a shot turned it
            // on.
            for (SceneObject* child :
                 {square.hitPin, square.missedPin, square.explosionParticle, square.missedParticle})
                child->SetActive(false);
            // Squares of every kind get a trigger, even those without a handler, so TriggerOn
            // works on any grid.
            auto& trigger = object.AddComponent<PointerTrigger>();
            // The handlers copy this pointer. Capturing the local reference instead would tie them
            // to a variable of this call; the component itself lives on in the same object as its
            // trigger.
            BoardSquare* bound = &square;
            if (kind == SquareKind::Placement) {
                trigger.onPointerEnter = [bound] { bound->CheckPosition(); };
                trigger.onPointerClick = [bound] { bound->PlaceShip(); };
            } else if (kind == SquareKind::Enemy) {
                trigger.onPointerClick = [bound] { bound->CheckHit(); };
            }
            return object;
        });
    }

    // Works for any builder type that has square, rows and cols. With 10 rows and 10 columns a
    // grid has 100 squares, and tests address them from (1, 1) to (10, 10).
    template <typename Builder>
    Builder& AddBuilder(SceneObject& screen, const Template* square) {
        auto& builder = screen.AddComponent<Builder>();
        builder.square = square;
        builder.rows = 10;
        builder.cols = 10;
        return builder;
    }

    // The controllers a shot or a new game reaches, each as the scene tags it.
    void AddCollaborators() {
        SceneObject& playObject = Tagged("PlayController");
        play = &playObject.AddComponent<PlayController>();
        for (auto field :
             {&PlayController::transport, &PlayController::battleship, &PlayController::cruiser,
              &PlayController::submarine, &PlayController::destroyer}) {
            // The bodies are free to move but have no gravity, so a ship does not sink while a
            // test steps through time.
            auto& body = scene.CreateObject("Ship").AddComponent<Rigidbody>();
            body.isKinematic = false;
            body.useGravity = false;
            play->*field = &body;
        }
        play->lostScreen = &scene.CreateObject("LostScreen");
        play->wonScreen = &scene.CreateObject("WonScreen");
        // Both result screens start hidden, because tests read them to learn whether a game has
        // ended.
        play->lostScreen->SetActive(false);
        play->wonScreen->SetActive(false);

        SceneObject& missileView = scene.CreateObject("MissedSam");
        missedSam = &missileView.AddComponent<MissedMissile>();
        // The mesh sits on the same object that is later set as missileObject, so the view and the
        // missile it shows are one object here.
        missedSam->mesh = &missileView.AddComponent<MeshRenderer>();
        missedSam->targetObject = &scene.CreateObject("MissileTarget");
        missedSam->afterBurnParticle = &scene.CreateObject("AfterBurn");
        missedSam->explosionParticle = &scene.CreateObject("ViewExplosion");
        missedSam->hitParticle = &scene.CreateObject("ViewHit");
        missedSam->missileCamera = &scene.CreateObject("MissileCamera");
        missedSam->missileCamera->AddComponent<Camera>();
        missedSam->cameraScreen = &scene.CreateObject("CameraScreen");
        missedSam->missileObject = &missileView;
        play->missedSam = missedSam;

        SceneObject& samObject = Tagged("SAM");
        sam = &samObject.AddComponent<MoveSamToLocation>();
        sam->mesh = &samObject.AddComponent<MeshRenderer>();
        sam->afterBurnParticle = &scene.CreateObject("SamAfterBurn");

        SceneObject& soundObject = Tagged("SoundController");
        sound = &soundObject.AddComponent<SoundController>();
        sound->source = &soundObject.AddComponent<AudioSource>();
        // The firing sound is the one clip this fixture sets; tests that look for other sounds
        // need to supply them.
        sound->firing = scene.CreateClip("firing", "sounds/firing.wav", 1.0f);

        SceneObject& textObject = Tagged("TextScreensController");
        text = &textObject.AddComponent<TextScreensController>();
        text->left1 = &scene.CreateObject("Left1").AddComponent<TextMesh>();
        text->left2 = &scene.CreateObject("Left2").AddComponent<TextMesh>();
        text->right1 = &scene.CreateObject("Right1").AddComponent<TextMesh>();

        score = &Tagged("ScoreController").AddComponent<ScoreController>();
        fleet = &Tagged("FieldIndicatorController").AddComponent<FleetIndicatorController>();
        // T1 is the one indicator with a renderer here. Tests of the fleet display therefore fire
        // at the square whose part is labelled T1.
        fleet->T1 = &scene.CreateObject("T1Indicator").AddComponent<MeshRenderer>();
        fleet->baseMaterial = baseMaterial;
        // Differs from the base material, so a hit shows up as a changed pointer on the indicator.
        fleet->hitMaterial = placedError;
        fleet->T1->material = baseMaterial;

        screens = &scene.CreateObject("ScreenController").AddComponent<ScreenController>();
        screens->menu = &scene.CreateObject("Menu");
        screens->main = &scene.CreateObject("MainMenu");
        // The screen controller shares the board's three screens, so a screen switched through one
        // of them is seen through the other.
        screens->placement = board->shipPlacementScreen;
        screens->player = board->playerScreen;
        screens->enemy = board->enemyScreen;
        SceneObject& managerObject = scene.CreateObject("MultiplayerGameManager");
        manager = &managerObject.AddComponent<MultiplayerGameManager>();
        manager->feedbackText = &scene.CreateObject("Feedback").AddComponent<TextMesh>();

        // Linked last, when all the controllers exist. Other code reaches them through the global
        // controller.
        global->playController = play;
        global->sound = sound;
        global->text = text;
        global->score = score;
        global->fleetIndicators = fleet;
    }

    // The local player's network cube, as the networking service creates it on joining a room.
    MultiplayerCubeManager& AddLocalCube() {
        SceneObject& cube = scene.CreateObject("LocalCube");
        cube.tag = "EnemyTargetCube";
        // Marks the cube as belonging to the local player. The view is added before the cube
        // manager, so it is already on the object when the manager arrives.
        cube.AddComponent<NetworkView>().isMine = true;
        return cube.AddComponent<MultiplayerCubeManager>();
    }

    // Uses one string as both name and tag, so the object can be found either way.
    SceneObject& Tagged(const std::string& tag) {
        SceneObject& object = scene.CreateObject(tag);
        object.tag = tag;
        return object;
    }

    // Reads the board's fields on each call, so it returns what they hold now. The order is the
    // same in the three lists: transport, battleship, cruiser, submarine, destroyer.
    std::vector<SceneObject*> Scenery() const {
        return {board->transportEnviroment, board->battleshipEnviroment, board->cruiserEnviroment,
                board->submarineEnviroment, board->destroyerEnviroment};
    }
    std::vector<SceneObject*> PlacementModels() const {
        return {board->transportModel, board->battleshipModel, board->cruiserModel,
                board->submarineModel, board->destroyerModel};
    }
    std::vector<SceneObject*> PlayerModels() const {
        return {board->transportModelPlayer, board->battleshipModelPlayer,
                board->cruiserModelPlayer, board->submarineModelPlayer,
                board->destroyerModelPlayer};
    }

    // The column comes first, then the row, and the pair must exist in the list, which means the
    // grid has to be built before this is called. The returned reference stays valid only as long
    // as the square does.
    static BoardSquare& At(Squares& squares, int col, int row) {
        auto* record = BoardController::FindSquare(squares, col, row);
        EXPECT_NE(record, nullptr) << "no square at (" << col << ", " << row << ")";
        return *record->BoardSquare;
    }

    // Returns the label of the ship part, such as T1 for the first square of the T ship.
    static std::string PartAt(Squares& squares, int col, int row) {
        return At(squares, col, row).shipPart;
    }

    // Counts squares, not ships: a ship five squares long adds 5.
    static int CountParts(const Squares& squares) {
        int parts = 0;
        for (const auto& record : squares) parts += record.BoardSquare->hasPart ? 1 : 0;
        return parts;
    }

    // Tells whether the square still reacts to the pointer. The record must have a trigger, which
    // each square made from these templates does.
    static bool TriggerOn(const BoardController::BoardSquareList& record) {
        return record.GO->GetComponent<PointerTrigger>()->enabled;
    }

    // Reads the renderer on the object itself, so the answer is what is drawn and does not depend
    // on what the square has stored.
    static Material* MaterialOf(BoardSquare& square) {
        return square.gameObject().GetComponent<MeshRenderer>()->material;
    }

    // Declared first because the services and the network below are constructed from it. Moving it
    // down would hand them a scene that does not exist yet.
    Scene scene;
    HeadlessVrRuntime vr;
    LocalPlatformServices services{scene, "tester"};
    OfflineNetworkService network{scene};
    // As a member it exists before the constructor body runs, so messages logged while the scene
    // is set up can be captured too.
    LogCapture log;

    Material* baseMaterial = nullptr;
    Material* placedOK = nullptr;
    Material* placedError = nullptr;
    Material* shipPlaced = nullptr;
    GlobalController* global = nullptr;
    BoardController* board = nullptr;
    const Template* placementTemplate = nullptr;
    const Template* playerTemplate = nullptr;
    const Template* enemyTemplate = nullptr;
    BuildPlacementBoard* placementBuilder = nullptr;
    BuildPlayerBoard* playerBuilder = nullptr;
    BuildEnemyBoard* enemyBuilder = nullptr;

    // Null until AddCollaborators has run; the pointers refer to components owned by the scene and
    // are not to be deleted here.
    PlayController* play = nullptr;
    MissedMissile* missedSam = nullptr;
    MoveSamToLocation* sam = nullptr;
    SoundController* sound = nullptr;
    TextScreensController* text = nullptr;
    ScoreController* score = nullptr;
    FleetIndicatorController* fleet = nullptr;
    ScreenController* screens = nullptr;
    MultiplayerGameManager* manager = nullptr;
};

}  // namespace salvo::testing
