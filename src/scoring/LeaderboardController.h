// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/services/PlatformServices.h"

namespace salvo {

class GlobalController;
class TextMesh;

// Posts the final score of a won game to the platform leaderboard of its difficulty and shows
// board contents on the leaderboard screen and the player's rank on the won screen.
class LeaderboardController : public Component {
public:
    LeaderboardController();

    GlobalController* globalController = nullptr;
    TextMesh* title = nullptr;
    TextMesh* firstplace = nullptr;
    TextMesh* secondplace = nullptr;
    TextMesh* thirdplace = nullptr;
    TextMesh* topten = nullptr;
    TextMesh* playerPosition = nullptr;
    TextMesh* wonRankText = nullptr;
    int currentCount = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Clears the panels and loads the named board ("Easy", "Regular", "Hard"); bound to the
    // leaderboard screen's board controls.
    void LoadHighScoreTables(const std::string& leaderboardName);
    void GetHighScores(const std::string& name);
    void GetPlayersPosition(const std::string& leaderboard);
    void LeaderboardsGetEntriesCallback(const PlatformMessage<LeaderboardPage>& msg);
    void LeaderboardsGetEntriesCallbackUser(const PlatformMessage<LeaderboardPage>& msg);
    void SubmitHighScore();
    // Returns the error text when the write could not be issued; the win sequence goes on.
    std::optional<std::string> SubmitHighScoreToPlatform(const std::string& name, int score);
    void LoadWonRankText();
    void GetPlayersPositionWonRank();
    void LeaderboardsGetEntriesCallbackUserWonScreen(const PlatformMessage<LeaderboardPage>& msg);

    // "Easy", "Regular" or "Hard" for difficulty 1 to 3; empty for any other value.
    [[nodiscard]] static std::string LeaderboardName(int difficulty);
    [[nodiscard]] static std::string FormatPlace(const std::string& place,
                                                 const LeaderboardEntry& entry);
    [[nodiscard]] static std::string FormatTopTen(int position, const LeaderboardEntry& entry);
    [[nodiscard]] static std::string FormatRank(const LeaderboardEntry& entry);

private:
    using Handler = void (LeaderboardController::*)(const PlatformMessage<LeaderboardPage>&);

    [[nodiscard]] PlatformServices* Services() const;
    [[nodiscard]] PlatformCallback<LeaderboardPage> Bind(Handler handler);
    void ShowRank(TextMesh* panel, const PlatformMessage<LeaderboardPage>& msg,
                  const std::string& errorPrefix);

    // Ends with the component; pending answers check it before they reach it.
    Subscription subscription_;
};

}  // namespace salvo
