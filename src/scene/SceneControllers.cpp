// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "control/TurnIndicator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"
#include "scene/GameHud.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

// Creates the game's controller objects and later connects them to each other, to the screens and
// to the on-screen watchers. The work is split in two passes that share SceneParts:
// BuildControllers stores a pointer to each new object there, and WireControllers reads those
// pointers back, fetches the components and fills in their references. Between the two, the other
// build steps add screens, buttons and watchers to the same struct. Building must therefore come
// before wiring, and wiring after whatever creates the objects it copies.
SceneObject& MakeController(SceneParts& parts, const std::string& name, const std::string& tag) {
    // A null parent makes the controller a root object at the origin, so hiding a screen cannot
    // take a controller with it.
    SceneObject& object = MakeObject(parts, name, nullptr, glm::vec3(0.0f));
    // Tagged before any component is added: components look their peers up when created.
    object.tag = tag;
    return object;
}

}  // namespace

// Runs before the areas that use a controller: BuildEffects fetches the PlayController from
// parts.play, and MakeButton gives a button its tick source only if parts.sound is already set.
void BuildControllers(SceneParts& parts) {
    parts.global = &MakeController(parts, "GlobalController", "GlobalController");
    parts.global->AddComponent<GlobalController>();
    parts.board = &MakeController(parts, "BoardController", "BoardController");
    parts.board->AddComponent<BoardController>();
    parts.play = &MakeController(parts, "PlayController", "PlayController");
    parts.play->AddComponent<PlayController>();
    parts.play->AddComponent<ConnectivityProbe>();
    parts.sound = &MakeController(parts, "SoundController", "SoundController");
    // The source goes on before SoundController, so it is already there when that component is
    // created. MakeButton fetches this same source for the hover tick.
    parts.sound->AddComponent<AudioSource>();
    parts.sound->AddComponent<SoundController>();
    parts.texts = &MakeController(parts, "TextScreensController", "TextScreensController");
    parts.texts->AddComponent<TextScreensController>();
    parts.score = &MakeController(parts, "ScoreController", "ScoreController");
    parts.score->AddComponent<ScoreController>();
    parts.leaderboard = &MakeController(parts, "LeaderboardController", "LeaderboardController");
    parts.leaderboard->AddComponent<LeaderboardController>();
    // The field is called fleetIndicators, but the object's name and tag are
    // "FieldIndicatorController"; a lookup by tag has to use that exact string.
    parts.fleetIndicators =
        &MakeController(parts, "FieldIndicatorController", "FieldIndicatorController");
    parts.fleetIndicators->AddComponent<FleetIndicatorController>();
    // From here on the controllers carry no tag of their own, so they are reached through the
    // pointers in parts that WireControllers hands out.
    parts.menuController = &MakeController(parts, "MenuController", kUntagged);
    parts.menuController->AddComponent<MenuController>();
    parts.screenController = &MakeController(parts, "ScreenController", kUntagged);
    parts.screenController->AddComponent<ScreenController>();
    parts.buttonController = &MakeController(parts, "ButtonController", kUntagged);
    parts.buttonController->AddComponent<ButtonController>();
    parts.gameManager = &MakeController(parts, "MultiplayerGameManager", kUntagged);
    parts.gameManager->AddComponent<MultiplayerGameManager>();
    parts.launcher = &MakeController(parts, "MultiplayerLauncher", kUntagged);
    parts.launcher->AddComponent<MultiplayerLauncher>();
}

