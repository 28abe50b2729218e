// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Audio.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "presentation/ButtonFeedback.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using namespace SceneLayout;

// Below the grid's bottom edge and a little in front of the boards, where no grid, panel or
// screen covers it.
constexpr float kFeedbackHeight = 0.03f;
constexpr float kFeedbackDepth = kPanelDepth - 0.1f;
// Negative z is towards the player, who looks along +z; this lifts controls off the screen they
// belong to.
constexpr float kInFront = -0.03f;
// Keys stand 0.14 apart across and 0.12 apart down, so this size leaves a gap of 0.02 both ways.
const glm::vec3 kKey(0.12f, 0.1f, 0.04f);

// A PIN pad: the typed PIN above ten digit keys and a delete key.
TextMesh& BuildPinPad(SceneParts& parts, const std::string& name, SceneObject* screen,
                      const glm::vec3& position) {
    SceneObject& pad = MakeObject(parts, name, screen, position);
    TextMesh& pin = MakeText(parts, name + "Pin", &pad, glm::vec3(0.0f, 0.22f, 0.0f), "", 0.07f);
    // The typed PIN sits in a field of its own above the keys.
    MakeMesh(parts, name + "Field", &pin.gameObject(), PrimitiveMesh::Quad,
             parts.materials.textBand, glm::vec3(0.0f, 0.0f, 0.01f), glm::vec3(0.4f, 0.1f, 1.0f));
    auto& enter = pad.AddComponent<EnterPinCode>();
    enter.pinText = &pin;
    for (int digit = 0; digit <= 9; ++digit) {
        // Keys 1 to 9 in three rows as on a phone, 0 below the middle column.
        const int slot = digit == 0 ? 10 : digit - 1;
        const glm::vec3 at((slot % 3 - 1) * 0.14f, 0.1f - (slot / 3) * 0.12f, kInFront);
        std::function<void()> press;
        press = [&enter, key = std::to_string(digit)] { enter.AddToPin(key); };
        MakeButton(parts, name + "Key" + std::to_string(digit), &pad, at, kKey,
                   std::to_string(digit), std::move(press));
    }
    std::function<void()> erase;
    erase = [&enter] { enter.DeleteNumber(); };
    MakeButton(parts, name + "Delete", &pad, glm::vec3(0.14f, -0.26f, kInFront), kKey, "Del",
               std::move(erase), parts.materials.buttonDanger);
    return pin;
}

// The launcher stacks entries 1.5 apart in the list's own units; the list is scaled so that
// they stand an entry's height and a gap apart, and each entry scales itself back.
constexpr float kRoomListScale = 0.07f;

const Template* RegisterRoomListEntry(SceneParts& parts) {
    Material* face = parts.materials.button;
    Material* proven = parts.materials.proven;
    Material* lit = parts.materials.buttonLit;
    return parts.scene.RegisterTemplate(
        "RoomListEntry", [face, proven, lit](Scene& scene) -> SceneObject& {
            SceneObject& entry = scene.CreateObject("RoomListEntry");
            entry.transform().localScale = glm::vec3(1.0f / kRoomListScale);
            const glm::vec3 size(0.7f, 0.09f, 0.03f);
            SceneObject& look = scene.CreateObject("RoomListEntryFace", &entry.transform());
            look.transform().localScale = size;
            auto& renderer = look.AddComponent<MeshRenderer>();
            renderer.material = face;
            entry.AddComponent<BoxCollider>().size = size;
            auto& trigger = entry.AddComponent<PointerTrigger>();
            // The name a join asks for, kept apart from the one shown, which may carry a mark.
            SceneObject& data = scene.CreateObject("RoomName", &entry.transform());
            auto& name = data.AddComponent<TextMesh>();
            data.SetActive(false);
            SceneObject& label = scene.CreateObject("RoomLabel", &entry.transform());
            label.transform().localPosition = glm::vec3(0.0f, 0.0f, -0.02f);
            auto& shown = label.AddComponent<TextMesh>();
            shown.characterSize = 0.04f;
            auto& room = entry.AddComponent<MultiplayerRoomListObject>();
            room.roomName = &name;
            room.shownName = &shown;
            room.checkMark = &MakeCheckMark(scene, "RoomProven", &entry.transform(),
                                            glm::vec3(-0.3f, 0.0f, -0.02f), 0.05f, proven);
            room.checkMark->SetActive(false);
            trigger.onPointerClick = [&room] { room.CallConectToLobbyGame(); };
            // Lit under the pointer as the other buttons are.
            auto& feedback = entry.AddComponent<ButtonFeedback>();
            feedback.trigger = &trigger;
            feedback.face = &renderer;
            feedback.idle = face;
            feedback.lit = lit;
            return entry;
        });
}

