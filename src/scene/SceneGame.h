/*
 * Probes for a list of component headers with __has_include, includes those that are found, and
 * records each outcome as a SALVO_HAVE_ macro of 1 or 0. Both branches define the macro, so code
 * must test it with #if; #ifdef would be true even for an absent header. The probe searches the
 * same paths as #include, so a misspelled path or a missing include directory gives 0 instead of
 * an error. The values belong to the source being compiled, and a header added later changes them
 * only in sources that are compiled again.
 */
#pragma once

// The game's components as far as they exist yet: the scene wires each one whose header is
// present, so it builds while the game lands class by class.

#if __has_include("control/GlobalController.h")
#include "control/GlobalController.h"
// The probe asks only whether the file can be found, not what it declares: an empty header would
// still give 1, and the first use of the class would then fail to compile.
#define SALVO_HAVE_GLOBAL_CONTROLLER 1
#else
// With 0 this list does not declare the class. BuildControllers names GlobalController outside any
// #if, so SceneControllers.cpp relies on the header being found; the same holds for the other
// controllers it creates.
#define SALVO_HAVE_GLOBAL_CONTROLLER 0
#endif
#if __has_include("control/MenuController.h")
#include "control/MenuController.h"
#define SALVO_HAVE_MENU_CONTROLLER 1
#else
#define SALVO_HAVE_MENU_CONTROLLER 0
#endif
#if __has_include("board/BoardController.h")
#include "board/BoardController.h"
#define SALVO_HAVE_BOARD_CONTROLLER 1
#else
#define SALVO_HAVE_BOARD_CONTROLLER 0
#endif
#if __has_include("board/BoardSquare.h")
#include "board/BoardSquare.h"
// BuildSquare adds this component to every tile and calls its methods from the pointer callbacks,
// so it needs the full class; a forward declaration would not do.
#define SALVO_HAVE_BOARD_SQUARE 1
#else
#define SALVO_HAVE_BOARD_SQUARE 0
#endif
#if __has_include("board/BuildPlacementBoard.h")
#include "board/BuildPlacementBoard.h"
// AddGridBuilder is a template shared by the placement, player and enemy builders. It sets square,
// rows, cols and space on whichever it is given, so all three classes must keep those four members
// under the same names.
#define SALVO_HAVE_BUILD_PLACEMENT_BOARD 1
#else
#define SALVO_HAVE_BUILD_PLACEMENT_BOARD 0
#endif
#if __has_include("board/BuildPlayerBoard.h")
#include "board/BuildPlayerBoard.h"
#define SALVO_HAVE_BUILD_PLAYER_BOARD 1
#else
#define SALVO_HAVE_BUILD_PLAYER_BOARD 0
#endif
#if __has_include("board/BuildEnemyBoard.h")
#include "board/BuildEnemyBoard.h"
#define SALVO_HAVE_BUILD_ENEMY_BOARD 1
#else
#define SALVO_HAVE_BUILD_ENEMY_BOARD 0
#endif
#if __has_include("board/NetworkBoard.h")
#include "board/NetworkBoard.h"
#define SALVO_HAVE_NETWORK_BOARD 1
#else
#define SALVO_HAVE_NETWORK_BOARD 0
#endif
#if __has_include("battle/PlayController.h")
#include "battle/PlayController.h"
// Used from two sides: BuildControllers creates the component, and BuildEffects later sets its
// explosion template, end screens and incoming missile.
#define SALVO_HAVE_PLAY_CONTROLLER 1
#else
#define SALVO_HAVE_PLAY_CONTROLLER 0
#endif
#if __has_include("scoring/ScoreController.h")
#include "scoring/ScoreController.h"
#define SALVO_HAVE_SCORE_CONTROLLER 1
#else
#define SALVO_HAVE_SCORE_CONTROLLER 0
#endif
#if __has_include("scoring/WonScreen.h")
#include "scoring/WonScreen.h"
#define SALVO_HAVE_WON_SCREEN 1
#else
#define SALVO_HAVE_WON_SCREEN 0
#endif
#if __has_include("scoring/LeaderboardController.h")
#include "scoring/LeaderboardController.h"
#define SALVO_HAVE_LEADERBOARD_CONTROLLER 1
#else
#define SALVO_HAVE_LEADERBOARD_CONTROLLER 0
#endif
#if __has_include("presentation/ScreenController.h")
#include "presentation/ScreenController.h"
#define SALVO_HAVE_SCREEN_CONTROLLER 1
#else
#define SALVO_HAVE_SCREEN_CONTROLLER 0
#endif
#if __has_include("presentation/TextScreensController.h")
#include "presentation/TextScreensController.h"
#define SALVO_HAVE_TEXT_SCREENS_CONTROLLER 1
#else
#define SALVO_HAVE_TEXT_SCREENS_CONTROLLER 0
#endif
#if __has_include("presentation/FleetIndicatorController.h")
#include "presentation/FleetIndicatorController.h"
#define SALVO_HAVE_FLEET_INDICATOR_CONTROLLER 1
#else
#define SALVO_HAVE_FLEET_INDICATOR_CONTROLLER 0
#endif
#if __has_include("presentation/MoveSamToLocation.h")
#include "presentation/MoveSamToLocation.h"
#define SALVO_HAVE_MOVE_SAM_TO_LOCATION 1
#else
#define SALVO_HAVE_MOVE_SAM_TO_LOCATION 0
#endif
#if __has_include("presentation/MissedMissile.h")
#include "presentation/MissedMissile.h"
// BuildMissileCameraView fills this component with its target, effects, camera and screen, and
// BuildEffects then passes it on to PlayController as missedSam.
#define SALVO_HAVE_MISSED_MISSILE 1
#else
#define SALVO_HAVE_MISSED_MISSILE 0
#endif
#if __has_include("presentation/SAMScreen.h")
#include "presentation/SAMScreen.h"
#define SALVO_HAVE_SAM_SCREEN 1
#else
#define SALVO_HAVE_SAM_SCREEN 0
#endif
#if __has_include("presentation/SoundController.h")
#include "presentation/SoundController.h"
#define SALVO_HAVE_SOUND_CONTROLLER 1
#else
#define SALVO_HAVE_SOUND_CONTROLLER 0
#endif
#if __has_include("presentation/SoundOnCollission.h")
#include "presentation/SoundOnCollission.h"
// The double s follows the file name. A test written with the usual spelling would name an
// undefined macro, which #if reads as 0 without an error.
#define SALVO_HAVE_SOUND_ON_COLLISSION 1
#else
#define SALVO_HAVE_SOUND_ON_COLLISSION 0
#endif
#if __has_include("presentation/CustomRayCaster.h")
#include "presentation/CustomRayCaster.h"
#define SALVO_HAVE_CUSTOM_RAY_CASTER 1
#else
#define SALVO_HAVE_CUSTOM_RAY_CASTER 0
#endif
#if __has_include("presentation/ButtonController.h")
#include "presentation/ButtonController.h"
#define SALVO_HAVE_BUTTON_CONTROLLER 1
#else
#define SALVO_HAVE_BUTTON_CONTROLLER 0
#endif
#if __has_include("presentation/BackButtonPress.h")
#include "presentation/BackButtonPress.h"
#define SALVO_HAVE_BACK_BUTTON_PRESS 1
#else
#define SALVO_HAVE_BACK_BUTTON_PRESS 0
#endif
#if __has_include("presentation/ExitGame.h")
#include "presentation/ExitGame.h"
#define SALVO_HAVE_EXIT_GAME 1
#else
#define SALVO_HAVE_EXIT_GAME 0
#endif
#if __has_include("presentation/Surrender.h")
#include "presentation/Surrender.h"
#define SALVO_HAVE_SURRENDER 1
#else
#define SALVO_HAVE_SURRENDER 0
#endif
#if __has_include("presentation/StartOnPath.h")
#include "presentation/StartOnPath.h"
#define SALVO_HAVE_START_ON_PATH 1
#else
#define SALVO_HAVE_START_ON_PATH 0
#endif
#if __has_include("presentation/AnimalController.h")
#include "presentation/AnimalController.h"
#define SALVO_HAVE_ANIMAL_CONTROLLER 1
#else
#define SALVO_HAVE_ANIMAL_CONTROLLER 0
#endif
#if __has_include("presentation/StartGameDecent.h")
#include "presentation/StartGameDecent.h"
#define SALVO_HAVE_START_GAME_DECENT 1
#else
#define SALVO_HAVE_START_GAME_DECENT 0
#endif
#if __has_include("presentation/PlayPathAnimation.h")
#include "presentation/PlayPathAnimation.h"
#define SALVO_HAVE_PLAY_PATH_ANIMATION 1
#else
#define SALVO_HAVE_PLAY_PATH_ANIMATION 0
#endif
#if __has_include("presentation/RotateCaustics.h")
#include "presentation/RotateCaustics.h"
#define SALVO_HAVE_ROTATE_CAUSTICS 1
#else
#define SALVO_HAVE_ROTATE_CAUSTICS 0
#endif
#if __has_include("presentation/RotateObject.h")
#include "presentation/RotateObject.h"
#define SALVO_HAVE_ROTATE_OBJECT 1
#else
#define SALVO_HAVE_ROTATE_OBJECT 0
#endif
#if __has_include("presentation/ShipManager.h")
#include "presentation/ShipManager.h"
#define SALVO_HAVE_SHIP_MANAGER 1
#else
#define SALVO_HAVE_SHIP_MANAGER 0
#endif
#if __has_include("presentation/FPSScript.h")
#include "presentation/FPSScript.h"
#define SALVO_HAVE_FPS_SCRIPT 1
#else
#define SALVO_HAVE_FPS_SCRIPT 0
#endif
#if __has_include("multiplayer/MultiplayerLauncher.h")
#include "multiplayer/MultiplayerLauncher.h"
// This header comes before the game manager's, so it cannot count on the include below for the
// type of its multiplayerGameManager link.
#define SALVO_HAVE_MULTIPLAYER_LAUNCHER 1
#else
#define SALVO_HAVE_MULTIPLAYER_LAUNCHER 0
#endif
#if __has_include("multiplayer/MultiplayerGameManager.h")
#include "multiplayer/MultiplayerGameManager.h"
#define SALVO_HAVE_MULTIPLAYER_GAME_MANAGER 1
#else
#define SALVO_HAVE_MULTIPLAYER_GAME_MANAGER 0
#endif
#if __has_include("multiplayer/MultiplayerCubeManager.h")
#include "multiplayer/MultiplayerCubeManager.h"
#define SALVO_HAVE_MULTIPLAYER_CUBE_MANAGER 1
#else
#define SALVO_HAVE_MULTIPLAYER_CUBE_MANAGER 0
#endif
#if __has_include("multiplayer/MultiplayerRoomListObject.h")
#include "multiplayer/MultiplayerRoomListObject.h"
#define SALVO_HAVE_MULTIPLAYER_ROOM_LIST_OBJECT 1
#else
#define SALVO_HAVE_MULTIPLAYER_ROOM_LIST_OBJECT 0
#endif
#if __has_include("multiplayer/CreateMultiplayerGameSelection.h")
#include "multiplayer/CreateMultiplayerGameSelection.h"
#define SALVO_HAVE_CREATE_MULTIPLAYER_GAME_SELECTION 1
#else
#define SALVO_HAVE_CREATE_MULTIPLAYER_GAME_SELECTION 0
#endif
#if __has_include("multiplayer/MakePrivateSelection.h")
#include "multiplayer/MakePrivateSelection.h"
#define SALVO_HAVE_MAKE_PRIVATE_SELECTION 1
#else
#define SALVO_HAVE_MAKE_PRIVATE_SELECTION 0
#endif
#if __has_include("multiplayer/EnterPinCode.h")
#include "multiplayer/EnterPinCode.h"
#define SALVO_HAVE_ENTER_PIN_CODE 1
#else
#define SALVO_HAVE_ENTER_PIN_CODE 0
#endif
#if __has_include("multiplayer/ConnectivityProbe.h")
#include "multiplayer/ConnectivityProbe.h"
// To add a component, repeat the whole block: the path must match in the probe and the include,
// and the macro name in both branches. If only the first branch defined it, #if would still read 0
// for an absent header, but #ifdef and undefined-macro warnings would behave differently from the
// rest of the list.
#define SALVO_HAVE_CONNECTIVITY_PROBE 1
#else
#define SALVO_HAVE_CONNECTIVITY_PROBE 0
#endif
