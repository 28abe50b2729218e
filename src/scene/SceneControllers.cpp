#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

SceneObject& MakeController(SceneParts& parts, const std::string& name, const std::string& tag) {
    SceneObject& object = MakeObject(parts, name, nullptr, glm::vec3(0.0f));
    // Tagged before any component is added: components look their peers up when created.
    object.tag = tag;
    return object;
}

}  // namespace

void BuildControllers(SceneParts& parts) {
    parts.global = &MakeController(parts, "GlobalController", "GlobalController");
#if SALVO_HAVE_GLOBAL_CONTROLLER
    parts.global->AddComponent<GlobalController>();
#endif
    parts.board = &MakeController(parts, "BoardController", "BoardController");
#if SALVO_HAVE_BOARD_CONTROLLER
    parts.board->AddComponent<BoardController>();
#endif
    parts.play = &MakeController(parts, "PlayController", "PlayController");
#if SALVO_HAVE_PLAY_CONTROLLER
    parts.play->AddComponent<PlayController>();
#endif
#if SALVO_HAVE_CONNECTIVITY_PROBE
    parts.play->AddComponent<ConnectivityProbe>();
#endif
    parts.sound = &MakeController(parts, "SoundController", "SoundController");
    parts.sound->AddComponent<AudioSource>();
#if SALVO_HAVE_SOUND_CONTROLLER
    parts.sound->AddComponent<SoundController>();
#endif
    parts.texts = &MakeController(parts, "TextScreensController", "TextScreensController");
#if SALVO_HAVE_TEXT_SCREENS_CONTROLLER
    parts.texts->AddComponent<TextScreensController>();
#endif
    parts.score = &MakeController(parts, "ScoreController", "ScoreController");
#if SALVO_HAVE_SCORE_CONTROLLER
    parts.score->AddComponent<ScoreController>();
#endif
    parts.leaderboard = &MakeController(parts, "LeaderboardController", "LeaderboardController");
#if SALVO_HAVE_LEADERBOARD_CONTROLLER
    parts.leaderboard->AddComponent<LeaderboardController>();
#endif
    parts.fleetIndicators =
        &MakeController(parts, "FieldIndicatorController", "FieldIndicatorController");
#if SALVO_HAVE_FLEET_INDICATOR_CONTROLLER
    parts.fleetIndicators->AddComponent<FleetIndicatorController>();
#endif
    parts.menuController = &MakeController(parts, "MenuController", kUntagged);
#if SALVO_HAVE_MENU_CONTROLLER
    parts.menuController->AddComponent<MenuController>();
#endif
    parts.screenController = &MakeController(parts, "ScreenController", kUntagged);
#if SALVO_HAVE_SCREEN_CONTROLLER
    parts.screenController->AddComponent<ScreenController>();
#endif
    parts.buttonController = &MakeController(parts, "ButtonController", kUntagged);
#if SALVO_HAVE_BUTTON_CONTROLLER
    parts.buttonController->AddComponent<ButtonController>();
#endif
    parts.gameManager = &MakeController(parts, "MultiplayerGameManager", kUntagged);
#if SALVO_HAVE_MULTIPLAYER_GAME_MANAGER
    parts.gameManager->AddComponent<MultiplayerGameManager>();
#endif
    parts.launcher = &MakeController(parts, "MultiplayerLauncher", kUntagged);
#if SALVO_HAVE_MULTIPLAYER_LAUNCHER
    parts.launcher->AddComponent<MultiplayerLauncher>();
#endif
}

// References between controllers that the scene sets; those the global controller finds by
// tag at start are set here too, so nothing depends on the order of the Starts.
void WireControllers(SceneParts& parts) {
#if SALVO_HAVE_GLOBAL_CONTROLLER
    auto* global = parts.global->GetComponent<GlobalController>();
    global->headsetPointer = parts.headsetPointer;
#if SALVO_HAVE_MULTIPLAYER_LAUNCHER
    global->multiplayerLauncher = parts.launcher->GetComponent<MultiplayerLauncher>();
#endif
#if SALVO_HAVE_BOARD_CONTROLLER
    global->boardController = parts.board->GetComponent<BoardController>();
#endif
#if SALVO_HAVE_PLAY_CONTROLLER
    global->playController = parts.play->GetComponent<PlayController>();
#endif
#if SALVO_HAVE_SOUND_CONTROLLER
    global->sound = parts.sound->GetComponent<SoundController>();
#endif
#if SALVO_HAVE_TEXT_SCREENS_CONTROLLER
    global->text = parts.texts->GetComponent<TextScreensController>();
#endif
#if SALVO_HAVE_SCORE_CONTROLLER
    global->score = parts.score->GetComponent<ScoreController>();
#endif
#if SALVO_HAVE_LEADERBOARD_CONTROLLER
    global->leaderboard = parts.leaderboard->GetComponent<LeaderboardController>();
#endif
#if SALVO_HAVE_FLEET_INDICATOR_CONTROLLER
    global->fleetIndicators = parts.fleetIndicators->GetComponent<FleetIndicatorController>();
#endif
#endif
#if SALVO_HAVE_MENU_CONTROLLER
    auto* menu = parts.menuController->GetComponent<MenuController>();
    menu->mainMenu = parts.mainMenu;
    menu->shipPlacementScreen = parts.placement;
#if SALVO_HAVE_GLOBAL_CONTROLLER
    menu->globalController = global;
#endif
#endif
#if SALVO_HAVE_MULTIPLAYER_LAUNCHER && SALVO_HAVE_MULTIPLAYER_GAME_MANAGER
    parts.launcher->GetComponent<MultiplayerLauncher>()->multiplayerGameManager =
        parts.gameManager->GetComponent<MultiplayerGameManager>();
#endif
#if SALVO_HAVE_BUTTON_CONTROLLER
    auto* buttons = parts.buttonController->GetComponent<ButtonController>();
    buttons->surrender = parts.surrenderButton;
    buttons->leaveGame = parts.leaveGameButton;
#endif
#if SALVO_HAVE_SCREEN_CONTROLLER
    auto* screens = parts.screenController->GetComponent<ScreenController>();
    screens->menu = parts.menu;
    screens->main = parts.mainMenu;
    screens->multiplayer = parts.multiplayerMenu;
    screens->multiplayerCreateGame = parts.multiplayerCreateGame;
    screens->newGame = parts.newGame;
    screens->credits = parts.credits;
    screens->testGame = parts.testGame;
    screens->highScores = parts.highScores;
    screens->lost = parts.lost;
    screens->won = parts.won;
    screens->placement = parts.placement;
    screens->player = parts.player;
    screens->enemy = parts.enemy;
    screens->multiplayerWon = parts.multiplayerWon;
    screens->multiplayerLost = parts.multiplayerLost;
    screens->noConnection = parts.noConnection;
    screens->lostConnection = parts.lostConnection;
    screens->backButtonPressed = parts.backButtonPanel;
#endif
}

}  // namespace salvo