const Template* RegisterNetworkCube(SceneParts& parts) {
    Material* look = parts.materials.tick;
    return parts.scene.RegisterTemplate("MultiplayerCube", [look](Scene& scene) -> SceneObject& {
        SceneObject& cube = scene.CreateObject("MultiplayerCube");
        cube.tag = "EnemyTargetCube";
        cube.transform().localScale = glm::vec3(0.05f);
        auto& renderer = cube.AddComponent<MeshRenderer>();
        renderer.material = look;
        // The cube is there to carry networked state and position; with the renderer off it stays
        // unseen although it has a material.
        renderer.enabled = false;
        // The view comes first: the state component asks it who owns the cube when created.
        auto& view = cube.AddComponent<NetworkView>();
        view.syncTransform = true;
        // Keep this the same as the name the template is registered under.
        view.templateName = "MultiplayerCube";
        view.observed.push_back(&cube.AddComponent<MultiplayerCubeManager>());
        return cube;
    });
}

// A small grid on the lobby screen, lit like the battle grids, below the buttons and clear of the
// room list; nothing plays on it.
void BuildLobbyRadar(SceneParts& parts, SceneObject* screen) {
    Material* look = parts.materials.tileBase;
    const Template* tile =
        parts.scene.RegisterTemplate("NetworkSquare", [look](Scene& scene) -> SceneObject& {
            SceneObject& square = scene.CreateObject("NetworkSquare");
            square.transform().localScale = glm::vec3(1.0f, 1.0f, 0.2f);
            auto& renderer = square.AddComponent<MeshRenderer>();
            renderer.material = look;
            return square;
        });
    SceneObject& radar =
        MakeObject(parts, "LobbyRadar", screen, glm::vec3(0.25f, -0.2f, -0.01f), glm::vec3(0.03f));
    auto& board = radar.AddComponent<NetworkBoard>();
    board.square = tile;
    board.rows = kGridSize;
    board.cols = kGridSize;
}

