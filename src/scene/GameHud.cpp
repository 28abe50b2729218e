// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scene/GameHud.h"

#include <algorithm>

#include "platform/engine/Scene.h"

namespace salvo {

namespace {

// Keeps a group of panels switched on or off to match which other screens are active, skipping
// null entries and counting a screen only while its parents are active too.
bool AnyShown(const std::vector<SceneObject*>& screens) {
    return std::any_of(screens.begin(), screens.end(), [](const SceneObject* screen) {
        return screen && screen->activeInHierarchy();
    });
}

}  // namespace

void GameHud::Update() {
    // An active screen in hiddenWith outweighs one in shownWith.
    const bool shown = (shownWith.empty() || AnyShown(shownWith)) && !AnyShown(hiddenWith);
    for (SceneObject* panel : panels)
        if (panel && panel->activeSelf() != shown) panel->SetActive(shown);
}

}  // namespace salvo