// References between controllers that the scene sets; those the global controller finds by
// tag at start are set here too, so nothing depends on the order of the Starts.
void WireControllers(SceneParts& parts) {
    // Every controller object must exist by now, since each is dereferenced without a check.
    auto* global = parts.global->GetComponent<GlobalController>();
    global->headsetPointer = parts.headsetPointer;
    global->multiplayerLauncher = parts.launcher->GetComponent<MultiplayerLauncher>();
    global->boardController = parts.board->GetComponent<BoardController>();
    global->playController = parts.play->GetComponent<PlayController>();
    global->sound = parts.sound->GetComponent<SoundController>();
    global->text = parts.texts->GetComponent<TextScreensController>();
    global->score = parts.score->GetComponent<ScoreController>();
    global->leaderboard = parts.leaderboard->GetComponent<LeaderboardController>();
    global->fleetIndicators = parts.fleetIndicators->GetComponent<FleetIndicatorController>();
    // Their own start-up finds these again; set here they hold from the very first frame.
    parts.board->GetComponent<BoardController>()->globalController = global;
    parts.play->GetComponent<PlayController>()->globalController = global;
    parts.gameManager->GetComponent<MultiplayerGameManager>()->globalController = global;
    auto* menu = parts.menuController->GetComponent<MenuController>();
    menu->mainMenu = parts.mainMenu;
    menu->shipPlacementScreen = parts.placement;
    menu->globalController = global;
    // This closes a loop of references: global controller to launcher, launcher to game manager,
    // game manager back to global controller.
    parts.launcher->GetComponent<MultiplayerLauncher>()->multiplayerGameManager =
        parts.gameManager->GetComponent<MultiplayerGameManager>();
    auto* buttons = parts.buttonController->GetComponent<ButtonController>();
    buttons->surrender = parts.surrenderButton;
    buttons->leaveGame = parts.leaveGameButton;
    auto* screens = parts.screenController->GetComponent<ScreenController>();
    // These are copies of the pointers as they stand now. A screen assigned to parts after this
    // call would leave the controller holding null.
    screens->menu = parts.menu;
    screens->main = parts.mainMenu;
    screens->multiplayer = parts.multiplayerMenu;
    screens->multiplayerCreateGame = parts.multiplayerCreateGame;
    screens->newGame = parts.newGame;
    screens->credits = parts.credits;
    screens->testGame = parts.testGame;
    screens->highScores = parts.highScores;
    screens->replays = parts.replayScreen;
    screens->lost = parts.lost;
    screens->won = parts.won;
    screens->placement = parts.placement;
    screens->player = parts.player;
    screens->enemy = parts.enemy;
    screens->multiplayerWon = parts.multiplayerWon;
    screens->multiplayerLost = parts.multiplayerLost;
    screens->noConnection = parts.noConnection;
    screens->lostConnection = parts.lostConnection;
    screens->serverIdentity = parts.serverIdentity;
    screens->backButtonPressed = parts.backButtonPanel;
    screens->nameScreen = parts.nameScreen;

    // Screens with a back button of their own show no second one.
    // The name panel's Done keeps the name it opened with: it needs no way back besides.
    parts.backButtonHud->hiddenWith = {parts.mainMenu, parts.highScores, parts.noConnection,
                                       parts.lostConnection, parts.serverIdentity,
                                       parts.nameScreen};
    // The turn display gets a root object of its own, neither tagged nor kept in parts. It is
    // given both grids and all four result screens, single-player and multiplayer alike.
    auto& turn = parts.scene.CreateObject("TurnIndicator").AddComponent<TurnIndicator>();
    turn.text = parts.turnText;
    turn.enemyScreen = parts.enemy;
    turn.playerScreen = parts.player;
    turn.shade = parts.enemyGridShade;
    turn.endScreens = {parts.won, parts.lost, parts.multiplayerWon, parts.multiplayerLost};

    // The game's name would cover a grid's title.
    SceneObject& titleWatch = parts.scene.CreateObject("MenuTitleHud");
    // The watcher sits on a separate object from the title it controls, so hiding the title leaves
    // the watcher itself active.
    auto& title = titleWatch.AddComponent<GameHud>();
    // The title is found by its object name, so it must be built before this runs, and renaming it
    // means changing this string too.
    title.panels = {parts.scene.FindByName("MenuTitle")};
    title.hiddenWith = {parts.player, parts.enemy};
    // This list names the screens that bring the panels up, the reverse of hiddenWith above: ship
    // placement, the two grids and the four results. A new in-game screen has to be added here to
    // show them.
    parts.statusHud->shownWith = {
        parts.placement, parts.player,         parts.enemy,          parts.won,
        parts.lost,      parts.multiplayerWon, parts.multiplayerLost};
}

}  // namespace salvo
