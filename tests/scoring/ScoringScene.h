// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <string>

#include "FakePlatformServices.h"
#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scoring/LeaderboardController.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"
#include "scoring/WonScreen.h"
#include "support/SceneSteps.h"

namespace salvo::testing {

// The scoring controllers with the peers they reach: the global controller, the battle
// controller (for its hit run) with its boards, the status texts, the won screen and the
// leaderboard panels.
struct ScoringScene {
    // Must stay declared before services, which keeps a reference to it; members are built in this
    // order and destroyed in reverse.
    Scene scene;
    FakePlatformServices services{scene};
    // These point at components attached to objects of the scene, so they are not deleted here and
    // must not be used after the scene is gone.
    GlobalController* global = nullptr;
    BoardController* boards = nullptr;
    PlayController* play = nullptr;
    TextScreensController* text = nullptr;
    ScoreController* score = nullptr;
    LeaderboardController* leaderboard = nullptr;
    WonScreen* won = nullptr;

    ScoringScene() {
        SetLogToStderr(false);
        // Has to happen before the first frame, since the leaderboard controller loads a board
        // when it starts.
        scene.seams.services = &services;
        SceneObject& globalObject = scene.CreateObject("Global");
        globalObject.tag = "GlobalController";
        global = &globalObject.AddComponent<GlobalController>();
        boards = &Tagged("Boards", "BoardController").AddComponent<BoardController>();
        play = &Tagged("Play", "PlayController").AddComponent<PlayController>();

        SceneObject& textObject = Tagged("Texts", "TextScreensController");
        text = &textObject.AddComponent<TextScreensController>();
        text->left1 = Panel("Left1", textObject);
        text->left2 = Panel("Left2", textObject);
        text->right1 = Panel("Right1", textObject);

        score = &Tagged("Score", "ScoreController").AddComponent<ScoreController>();

        SceneObject& boardObject = Tagged("Leaderboard", "LeaderboardController");
        leaderboard = &boardObject.AddComponent<LeaderboardController>();
        leaderboard->title = Panel("Title", boardObject);
        leaderboard->firstplace = Panel("First", boardObject);
        leaderboard->secondplace = Panel("Second", boardObject);
        leaderboard->thirdplace = Panel("Third", boardObject);
        leaderboard->topten = Panel("TopTen", boardObject);
        leaderboard->playerPosition = Panel("PlayerPosition", boardObject);
        leaderboard->wonRankText = Panel("WonRank", boardObject);

        SceneObject& wonObject = scene.CreateObject("WonScreen");
        won = &wonObject.AddComponent<WonScreen>();
        won->finalScoreText = Panel("FinalScore", wonObject);

        global->boardController = boards;
        global->playController = play;
        global->text = text;
        global->score = score;
        global->leaderboard = leaderboard;
        // This field takes the object that carries the WonScreen, not the component.
        play->wonScreen = &wonObject;
    }

    SceneObject& Tagged(const std::string& name, const std::string& tag) {
        SceneObject& object = scene.CreateObject(name);
        object.tag = tag;
        return object;
    }

    TextMesh* Panel(const std::string& name, SceneObject& parent) {
        return &scene.CreateObject(name, &parent.transform()).AddComponent<TextMesh>();
    }

    void Run(double seconds) {
        // Whole frames are stepped until this time is reached, so the end can overshoot by part of
        // a frame. The small tolerance keeps rounding in the summed time from adding a frame, so 5
        // * kFrame gives five steps.
        const double end = scene.Clock().time + seconds;
        while (scene.Clock().time < end - 1e-9) scene.Step(kFrame);
    }

    // Fills in the three fields the tests rely on; the user id doubles as the name shown in the
    // panels.
    static LeaderboardEntry Entry(int rank, std::string user, int64_t points) {
        LeaderboardEntry entry;
        entry.rank = rank;
        entry.score = points;
        entry.userId = std::move(user);
        return entry;
    }
};

}  // namespace salvo::testing
