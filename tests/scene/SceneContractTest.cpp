// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AutoplayBot.h"
#include "control/TurnIndicator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/SoundController.h"
#include "presentation/StartOnPath.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"
#include "store/TempDir.h"
#include "support/SessionFixture.h"
#include "support/TestPaths.h"

namespace salvo {
namespace {

// Adds nothing to the shared fixture, which supplies the scene, StepFrames and Press. The name
// only groups these tests.
class SceneContractTest : public SessionFixture {};

TEST_F(SceneContractTest, EveryTagNamesExactlyOneActiveObject) {
    StepFrames(1);
    for (const char* tag : {"GlobalController", "BoardController", "PlayController",
                            "SoundController", "TextScreensController", "ScoreController",
                            "LeaderboardController", "FieldIndicatorController", "SAM", "Ground"}) {
        int active = 0;
        // Counts active objects only, so an inactive object may carry the same tag without failing
        // the check.
        for (SceneObject* object : scene.FindAllWithTag(tag))
            if (object->activeInHierarchy()) ++active;
        EXPECT_EQ(active, 1) << tag;
    }
    EXPECT_NE(scene.FindPath("SharkPath"), nullptr);
    // Only a peer's network cube carries this tag, and there is none offline.
    EXPECT_EQ(scene.FindWithTag("EnemyTargetCube"), nullptr);
}

TEST_F(SceneContractTest, ControllerReferencesAreSet) {
    StepFrames(1);
    GlobalController* global = GlobalController::Instance;
    // Ends the test here, as the lines below read through the pointer.
    ASSERT_NE(global, nullptr);
    EXPECT_NE(global->boardController, nullptr);
    EXPECT_NE(global->playController, nullptr);
    EXPECT_NE(global->sound, nullptr);
    EXPECT_NE(global->text, nullptr);
    EXPECT_NE(global->score, nullptr);
    EXPECT_NE(global->leaderboard, nullptr);
    EXPECT_NE(global->fleetIndicators, nullptr);
    EXPECT_NE(global->multiplayerLauncher, nullptr);
    EXPECT_NE(global->headsetPointer, nullptr);

    BoardController* board = global->boardController;
    // These are plain pointers, so one left unset would go unnoticed until a controller first used
    // it in a game.
    for (SceneObject* object :
         {board->transportScreen,      board->battleshipScreen,      board->cruiserScreen,
          board->submarineScreen,      board->destroyerScreen,       board->missileScreen,
          board->transportModel,       board->battleshipModel,       board->cruiserModel,
          board->submarineModel,       board->destroyerModel,        board->transportEnviroment,
          board->battleshipEnviroment, board->cruiserEnviroment,     board->submarineEnviroment,
          board->destroyerEnviroment,  board->rotateButton,          board->readyButton,
          board->shipPlacementScreen,  board->playerScreen,          board->enemyScreen,
          board->transportModelPlayer, board->battleshipModelPlayer, board->cruiserModelPlayer,
          board->submarineModelPlayer, board->destroyerModelPlayer})
        EXPECT_NE(object, nullptr);
    // It is not enough for the three grid screens to exist: each must hold its own kind of
    // builder.
    EXPECT_NE(board->shipPlacementScreen->GetComponent<BuildPlacementBoard>(), nullptr);
    EXPECT_NE(board->playerScreen->GetComponent<BuildPlayerBoard>(), nullptr);
    EXPECT_NE(board->enemyScreen->GetComponent<BuildEnemyBoard>(), nullptr);

    PlayController* play = global->playController;
    EXPECT_NE(play->missedSam, nullptr);
    EXPECT_NE(play->lostScreen, nullptr);
    ASSERT_NE(play->wonScreen, nullptr);
    EXPECT_NE(play->miniExplosion, nullptr);
    for (Rigidbody* body :
         {play->transport, play->battleship, play->cruiser, play->submarine, play->destroyer})
        EXPECT_NE(body, nullptr);
    // The wrecks are templates and not scene objects, unlike the ships above, so they are checked
    // as a separate list.
    for (const Template* wreck :
         {play->destroyedTransportTemplate, play->destroyedBattleshipTemplate,
          play->destroyedCruiserTemplate, play->destroyedSubmarineTemplate,
          play->destroyedDestroyerTemplate})
        EXPECT_NE(wreck, nullptr);
    auto* won = play->wonScreen->GetComponent<WonScreen>();
    ASSERT_NE(won, nullptr);
    EXPECT_NE(won->finalScoreText, nullptr);
}

TEST_F(SceneContractTest, SoundCuesReferenceClipsThatExist) {
    auto* sound = scene.FindWithTag("SoundController")->GetComponent<SoundController>();
    EXPECT_NE(sound->source, nullptr);
    for (AudioClip* clip :
         {sound->fireWhenReady, sound->firing, sound->enemyFiring, sound->transportDestroyed,
          sound->battleshipDestroyed, sound->cruiserDestroyed, sound->submarineDestroyed,
          sound->destroyerDestroyed, sound->alarm, sound->miniExplosion, sound->victory,
          sound->defeat}) {
        ASSERT_NE(clip, nullptr);
        const std::filesystem::path assets =
            std::filesystem::path(testing::TestSourceDir()) / "assets";
        EXPECT_TRUE(std::filesystem::exists(assets / clip->file)) << clip->file;
        EXPECT_GT(clip->lengthSeconds, 0.0f) << clip->file;
    }
}

TEST_F(SceneContractTest, OnlyThePlayerGridTemplateMarksItsSquaresAsThePlayers) {
    for (const auto& [name, player] :
         {std::pair{"PlacementSquare", false}, std::pair{"PlayerSquare", true},
          std::pair{"EnemySquare", false}}) {
        SCOPED_TRACE(name);
        // Makes a single square straight from its template, outside any grid, so the values
        // checked are the template's own and not something a board builder set.
        SceneObject& square = scene.Instantiate(scene.FindTemplate(name));
        auto* component = square.GetComponent<BoardSquare>();
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->player, player);
        EXPECT_FALSE(component->hasPart);
        EXPECT_TRUE(component->shipPart.empty());
        for (Material* material : {component->baseMaterial, component->placedOK,
                                   component->placedError, component->shipPlaced})
            EXPECT_NE(material, nullptr);
        for (SceneObject* marker : {component->hitPin, component->missedPin,
                                    component->explosionParticle, component->missedParticle}) {
            ASSERT_NE(marker, nullptr);
            // Asks for the marker's own flag, so a marker left on is found whatever the state of
            // the objects above it.
            EXPECT_FALSE(marker->activeSelf());
        }
        EXPECT_NE(square.GetComponent<PointerTrigger>(), nullptr);
        // Only the squares a player selects stop the ray.
        EXPECT_EQ(square.GetComponent<BoxCollider>() != nullptr, !player);
    }
}

// Every control a player can see on the menu and the placement screen is the first thing the
// ray meets when pointed at it.
TEST_F(SceneContractTest, VisibleControlsAreReachableByTheRay) {
    StepFrames(2);
    // Aims at each usable control in turn and returns how many it tried. The count lets the caller
    // notice controls that are missing altogether, which the loop alone would pass over in
    // silence.
    auto expectReachable = [this] {
        int reachable = 0;
        for (PointerTrigger* trigger : scene.FindAll<PointerTrigger>()) {
            SceneObject& object = trigger->gameObject();
            // Hidden or disabled triggers are not meant to be reached, so they are neither aimed
            // at nor counted.
            if (!object.activeInHierarchy() || !trigger->enabled) continue;
            scene.Pointer().AimAt(object);
            // The hover is read after a frame has run with the new ray. Reading it at once could
            // give the control aimed at before.
            StepFrames(1);
            EXPECT_EQ(scene.Pointer().Hovered(), trigger) << object.name;
            ++reachable;
        }
        // Takes the ray away so that the last control tried does not stay pointed at during the
        // presses that follow.
        scene.Pointer().ClearRay();
        return reachable;
    };
    EXPECT_GE(expectReachable(), 5);
    Press(SceneNames::kRegularButton);
    StepFrames(1);
    ASSERT_TRUE(scene.FindByName(SceneNames::kPlacementScreen)->activeInHierarchy());
    // The hundred placement squares and the rotate button at least.
    EXPECT_GE(expectReachable(), 101);

    // The lobby with its join panel open: tick box, create, join, twelve keys and confirm.
    ScreenController::Instance->ShowMultiplayer();
    Press("JoinPrivateGameButton");
    ASSERT_TRUE(scene.FindByName("MultiplayerJoinScreen")->activeInHierarchy());
    EXPECT_GE(expectReachable(), 15);
    // Closes the join panel again, so its keys drop out of the count and the controls left on the
    // lobby are tried without it.
    ScreenController::Instance->MultiplayerNewGame();
    EXPECT_FALSE(scene.FindByName("MultiplayerJoinScreen")->activeInHierarchy());
    EXPECT_GE(expectReachable(), 12);
}

// The online status line ("Created room with code 1234", "... joined the game") once sat on
// the grid's bottom row, behind its squares. Now nothing stands between the eye and it, it is
// below every square, inside the view, and on a band that comes with the text.
TEST_F(SceneContractTest, TheOnlineStatusLineIsInSightBelowTheGrid) {
    StepFrames(2);
    Press(SceneNames::kRegularButton);
    StepFrames(1);
    TextMesh* feedback = MultiplayerGameManager::instance->feedbackText;
    ASSERT_NE(feedback, nullptr);
    SceneObject* band = scene.FindByName("MultiplayerFeedbackBand");
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->activeInHierarchy()) << "no band without a text";
    feedback->text = "Created room with code 1234";
    // The band is expected to follow the text within one frame, so nothing here switches it on
    // directly.
    StepFrames(1);
    EXPECT_TRUE(band->activeInHierarchy());

