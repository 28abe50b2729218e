#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using SceneLayout::kPanelDepth;

constexpr float kInFront = -0.03f;
const glm::vec3 kKey(0.12f, 0.1f, 0.04f);
const glm::vec3 kWide(0.7f, 0.11f, 0.04f);
const glm::vec3 kScreenPosition(0.0f, 1.3f, kPanelDepth);

// A PIN pad: the typed PIN above ten digit keys and a delete key.
TextMesh& BuildPinPad(SceneParts& parts, const std::string& name, SceneObject* screen,
                      const glm::vec3& position) {
    SceneObject& pad = MakeObject(parts, name, screen, position);
    TextMesh& pin = MakeText(parts, name + "Pin", &pad, glm::vec3(0.0f, 0.22f, 0.0f), "", 0.07f);
#if SALVO_HAVE_ENTER_PIN_CODE
    auto& enter = pad.AddComponent<EnterPinCode>();
    enter.pinText = &pin;
#endif
    for (int digit = 0; digit <= 9; ++digit) {
        // Keys 1 to 9 in three rows as on a phone, 0 below the middle column.
        const int slot = digit == 0 ? 10 : digit - 1;
        const glm::vec3 at((slot % 3 - 1) * 0.14f, 0.1f - (slot / 3) * 0.12f, kInFront);
        std::function<void()> press;
#if SALVO_HAVE_ENTER_PIN_CODE
        press = [&enter, key = std::to_string(digit)] { enter.AddToPin(key); };
#endif
        MakeButton(parts, name + "Key" + std::to_string(digit), &pad, at, kKey,
                   std::to_string(digit), std::move(press));
    }
    std::function<void()> erase;
#if SALVO_HAVE_ENTER_PIN_CODE
    erase = [&enter] { enter.DeleteNumber(); };
#endif
    MakeButton(parts, name + "Delete", &pad, glm::vec3(0.14f, -0.26f, kInFront), kKey, "Del",
               std::move(erase), parts.materials.buttonDanger);
    return pin;
}

const Template* RegisterRoomListEntry(SceneParts& parts) {
    Material* face = parts.materials.button;
    return parts.scene.RegisterTemplate("RoomListEntry", [face](Scene& scene) -> SceneObject& {
        SceneObject& entry = scene.CreateObject("RoomListEntry");
        const glm::vec3 size(0.7f, 0.09f, 0.03f);
        SceneObject& look = scene.CreateObject("RoomListEntryFace", &entry.transform());
        look.transform().localScale = size;
        auto& renderer = look.AddComponent<MeshRenderer>();
        renderer.material = face;
        entry.AddComponent<BoxCollider>().size = size;
        auto& trigger = entry.AddComponent<PointerTrigger>();
        SceneObject& label = scene.CreateObject("RoomName", &entry.transform());
        label.transform().localPosition = glm::vec3(0.0f, 0.0f, -0.02f);
        auto& name = label.AddComponent<TextMesh>();
        name.characterSize = 0.04f;
#if SALVO_HAVE_MULTIPLAYER_ROOM_LIST_OBJECT
        auto& room = entry.AddComponent<MultiplayerRoomListObject>();
        room.roomName = &name;
        trigger.onPointerClick = [&room] { room.CallConectToLobbyGame(); };
#else
        (void)trigger, (void)name;
#endif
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
        renderer.enabled = false;
        // The view comes first: the state component asks it who owns the cube when created.
        auto& view = cube.AddComponent<NetworkView>();
        view.syncTransform = true;
        view.templateName = "MultiplayerCube";
#if SALVO_HAVE_MULTIPLAYER_CUBE_MANAGER
        view.observed.push_back(&cube.AddComponent<MultiplayerCubeManager>());
#endif
        return cube;
    });
}

