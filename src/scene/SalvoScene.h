// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "rules/GameRules.h"

namespace salvo {

class Scene;
class SceneObject;

// What the program decides about the scene it builds.
struct SceneOptions {
    // Root of the asset files; clips and fonts are referenced relative to it.
    std::string assetDir = "assets";
    // Leaves out what only decorates (sea animals, props, caustics, the frame-rate readout), for
    // benchmarks and lean tests; the game plays the same without it.
    bool ambient = true;
    // The spoken cues' words, shown beside the grid while they sound.
    bool captions = true;
    // The opponent's quick-chat lines shown; false mutes them from the start.
    bool chat = true;
};

// Builds the whole undersea scene: controllers, menus, grids, ships, effects, screens,
// multiplayer panels, leaderboard, scenery, camera and pointer line.
void BuildSalvoScene(Scene& scene, const SceneOptions& options);

// Names of the objects an input source presses (the autoplay bot, the desktop keys, tests).
namespace SceneNames {
inline constexpr const char* kEasyButton = "EasyButton";
inline constexpr const char* kRegularButton = "RegularButton";
inline constexpr const char* kHardButton = "HardButton";
inline constexpr const char* kSelfPlayButton = "SelfPlayButton";
inline constexpr const char* kLeaderboardButton = "LeaderboardButton";
inline constexpr const char* kReplaysButton = "ReplaysButton";
inline constexpr const char* kReplayScreen = "ReplayScreen";
// Each row's button: the prefix and the row, "ReplayPlayButton0" for the newest.
inline constexpr const char* kReplayPlayPrefix = "ReplayPlayButton";
inline constexpr const char* kReplayBackButton = "ReplayBackButton";
inline constexpr const char* kReplayPauseButton = "ReplayPauseButton";
inline constexpr const char* kReplayStepButton = "ReplayStepButton";
inline constexpr const char* kWatchOtherGridButton = "WatchOtherGridButton";
inline constexpr const char* kMultiplayerButton = "MultiplayerButton";
inline constexpr const char* kRotateButton = "RotateButton";
inline constexpr const char* kReadyButton = "ReadyButton";
inline constexpr const char* kRandomFleetButton = "RandomFleetButton";
inline constexpr const char* kBackButton = "BackButton";
inline constexpr const char* kExitButton = "ExitButton";
// The name panel and its keys: a character key is the prefix and its character ("NameKeya").
inline constexpr const char* kNameScreen = "NameScreen";
inline constexpr const char* kNameKeyPrefix = "NameKey";
inline constexpr const char* kNameCaseKey = "NameCaseKey";
inline constexpr const char* kNameSpaceKey = "NameSpaceKey";
inline constexpr const char* kNameDeleteKey = "NameDeleteKey";
inline constexpr const char* kNameDoneButton = "NameDoneButton";
inline constexpr const char* kChangeNameButton = "ChangeNameButton";
inline constexpr const char* kSurrenderButton = "SurrenderButton";
inline constexpr const char* kLeaderboardBackButton = "LeaderboardBackButton";

// Screens (their activity says where the game is).
inline constexpr const char* kMenuScreen = "MenuScreen";
inline constexpr const char* kPlacementScreen = "PlacementScreen";
inline constexpr const char* kPlayerScreen = "PlayerScreen";
inline constexpr const char* kEnemyScreen = "EnemyScreen";
inline constexpr const char* kMissileScreen = "MissileScreen";
inline constexpr const char* kWonScreen = "WonScreen";
inline constexpr const char* kLostScreen = "LostScreen";
inline constexpr const char* kLeaderboardScreen = "LeaderboardScreen";
inline constexpr const char* kMultiplayerMenuScreen = "MultiplayerMenuScreen";

// The square objects of the three grids, children of their screens.
inline constexpr const char* kPlacementSquare = "PlacementSquare";
inline constexpr const char* kPlayerSquare = "PlayerSquare";
inline constexpr const char* kEnemySquare = "EnemySquare";
inline constexpr const char* kHitPin = "HitPin";
inline constexpr const char* kMissedPin = "MissedPin";

// The placement panel of each ship, in fleet order; the one shown names the ship to place.
inline constexpr const char* kShipPanels[kFleet.size()] = {
    "TransportPanel", "BattleshipPanel", "CruiserPanel", "SubmarinePanel", "DestroyerPanel"};
// The opponent's ship names on the fleet panel, in fleet order; a sunk ship's name turns red.
inline constexpr const char* kEnemyShipTexts[kFleet.size()] = {
    "EnemyTransportText", "EnemyBattleshipText", "EnemyCruiserText", "EnemySubmarineText",
    "EnemyDestroyerText"};
inline constexpr const char* kScoreText = "Left2Text";
inline constexpr const char* kFinalScoreText = "FinalScoreText";
}  // namespace SceneNames

// The difficulty button's name for difficulty 1 (Easy), 2 (Regular) or 3 (Hard).
[[nodiscard]] const char* DifficultyButtonName(int difficulty);

// The object of that name, or nullptr; a short form of Scene::FindByName for input sources.
[[nodiscard]] SceneObject* FindSceneObject(const Scene& scene, const std::string& name);

}  // namespace salvo