    Camera* head = nullptr;
    // Passes over cameras that draw into a render target, since the player does not look through
    // those. If several remain, the last one found is used.
    for (Camera* camera : scene.FindAll<Camera>())
        if (camera->renderTarget.empty() && camera->gameObject().activeInHierarchy()) head = camera;
    ASSERT_NE(head, nullptr);
    const glm::vec3 eye = head->transform().GetPosition();
    const glm::vec3 text = feedback->transform().GetPosition();
    const glm::vec3 towards = text - eye;
    // The ray is as long as the distance to the text, so an object further away than the line does
    // not count as standing in front of it.
    const auto hit =
        scene.PhysicsWorld().Raycast(eye, glm::normalize(towards), glm::length(towards));
    EXPECT_FALSE(hit) << "the line is behind " << hit->object->name;
    // Below the view's centre by less than half the field of view.
    const float below = glm::degrees(std::atan2(eye.y - text.y, towards.z));
    EXPECT_GT(below, 0.0f);
    // Two degrees are kept free at the lower edge. A field of view of 90 degrees would allow up to
    // 43 degrees below the centre.
    EXPECT_LT(below, head->fieldOfView * 0.5f - 2.0f);

    // Starts above any real height, so the first active square replaces it. If none is active it
    // stays at 1e9, and the assertion after the loop keeps the final comparison from passing for
    // want of a grid.
    float lowestSquare = 1e9f;
    for (BoardSquare* square : scene.FindAll<BoardSquare>()) {
        if (square->gameObject().activeInHierarchy())
            lowestSquare = std::min(lowestSquare, square->transform().GetPosition().y);
    }
    ASSERT_LT(lowestSquare, 1e9f) << "the placement grid shows";
    // Heights are those of the objects' positions, so the gap of 0.1 is measured from the lowest
    // square's position and not from its edge.
    EXPECT_LT(text.y, lowestSquare - 0.1f) << "the line sits on the grid";
}