void BuildMultiplayerMenu(SceneParts& parts, SceneObject*& joinScreen) {
    parts.multiplayerMenu =
        &MakeCentreScreen(parts, SceneNames::kMultiplayerMenuScreen, {1.6f, 1.3f}, "Play online");
    SceneObject* screen = parts.multiplayerMenu;
    MakeText(parts, "OpenGamesTitle", screen, glm::vec3(-0.4f, 0.42f, -0.01f), "Open games", 0.05f);
    SceneObject& roomList = MakeObject(parts, "RoomListParent", screen,
                                       glm::vec3(-0.4f, 0.3f, kInFront), glm::vec3(kRoomListScale));
    // Below the eighth entry: where the list stands among the lobby's pages.
    auto* lobby = parts.launcher->GetComponent<MultiplayerLauncher>();
    lobby->identityText =
        &MakeText(parts, "MultiplayerIdentityText", screen, glm::vec3(0.0f, 0.485f, -0.01f), "",
                  0.035f, glm::vec4(1.0f, 0.85f, 0.4f, 1.0f));
    lobby->roomListPageText =
        &MakeText(parts, "RoomListPageText", screen, glm::vec3(-0.4f, -0.575f, -0.01f), "", 0.04f);
    lobby->previousPageButton = &MakeButton(
        parts, "PreviousRoomsButton", screen, glm::vec3(-0.66f, -0.575f, kInFront),
        glm::vec3(0.14f, 0.09f, 0.04f), "<", [lobby] { lobby->PreviousRoomListPage(); });
    lobby->nextPageButton =
        &MakeButton(parts, "NextRoomsButton", screen, glm::vec3(-0.12f, -0.575f, kInFront),
                    glm::vec3(0.14f, 0.09f, 0.04f), ">", [lobby] { lobby->NextRoomListPage(); });
    lobby->previousPageButton->SetActive(false);
    lobby->nextPageButton->SetActive(false);

    SceneObject& tickBox =
        MakeButton(parts, "PrivateTickBox", screen, glm::vec3(0.25f, 0.3f, kInFront),
                   glm::vec3(0.1f, 0.1f, 0.04f), "", {});
    SceneObject& tick =
        MakeMesh(parts, "PrivateTick", &tickBox, PrimitiveMesh::Cube, parts.materials.tick,
                 glm::vec3(0.0f, 0.0f, -0.03f), glm::vec3(0.06f, 0.06f, 0.01f));
    MakeText(parts, "PrivateLabel", screen, glm::vec3(0.5f, 0.3f, -0.01f), "Private", 0.045f);
    auto& selection = tickBox.AddComponent<MakePrivateSelection>();
    selection.tick = &tick;
    tickBox.GetComponent<PointerTrigger>()->onPointerClick = [&selection] {
        selection.ChangeSelection();
    };
    SceneObject& create =
        MakeButton(parts, "CreateGameButton", screen, glm::vec3(0.4f, 0.1f, kInFront),
                   glm::vec3(0.55f, 0.11f, 0.04f), "Create game", {});
    auto& creator = create.AddComponent<CreateMultiplayerGameSelection>();
    creator.privateSelection = &selection;
    create.GetComponent<PointerTrigger>()->onPointerClick = [&creator] { creator.CreateGame(); };
    // The join panel opens beside the lobby and, as part of it, hides with it.
    joinScreen = &MakeScreen(parts, "MultiplayerJoinScreen", screen, glm::vec3(1.22f, 0.0f, 0.0f),
                             {0.8f, 1.0f}, "Join a private game");
    SceneObject* join = joinScreen;
    MakeButton(parts, "JoinPrivateGameButton", screen, glm::vec3(0.4f, -0.08f, kInFront),
               glm::vec3(0.55f, 0.11f, 0.04f), "Join private game",
               [join] { join->SetActive(!join->activeSelf()); });
    BuildLobbyRadar(parts, screen);
    screen->SetActive(false);

    auto* launcher = parts.launcher->GetComponent<MultiplayerLauncher>();
    launcher->roomListParent = &roomList;
    launcher->roomListTemplate = RegisterRoomListEntry(parts);
}

}  // namespace

void MakeOpponentLabel(SceneParts& parts, const std::string& name, SceneObject* parent,
                       const glm::vec3& localPosition, const std::string& prefix, float size) {
    TextMesh& text = MakeText(parts, name, parent, localPosition, "", size, glm::vec4(1.0f),
                              TextAnchor::MiddleLeft);
    SceneObject& mark = MakeCheckMark(
        parts.scene, name + "Proven", parent ? &parent->transform() : nullptr,
        localPosition + glm::vec3(-0.6f * size, 0.0f, 0.0f), size, parts.materials.proven);
    mark.SetActive(false);
    parts.launcher->GetComponent<MultiplayerLauncher>()->opponentLabels.push_back(
        {&text, &mark, prefix});
}

