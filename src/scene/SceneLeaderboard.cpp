// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

void BuildLeaderboard(SceneParts& parts) {
    parts.highScores = &MakeCentreScreen(parts, SceneNames::kLeaderboardScreen, {1.6f, 1.3f}, "");
    SceneObject* screen = parts.highScores;
    TextMesh& title = MakeText(parts, "LeaderboardTitle", screen, glm::vec3(0.0f, 0.55f, -0.01f),
                               "Highscores Hard", 0.08f);
    TextMesh& first =
        MakeText(parts, "FirstPlaceText", screen, glm::vec3(-0.45f, 0.3f, -0.01f), "", 0.055f);
    TextMesh& second =
        MakeText(parts, "SecondPlaceText", screen, glm::vec3(0.0f, 0.3f, -0.01f), "", 0.055f);
    TextMesh& third =
        MakeText(parts, "ThirdPlaceText", screen, glm::vec3(0.45f, 0.3f, -0.01f), "", 0.055f);
    // Anchored at its upper left corner, so the text grows right and down from this point.
    TextMesh& further = MakeText(parts, "TopTenText", screen, glm::vec3(-0.7f, 0.15f, -0.01f), "",
                                 0.055f, glm::vec4(1.0f), TextAnchor::UpperLeft);
    TextMesh& own =
        MakeText(parts, "PlayerPositionText", screen, glm::vec3(0.45f, -0.15f, -0.01f), "", 0.055f);

    // One control per board, each loading its own table.
    for (int difficulty = kEasy; difficulty <= kHard; ++difficulty) {
        const std::string board(DifficultyName(difficulty));
        std::function<void()> load;
        auto* leaderboard = parts.leaderboard->GetComponent<LeaderboardController>();
        // The name is captured by copy because the local string ends with each pass of the loop.
        load = [leaderboard, board] { leaderboard->LoadHighScoreTables(board); };
        // Easy sits at x = -0.45 and each step of difficulty adds 0.45; at 0.38 wide, neighbours
        // one step apart keep a 0.07 gap.
        MakeButton(parts, board + "BoardButton", screen,
                   glm::vec3(-0.45f + (difficulty - kEasy) * 0.45f, -0.4f, -0.03f),
                   glm::vec3(0.38f, 0.12f, 0.04f), board, std::move(load));
    }
    SceneObject& back =
        MakeButton(parts, SceneNames::kLeaderboardBackButton, screen,
                   glm::vec3(0.0f, -0.56f, -0.03f), glm::vec3(0.5f, 0.1f, 0.04f), "Back", {});
    auto& press = back.AddComponent<BackButtonPress>();
    // Set after creation because the handler needs the component just added to the button.
    back.GetComponent<PointerTrigger>()->onPointerClick = [&press] { press.BeckToMenuPressed(); };
    screen->SetActive(false);

    auto* leaderboard = parts.leaderboard->GetComponent<LeaderboardController>();
    leaderboard->title = &title;
    leaderboard->firstplace = &first;
    leaderboard->secondplace = &second;
    leaderboard->thirdplace = &third;
    leaderboard->topten = &further;
    leaderboard->playerPosition = &own;
    // Without a rank text the controller's own field stays untouched.
    if (parts.wonRankText) leaderboard->wonRankText = parts.wonRankText->GetComponent<TextMesh>();
}

}  // namespace salvo