// A screen with a back button of its own shows no second one, and the game's name never stands
// over a grid's title.
TEST_F(SceneContractTest, NoScreenShowsTwoBackButtonsNorTheNameOverAGrid) {
    StepFrames(2);
    ScreenController* screens = ScreenController::Instance;
    SceneObject* back = scene.FindByName(SceneNames::kBackButton);
    SceneObject* title = scene.FindByName("MenuTitle");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(title, nullptr);
    for (SceneObject* own : {screens->noConnection, screens->lostConnection, screens->highScores}) {
        SCOPED_TRACE(own->name);
        // Clears what the previous round switched on, then shows the menu together with one
        // screen. Without this the screens would pile up and a later round could pass because of
        // an earlier one.
        screens->TurnOffAllScreens();
        screens->menu->SetActive(true);
        own->SetActive(true);
        StepFrames(1);
        EXPECT_FALSE(back->activeInHierarchy());
    }
    screens->BackToMain();
    StepFrames(1);
    Press(SceneNames::kRegularButton);
    StepFrames(1);
    // The opposite case: the shared button has to appear where the screen brings none, so hiding
    // it everywhere would not pass.
    EXPECT_TRUE(back->activeInHierarchy()) << "the placement screen has only the shared one";
    for (SceneObject* grid : {screens->player, screens->enemy}) {
        SCOPED_TRACE(grid->name);
        screens->TurnOffAllScreens();
        screens->menu->SetActive(true);
        grid->SetActive(true);
        StepFrames(1);
        EXPECT_FALSE(title->activeInHierarchy());
    }
    screens->BackToMain();
    StepFrames(1);
    // Back on the main menu the title must return, which shows that a grid hides it only for as
    // long as it is up.
    EXPECT_TRUE(title->activeInHierarchy());
}