// Quick chat: a Chat button beside the leave button, the panel of lines it opens in front of
// everything (as the back-button panel does), and the caption of the opponent's lines beside the
// enemy grid's title.
void BuildQuickChat(SceneParts& parts, SceneObject* gameButtons) {
    SceneObject& holder = MakeObject(parts, "QuickChat", nullptr, glm::vec3(0.0f));
    auto& chat = holder.AddComponent<QuickChat>();
    chat.chatOn = parts.options.chat;

    const glm::vec3 captionAt(kGridCentreX + 0.62f,
                              kGridCentreY + (kGridHalfSpan + 1.25f) * kGridScale,
                              kPanelDepth - 0.06f);
    SceneObject& caption = MakeObject(parts, "QuickChatCaption", nullptr, captionAt);
    MakeMesh(parts, "QuickChatCaptionBand", &caption, PrimitiveMesh::Quad, parts.materials.nameBand,
             glm::vec3(0.27f, 0.0f, 0.01f), glm::vec3(0.62f, 0.13f, 1.0f));
    chat.captionText =
        &MakeText(parts, "QuickChatCaptionText", &caption, glm::vec3(0.0f, 0.0f, -0.01f), "",
                  0.065f, glm::vec4(1.0f), TextAnchor::MiddleLeft);
    chat.caption = &caption;
    caption.SetActive(false);

    SceneObject& panel = MakeCentreScreen(parts, "QuickChatPanel", {1.3f, 0.9f}, "Quick chat");
    // In front of the battle, as the back-button panel stands: while it shows, the pointer
    // reaches only its buttons.
    panel.transform().localPosition.z -= 0.4f;
    chat.sentText =
        &MakeText(parts, "QuickChatSentText", &panel, glm::vec3(0.0f, 0.26f, -0.01f), "", 0.04f);
    for (int line = 0; line < static_cast<int>(kQuickChatLines.size()); ++line) {
        // The phrases in two columns of four, keys 1 to 8 down the left then the right; the
        // reactions in a row below them.
        const bool phrase = line < kQuickChatPhrases;
        const glm::vec3 at =
            phrase ? glm::vec3(line < 4 ? -0.3f : 0.3f, 0.16f - (line % 4) * 0.1f, -0.03f)
                   : glm::vec3(-0.45f + (line - kQuickChatPhrases) * 0.3f, -0.26f, -0.03f);
        const glm::vec3 size =
            phrase ? glm::vec3(0.56f, 0.085f, 0.04f) : glm::vec3(0.27f, 0.085f, 0.04f);
        const std::string label =
            phrase ? std::to_string(line + 1) + "  " + std::string(kQuickChatLines[line])
                   : std::string(kQuickChatLines[line]);
        MakeButton(parts, "QuickChatLine" + std::to_string(line + 1), &panel, at, size, label,
                   [&chat, line] { chat.Say(line); });
    }
    SceneObject& mute =
        MakeButton(parts, "QuickChatMuteButton", &panel, glm::vec3(-0.3f, -0.37f, -0.03f),
                   glm::vec3(0.56f, 0.085f, 0.04f), "", [&chat] { chat.ToggleMute(); });
    chat.muteLabel = mute.FindChild(mute.name + "Label")->GetComponent<TextMesh>();
    MakeButton(parts, "QuickChatCloseButton", &panel, glm::vec3(0.3f, -0.37f, -0.03f),
               glm::vec3(0.56f, 0.085f, 0.04f), "Close", [&chat] { chat.TogglePanel(); });
    panel.SetActive(false);
    chat.panel = &panel;
    chat.backButtonPanel = parts.backButtonPanel;

    // Beside the leave button, between the column and the grid.
    chat.openButton =
        &MakeButton(parts, "QuickChatButton", gameButtons,
                    kLeaveButtonPosition + glm::vec3(kGameButtonSize.x * 0.5f + 0.2f, 0.0f, 0.0f),
                    glm::vec3(0.3f, 0.16f, 0.04f), "Chat", [&chat] { chat.TogglePanel(); });
    chat.openButton->SetActive(false);
    chat.source = parts.sound->GetComponent<AudioSource>();
    chat.tick = MakeClip(parts, "chatTick", "sounds/chat_tick.wav", 0.12f);
}

