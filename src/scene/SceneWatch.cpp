// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MatchWatcher.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scene/GameHud.h"
#include "scene/SalvoScene.h"
#include "scene/SceneKit.h"

namespace salvo {

// A watcher's panel in the right column, in place of a player's panels: what it watches, whose
// turn, the hits, and a button for the other grid. The players' "2 watching" stands in the
// left column under their buttons.
void BuildWatch(SceneParts& parts) {
    using namespace SceneLayout;
    SceneObject& keeper = MakeObject(parts, "MatchWatcher", nullptr, glm::vec3(0.0f));
    auto& watcher = keeper.AddComponent<MatchWatcher>();
    if (auto* launcher = parts.launcher->GetComponent<MultiplayerLauncher>())
        watcher.gameVersion = launcher->gameVersion;
    SceneObject* gameButtons = parts.scene.FindByName("GameButtons");
    SceneObject& panel = MakeObject(parts, "WatchPanel", gameButtons, glm::vec3(0.0f));
    watcher.statusText =
        &MakeBandedText(parts, "WatchStatusText", &panel,
                        glm::vec3(kRightColumnX, 0.75f, kPanelDepth - 0.01f), 0.07f);
    MakeButton(parts, SceneNames::kWatchOtherGridButton, &panel,
               glm::vec3(kRightColumnX, 0.3f, kPanelDepth), kGameButtonSize, "Other grid",
               [&watcher] { watcher.SwitchGrid(); });
    panel.SetActive(false);
    watcher.panel = &panel;
    // A player's score, turn and fleet panels are not a watcher's.
    if (parts.statusHud) parts.statusHud->hiddenWith.push_back(&panel);
    watcher.watchersText =
        &MakeBandedText(parts, "WatchersText", gameButtons,
                        glm::vec3(kLeftColumnX, -0.05f, kPanelDepth - 0.01f), 0.065f);
}

}  // namespace salvo