// The battle says whose turn it is: the player's while the enemy grid takes shots, a missile's
// while one flies (the grid is shaded then, as it ignores the pointer), the computer's while the
// player's own grid is up.
TEST_F(SceneContractTest, TheBattleSaysWhoseTurnItIs) {
    AutoplayBot::Options options;
    options.difficulty = 1;
    options.seed = 4;
    // The seed and difficulty are fixed so that the bot is set up alike on each run.
    AutoplayBot bot(scene, options);
    const TextMesh* turn = scene.FindByName("TurnText")->GetComponent<TextMesh>();
    SceneObject* shade = scene.FindByName("EnemyGridShade");
    SceneObject* enemy = scene.FindByName(SceneNames::kEnemyScreen);
    // The bot places the fleet; the shots are the test's own.
    for (int frame = 0; frame < 72 * 60 && !enemy->activeInHierarchy(); ++frame) {
        bot.Tick();
        StepFrames(1);
    }
    ASSERT_TRUE(enemy->activeInHierarchy());
    StepFrames(2);
    EXPECT_EQ(turn->text, TurnIndicator::kYourTurn);
    EXPECT_FALSE(shade->activeInHierarchy());

    // Shots until one misses and the computer's turn comes.
    for (int shot = 0; shot < 40 && turn->text != TurnIndicator::kTheirTurn; ++shot) {
        // Reached again after each missile has landed, so it also checks that the text went back
        // to the player's turn after a hit.
        ASSERT_EQ(turn->text, TurnIndicator::kYourTurn) << "shot " << shot;
        BoardSquare* open = nullptr;
        // Keeps the last square whose status is still 0. Squares already shot at have another
        // status, so no shot is wasted on one of them.
        for (const auto& record : GlobalController::Instance->boardController->enemnySquares)
            if (record.BoardSquare->currentStatus == 0) open = record.BoardSquare;
        ASSERT_NE(open, nullptr);
        scene.Pointer().AimAt(open->gameObject());
        scene.Pointer().Click();
        // The click is taken up during this frame. The ray is cleared only afterwards, or the shot
        // would have nothing under it.
        StepFrames(1);
        scene.Pointer().ClearRay();
        StepFrames(1);
        EXPECT_EQ(turn->text, TurnIndicator::kMissileFlying);
        EXPECT_TRUE(shade->activeInHierarchy()) << "the grid takes no shots now";
        // Waits for the missile to land, for at most 720 frames. A missile that never lands leaves
        // the text unchanged, and the checks after it fail.
        for (int frame = 0; frame < 72 * 10 && turn->text == TurnIndicator::kMissileFlying; ++frame)
            StepFrames(1);
        StepFrames(1);
    }
    // Also fails if the loop ran through its 40 shots without a miss.
    EXPECT_EQ(turn->text, TurnIndicator::kTheirTurn);
}