void BuildMultiplayerMenu(SceneParts& parts, SceneObject*& joinScreen) {
    parts.multiplayerMenu = &MakeScreen(parts, SceneNames::kMultiplayerMenuScreen, nullptr,
                                        kScreenPosition, {1.6f, 1.3f}, "Play online");
    SceneObject* screen = parts.multiplayerMenu;
    MakeText(parts, "OpenGamesTitle", screen, glm::vec3(-0.4f, 0.42f, -0.01f), "Open games", 0.05f);
    SceneObject& roomList = MakeObject(parts, "RoomListParent", screen, glm::vec3(-0.4f, 0.3f, kInFront));

    SceneObject& tickBox = MakeButton(parts, "PrivateTickBox", screen, glm::vec3(0.25f, 0.3f, kInFront),
                                      glm::vec3(0.1f, 0.1f, 0.04f), "", {});
    SceneObject& tick = MakeMesh(parts, "PrivateTick", &tickBox, PrimitiveMesh::Cube,
                                 parts.materials.tick, glm::vec3(0.0f, 0.0f, -0.03f),
                                 glm::vec3(0.06f, 0.06f, 0.01f));
    MakeText(parts, "PrivateLabel", screen, glm::vec3(0.5f, 0.3f, -0.01f), "Private", 0.045f);
#if SALVO_HAVE_MAKE_PRIVATE_SELECTION
    auto& selection = tickBox.AddComponent<MakePrivateSelection>();
    selection.tick = &tick;
    tickBox.GetComponent<PointerTrigger>()->onPointerClick = [&selection] {
        selection.ChangeSelection();
    };
#else
    (void)tick;
#endif
    SceneObject& create = MakeButton(parts, "CreateGameButton", screen,
                                     glm::vec3(0.4f, 0.1f, kInFront), glm::vec3(0.55f, 0.11f, 0.04f),
                                     "Create game", {});
#if SALVO_HAVE_CREATE_MULTIPLAYER_GAME_SELECTION
    auto& creator = create.AddComponent<CreateMultiplayerGameSelection>();
#if SALVO_HAVE_MAKE_PRIVATE_SELECTION
    creator.privateSelection = &selection;
#endif
    create.GetComponent<PointerTrigger>()->onPointerClick = [&creator] { creator.CreateGame(); };
#else
    (void)create;
#endif
    joinScreen = &MakeScreen(parts, "MultiplayerJoinScreen", nullptr, kScreenPosition, {1.6f, 1.3f},
                             "Join a private game");
    SceneObject* join = joinScreen;
    SceneObject* menu = parts.multiplayerMenu;
    MakeButton(parts, "JoinPrivateGameButton", screen, glm::vec3(0.4f, -0.08f, kInFront),
               glm::vec3(0.55f, 0.11f, 0.04f), "Join private game", [menu, join] {
                   menu->SetActive(false);
                   join->SetActive(true);
               });
    screen->SetActive(false);

#if SALVO_HAVE_MULTIPLAYER_LAUNCHER
    auto* launcher = parts.launcher->GetComponent<MultiplayerLauncher>();
    launcher->roomListParent = &roomList;
    launcher->roomListTemplate = RegisterRoomListEntry(parts);
#else
    (void)roomList;
#endif
}

}  // namespace