void BuildMultiplayer(SceneParts& parts) {
    SceneObject* joinScreen = nullptr;
    BuildMultiplayerMenu(parts, joinScreen);
    auto* launcher = parts.launcher->GetComponent<MultiplayerLauncher>();

    parts.multiplayerCreateGame =
        &MakeCentreScreen(parts, "MultiplayerCreateGameScreen", {1.6f, 1.3f}, "Choose a PIN");
    TextMesh& newGamePin = BuildPinPad(parts, "NewGamePinPad", parts.multiplayerCreateGame,
                                       glm::vec3(-0.3f, 0.1f, 0.0f));
    std::function<void()> createRoom;
    createRoom = [launcher] { launcher->CreateRoom(); };
    MakeButton(parts, "ConfirmNewGameButton", parts.multiplayerCreateGame,
               glm::vec3(0.4f, -0.1f, kInFront), glm::vec3(0.45f, 0.11f, 0.04f), "Create",
               std::move(createRoom));
    parts.multiplayerCreateGame->SetActive(false);

    // Below the panel's title, clear of it.
    TextMesh& joinPin = BuildPinPad(parts, "JoinPinPad", joinScreen, glm::vec3(0.0f, 0.04f, 0.0f));
    std::function<void()> joinRoom;
    joinRoom = [launcher] { launcher->ConnectToPasswordGame(); };
    MakeButton(parts, "ConfirmJoinButton", joinScreen, glm::vec3(0.0f, -0.38f, kInFront),
               glm::vec3(0.45f, 0.11f, 0.04f), "Join", std::move(joinRoom));
    joinScreen->SetActive(false);
    parts.multiplayerJoin = joinScreen;

    // The feedback line stands below the screens, readable from every multiplayer screen, on a
    // dark band while it has something to say.
    TextMesh& feedback = MakeBandedText(parts, "MultiplayerFeedbackText", nullptr,
                                        glm::vec3(0.0f, kFeedbackHeight, kFeedbackDepth), 0.06f);

    SceneObject* gameButtons = parts.scene.FindByName("GameButtons");
    BuildQuickChat(parts, gameButtons);
    SceneObject& leave = MakeButton(parts, "LeaveGameButton", gameButtons, kLeaveButtonPosition,
                                    kGameButtonSize, "Leave game", {});
    std::function<void()> leaveRoom;
    auto* manager = parts.gameManager->GetComponent<MultiplayerGameManager>();
    leave.GetComponent<PointerTrigger>()->onPointerClick = [manager] { manager->LeaveRoom(); };
    manager->newGamePinCode = &newGamePin;
    manager->passwordPin = &joinPin;
    manager->feedbackText = &feedback;
    manager->multiplayerCubeTemplate = RegisterNetworkCube(parts);
    leave.SetActive(false);
    parts.leaveGameButton = &leave;

    SceneObject& surrender =
        MakeButton(parts, SceneNames::kSurrenderButton, gameButtons, kSurrenderButtonPosition,
                   kGameButtonSize, "Surrender", {}, parts.materials.buttonDanger);
    auto& giveUp = surrender.AddComponent<Surrender>();
    // Giving up always asks for a second press.
    auto& confirm = surrender.AddComponent<ConfirmPress>();
    confirm.label = surrender.FindChild(surrender.name + "Label")->GetComponent<TextMesh>();
    confirm.prompt = "Again to give up";
    confirm.action = [&giveUp] { giveUp.ProcessSurrender(); };
    surrender.GetComponent<PointerTrigger>()->onPointerClick = [&confirm] { confirm.Press(); };
    surrender.SetActive(false);
    parts.surrenderButton = &surrender;

    // The two-player results, each offering a rematch: the win alone in the middle, the loss
    // beside the opponent's grid.
    parts.multiplayerWon =
        &MakeCentreScreen(parts, "MultiplayerWonScreen", {1.4f, 0.6f}, "You won the match!");
    parts.multiplayerLost =
        &MakeScreen(parts, "MultiplayerLostScreen", nullptr, kSideResultPosition,
                    {kColumnWidth, 0.6f}, "You lost the match");
    // Under the fleet panel's ship names: whom the player is fighting.
    MakeOpponentLabel(parts, "FleetPanelOpponent", parts.scene.FindByName("FleetIndicatorPanel"),
                      glm::vec3(-0.42f, -0.515f, -0.01f), "Against ", 0.042f);
    MakeOpponentLabel(parts, "MultiplayerWonOpponent", parts.multiplayerWon,
                      glm::vec3(-0.3f, 0.08f, -0.01f), "against ", 0.05f);
    MakeOpponentLabel(parts, "MultiplayerLostOpponent", parts.multiplayerLost,
                      glm::vec3(-0.35f, 0.08f, -0.01f), "against ", 0.05f);
    for (SceneObject* result : {parts.multiplayerWon, parts.multiplayerLost}) {
        std::function<void()> rematch;
        auto* board = parts.board->GetComponent<BoardController>();
        rematch = [board] { board->StartRematch(); };
        MakeButton(parts, result->name + "RematchButton", result, glm::vec3(0.0f, -0.1f, kInFront),
                   glm::vec3(0.45f, 0.11f, 0.04f), "Rematch", std::move(rematch));
        result->SetActive(false);
    }
}

}  // namespace salvo
