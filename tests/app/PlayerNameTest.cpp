// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/GameSession.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/services/PlatformServices.h"
#include "scene/SalvoScene.h"
#include "store/TempDir.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

// An environment variable set for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The name panel as a player meets it: on a first start without a usable name, then from the
// menu, typed with the pointer on its own keyboard; the name kept beside the player's key.
class PlayerNameTest : public ::testing::Test, protected SceneSteps {
protected:
    PlayerNameTest() : config_("XDG_CONFIG_HOME", dir_.Path().string()) { SetLogToStderr(false); }
    ~PlayerNameTest() override {
        session_.reset();
        SetLogToStderr(true);
    }

    // A fresh start of the program with no name in its settings.
    Scene& Start() {
        session_.reset();
        session_ = std::make_unique<GameSession>(TestSettings(3, ""));
        Scene& scene = session_->scene();
        StepOn(scene);
        StepFrames(3);
        return scene;
    }
    bool Shown(const char* name) {
        const SceneObject* object = session_->scene().FindByName(name);
        return object != nullptr && object->activeInHierarchy();
    }
    std::string Text(const char* name) {
        const SceneObject* object = session_->scene().FindByName(name);
        return object != nullptr ? object->GetComponent<TextMesh>()->text : "(none)";
    }
    void Press(const std::string& name) {
        Scene& scene = session_->scene();
        const SceneObject* object = scene.FindByName(name);
        ASSERT_NE(object, nullptr) << name;
        ASSERT_TRUE(object->activeInHierarchy()) << name;
        scene.Pointer().AimAt(*object);
        scene.Pointer().Click();
        StepFrames(1);
        scene.Pointer().ClearRay();
        StepFrames(1);
    }
    void Type(const std::string& keys) {
        for (char c : keys)
            Press(c == ' ' ? SceneNames::kNameSpaceKey
                           : std::string(SceneNames::kNameKeyPrefix) + c);
    }
    std::string LoggedInUser() {
        std::string user = "(no answer)";
        session_->scene().seams.services->GetLoggedInUser(
            [&user](const PlatformMessage<PlatformUser>& message) {
                user = message.isError ? "(error)" : message.data.id;
            });
        StepFrames(2);
        return user;
    }
    std::filesystem::path NameFile() const { return dir_.Path() / "salvo" / "player-name"; }

    store::TempDir dir_;
    ScopedEnv config_;
    LogCapture log;
    std::unique_ptr<GameSession> session_;
};

TEST_F(PlayerNameTest, AFirstStartWithoutAUsableNameAsksAndKeepsTheTypedOne) {
    // A login name the server would refuse, as a browser's stand-in is no name of the player's.
    ScopedEnv login("USER", "bad\x01login");
    Start();
    ASSERT_TRUE(Shown(SceneNames::kNameScreen));
    EXPECT_FALSE(Shown(SceneNames::kMenuScreen));
    EXPECT_EQ(Text("NameText"), "_");

    // Done on nothing typed says so and stays.
    Press(SceneNames::kNameDoneButton);
    EXPECT_TRUE(Shown(SceneNames::kNameScreen));
    EXPECT_EQ(Text("NameHintText"), "Type a name first");

    // A leading space is dropped, the case key makes capitals, Del takes the last one back.
    Type(" ann");
    Press(SceneNames::kNameCaseKey);
    Type("ex");
    Press(SceneNames::kNameDeleteKey);
    Press(SceneNames::kNameCaseKey);
    Type(" 2");
    EXPECT_EQ(Text("NameText"), "annE 2_");
    Press(SceneNames::kNameDoneButton);
    EXPECT_TRUE(Shown(SceneNames::kMenuScreen));
    EXPECT_FALSE(Shown(SceneNames::kNameScreen));
    EXPECT_EQ(Text("PlayerNameText"), "Playing as annE 2");
    std::ifstream kept(NameFile());
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "annE 2");
    // The game's services and network know the player by it from now on.
    EXPECT_EQ(LoggedInUser(), "annE 2");
    EXPECT_EQ(session_->scene().seams.network->NickName(), "annE 2");

    // The next start knows it and does not ask.
    Start();
    EXPECT_FALSE(Shown(SceneNames::kNameScreen));
    EXPECT_TRUE(Shown(SceneNames::kMenuScreen));
    EXPECT_EQ(Text("PlayerNameText"), "Playing as annE 2");
    EXPECT_EQ(LoggedInUser(), "annE 2");

    // Change name opens the panel on the current name; Done keeps it.
    Press(SceneNames::kChangeNameButton);
    ASSERT_TRUE(Shown(SceneNames::kNameScreen));
    EXPECT_EQ(Text("NameText"), "annE 2_");
    for (int i = 0; i < 2; ++i) Press(SceneNames::kNameDeleteKey);
    Type("a");
    Press(SceneNames::kNameDoneButton);
    EXPECT_EQ(Text("PlayerNameText"), "Playing as annEa");
    EXPECT_EQ(LoggedInUser(), "annEa");
}

TEST_F(PlayerNameTest, AKeptNameThatIsNoNameIsAskedForAgainAndAUsableLoginIsNotAsked) {
    {
        ScopedEnv login("USER", "bad\x01login");
        std::filesystem::create_directories(NameFile().parent_path());
        std::ofstream(NameFile()) << "bad\x02name\n";
        Start();
        EXPECT_TRUE(Shown(SceneNames::kNameScreen));
        EXPECT_TRUE(log.ContainsPrefix("GameSession: the kept player name is not a usable name"));
    }
    std::filesystem::remove(NameFile());
    ScopedEnv login("USER", "carla");
    Start();
    EXPECT_FALSE(Shown(SceneNames::kNameScreen));
    EXPECT_EQ(Text("PlayerNameText"), "Playing as carla");
    // Typing runs out at the server's limit of 32.
    Press(SceneNames::kChangeNameButton);
    Type(std::string(40, 'z'));
    EXPECT_EQ(Text("NameText"), "carla" + std::string(27, 'z') + "_");
}

}  // namespace
}  // namespace salvo