// A finished game against the computer offers another at the same difficulty: one press gives a
// fresh placement grid, the finished game's grids gone.
TEST_F(SceneContractTest, PlayAgainStartsAFreshGameAtTheSameDifficulty) {
    AutoplayBot::Options options;
    options.difficulty = 1;
    options.seed = 5;
    options.games = 1;
    AutoplayBot bot(scene, options);
    SceneObject* won = scene.FindByName(SceneNames::kWonScreen);
    SceneObject* lost = scene.FindByName(SceneNames::kLostScreen);
    // Plays until either result screen shows, with a limit of 86400 frames so that a game that
    // never ends fails the test and does not hang it.
    for (int frame = 0;
         frame < 72 * 1200 && !won->activeInHierarchy() && !lost->activeInHierarchy(); ++frame) {
        bot.Tick();
        StepFrames(1);
    }
    // With neither screen up this picks the lost one, which is inactive, so the assertion on the
    // next line reports the unfinished game.
    SceneObject* result = won->activeInHierarchy() ? won : lost;
    ASSERT_TRUE(result->activeInHierarchy()) << "the game did not end";
    StepFrames(1);
    // Each result screen has its own button, named after the screen with PlayAgainButton added, so
    // the same line serves a win and a loss.
    Press((result->name + "PlayAgainButton").c_str());
    StepFrames(2);
    EXPECT_FALSE(won->activeInHierarchy());
    EXPECT_FALSE(lost->activeInHierarchy());
    EXPECT_TRUE(scene.FindByName(SceneNames::kPlacementScreen)->activeInHierarchy());
    EXPECT_EQ(GlobalController::Instance->difficulty, 1);
    BoardController* board = GlobalController::Instance->boardController;
    // A hundred squares is one grid of ten by ten. Squares left over from the finished game would
    // push the count higher.
    EXPECT_EQ(board->placementSquares.size(), 100u);
    // The player's own grid is not there yet, since the new fleet is still to be placed.
    EXPECT_TRUE(board->playerSquares.empty());
    // The computer's new fleet hides on a grid no shot has touched.
    EXPECT_EQ(board->enemnySquares.size(), 100u);
    for (const auto& record : board->enemnySquares)
        EXPECT_EQ(record.BoardSquare->currentStatus, 0) << record.col << "," << record.row;
}

// Follows the menu out and back twice, once through the leaderboard and once through a new game.
// Each way back is checked too, as a screen left open would overlap the menu.
TEST_F(SceneContractTest, MenuButtonsStartGamesAndOpenTheLeaderboard) {
    StepFrames(2);
    Press(SceneNames::kLeaderboardButton);
    EXPECT_TRUE(scene.FindByName(SceneNames::kLeaderboardScreen)->activeInHierarchy());
    EXPECT_FALSE(scene.FindByName(SceneNames::kMenuScreen)->activeInHierarchy());
    Press(SceneNames::kLeaderboardBackButton);
    EXPECT_TRUE(scene.FindByName(SceneNames::kMenuScreen)->activeInHierarchy());

    Press(SceneNames::kEasyButton);
    // The Easy button has to set the difficulty as well as open the placement screen.
    EXPECT_EQ(GlobalController::Instance->difficulty, 1);
    EXPECT_TRUE(scene.FindByName(SceneNames::kPlacementScreen)->activeInHierarchy());
    // Placement begins with the first ship's panel already open.
    EXPECT_TRUE(scene.FindByName(SceneNames::kShipPanels[0])->activeInHierarchy());
    Press(SceneNames::kBackButton);
    EXPECT_TRUE(scene.FindByName(SceneNames::kMenuScreen)->activeInHierarchy());
    EXPECT_FALSE(scene.FindByName(SceneNames::kPlacementScreen)->activeInHierarchy());
}