void BuildMultiplayer(SceneParts& parts) {
    SceneObject* joinScreen = nullptr;
    BuildMultiplayerMenu(parts, joinScreen);
#if SALVO_HAVE_MULTIPLAYER_LAUNCHER
    auto* launcher = parts.launcher->GetComponent<MultiplayerLauncher>();
#endif

    parts.multiplayerCreateGame = &MakeScreen(parts, "MultiplayerCreateGameScreen", nullptr,
                                              kScreenPosition, {1.6f, 1.3f}, "Choose a PIN");
    TextMesh& newGamePin =
        BuildPinPad(parts, "NewGamePinPad", parts.multiplayerCreateGame, glm::vec3(-0.3f, 0.1f, 0.0f));
    std::function<void()> createRoom;
#if SALVO_HAVE_MULTIPLAYER_LAUNCHER
    createRoom = [launcher] { launcher->CreateRoom(); };
#endif
    MakeButton(parts, "ConfirmNewGameButton", parts.multiplayerCreateGame,
               glm::vec3(0.4f, -0.1f, kInFront), glm::vec3(0.45f, 0.11f, 0.04f), "Create",
               std::move(createRoom));
    parts.multiplayerCreateGame->SetActive(false);

    TextMesh& joinPin = BuildPinPad(parts, "JoinPinPad", joinScreen, glm::vec3(-0.3f, 0.1f, 0.0f));
    std::function<void()> joinRoom;
#if SALVO_HAVE_MULTIPLAYER_LAUNCHER
    joinRoom = [launcher] { launcher->ConnectToPasswordGame(); };
#endif
    MakeButton(parts, "ConfirmJoinButton", joinScreen, glm::vec3(0.4f, -0.1f, kInFront),
               glm::vec3(0.45f, 0.11f, 0.04f), "Join", std::move(joinRoom));
    joinScreen->SetActive(false);
    parts.multiplayerJoin = joinScreen;

    // The feedback line stands above the grids, readable from every multiplayer screen.
    TextMesh& feedback = MakeText(parts, "MultiplayerFeedbackText", nullptr,
                                  glm::vec3(0.0f, 2.05f, kPanelDepth), "", 0.05f);

    SceneObject* gameButtons = parts.scene.FindByName("GameButtons");
    SceneObject& leave = MakeButton(parts, "LeaveGameButton", gameButtons,
                                    glm::vec3(1.9f, 0.35f, kPanelDepth),
                                    glm::vec3(0.4f, 0.12f, 0.04f), "Leave game", {});
    std::function<void()> leaveRoom;
#if SALVO_HAVE_MULTIPLAYER_GAME_MANAGER
    auto* manager = parts.gameManager->GetComponent<MultiplayerGameManager>();
    leave.GetComponent<PointerTrigger>()->onPointerClick = [manager] { manager->LeaveRoom(); };
    manager->newGamePinCode = &newGamePin;
    manager->passwordPin = &joinPin;
    manager->feedbackText = &feedback;
    manager->multiplayerCubeTemplate = RegisterNetworkCube(parts);
#else
    (void)newGamePin, (void)joinPin, (void)feedback;
    RegisterNetworkCube(parts);
#endif
    leave.SetActive(false);
    parts.leaveGameButton = &leave;

    SceneObject& surrender = MakeButton(parts, SceneNames::kSurrenderButton, gameButtons,
                                        glm::vec3(1.9f, 0.52f, kPanelDepth),
                                        glm::vec3(0.4f, 0.12f, 0.04f), "Surrender", {},
                                        parts.materials.buttonDanger);
#if SALVO_HAVE_SURRENDER
    auto& giveUp = surrender.AddComponent<Surrender>();
    surrender.GetComponent<PointerTrigger>()->onPointerClick = [&giveUp] { giveUp.ProcessSurrender(); };
#endif
    surrender.SetActive(false);
    parts.surrenderButton = &surrender;

    // The two-player results, each offering a rematch.
    const glm::vec3 resultPosition(0.0f, 2.35f, kPanelDepth);
    parts.multiplayerWon = &MakeScreen(parts, "MultiplayerWonScreen", nullptr, resultPosition,
                                       {1.4f, 0.6f}, "You won the match!");
    parts.multiplayerLost = &MakeScreen(parts, "MultiplayerLostScreen", nullptr, resultPosition,
                                        {1.4f, 0.6f}, "You lost the match");
    for (SceneObject* result : {parts.multiplayerWon, parts.multiplayerLost}) {
        std::function<void()> rematch;
#if SALVO_HAVE_BOARD_CONTROLLER
        auto* board = parts.board->GetComponent<BoardController>();
        rematch = [board] { board->StartRematch(); };
#endif
        MakeButton(parts, result->name + "RematchButton", result, glm::vec3(0.0f, -0.1f, kInFront),
                   glm::vec3(0.45f, 0.11f, 0.04f), "Rematch", std::move(rematch));
        result->SetActive(false);
    }
}

}  // namespace salvo