// The page ships its clips as Ogg Vorbis of the same names: a clip whose WAV is missing takes the
// Ogg beside it and its length from the stream; a WAV, where there is one, still wins.
TEST(SceneClipsTest, AClipWithoutItsWavTakesTheOggOfTheSameNameAndItsLength) {
    SetLogToStderr(false);
    store::TempDir assets;
    std::filesystem::create_directories(assets.Path() / "sounds");
    const auto little = [](std::uint64_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
        return out;
    };
    // Two pages, as far as a length needs them: the identification header (22050 Hz) and a last
    // page at sample 33075, 1.5 s.
    const auto page = [&](std::uint64_t granule, const std::string& packet) {
        return std::string("OggS") + '\0' + '\0' + little(granule, 8) + little(1, 4) +
               little(0, 4) + little(0, 4) + '\1' + static_cast<char>(packet.size()) + packet;
    };
    const std::string identification =
        std::string("\x01vorbis") + little(0, 4) + '\1' + little(22050, 4) + std::string(15, '\0');
    std::ofstream(assets.Path() / "sounds/alarm.ogg", std::ios::binary)
        << page(0, identification) << page(33075, std::string(40, 'x'));
    // Not Vorbis: ignored.
    std::ofstream(assets.Path() / "sounds/firing.ogg", std::ios::binary) << "not an ogg stream";
    const auto source = std::filesystem::path(testing::TestSourceDir()) / "assets/sounds";
    std::filesystem::copy_file(source / "fire_when_ready.wav",
                               assets.Path() / "sounds/fire_when_ready.wav");
    std::ofstream(assets.Path() / "sounds/fire_when_ready.ogg", std::ios::binary)
        << page(0, identification) << page(220500, std::string(40, 'x'));

    Scene scene;
    SceneOptions options;
    options.ambient = false;
    options.assetDir = assets.Path().string();
    BuildSalvoScene(scene, options);
    const auto* sound = scene.FindWithTag("SoundController")->GetComponent<SoundController>();
    EXPECT_EQ(sound->alarm->file, "sounds/alarm.ogg");
    EXPECT_NEAR(sound->alarm->lengthSeconds, 1.5f, 1e-4f);
    EXPECT_EQ(sound->firing->file, "sounds/firing.wav");
    EXPECT_EQ(sound->fireWhenReady->file, "sounds/fire_when_ready.wav");
    EXPECT_NEAR(sound->fireWhenReady->lengthSeconds,
                (std::filesystem::file_size(source / "fire_when_ready.wav") - 44) / 44100.0, 1e-3);
    scene.Load([](Scene&) {});
    SetLogToStderr(true);
}

// Nothing that swims comes between the player's seat and the boards and panels: every animal's
// path, swum whole, keeps the animal (a sphere as big as its longest side) out of the box that
// holds everything from the eyes to the panels' face.
TEST_F(SceneContractTest, NoAnimalSwimsBetweenTheSeatAndTheBoards) {
    // The panels' outline at their depth: the side columns' outer edges, the game buttons'
    // bottom, the title's top; the box reaches a little behind them.
    const glm::vec3 least(-2.6f, -0.6f, 0.0f);
    const glm::vec3 most(2.6f, 3.1f, SceneLayout::kPanelDepth + 0.5f);
    int animals = 0;
    for (StartOnPath* path : scene.All<StartOnPath>()) {
        SceneObject& animal = path->gameObject();
        const glm::vec3 size = animal.transform().localScale;
        const float radius = 0.5f * std::max({size.x, size.y, size.z});
        path->BeginAnimation();
        ++animals;
        float nearest = 1e9f;
        for (double t = 0.0; t <= path->duration + 1.0; t += 0.25) {
            const glm::vec3 at = animal.transform().GetPosition();
            const glm::vec3 closest = glm::clamp(at, least, most);
            nearest = std::min(nearest, glm::distance(at, closest) - radius);
            StepSeconds(0.25);
        }
        EXPECT_GT(nearest, 0.0f) << animal.name << " comes " << -nearest
                                 << " m into the space before the boards";
    }
    EXPECT_GE(animals, 8);
}

}  // namespace
}  // namespace salvo
