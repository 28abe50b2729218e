// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/QuickChat.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace salvo {

// Passes numbered chat lines between the local player and the network service. Say checks and
// sends a line, while OnQuickChat receives one and sets the time at which its caption ends. Update
// compares that time with the scene clock each frame and also hides the chat objects outside a
// room. Awake registers for callbacks if the service is already there; otherwise Start tries
// again.
void QuickChat::Awake() {
    if (NetworkService* network = scene().seams.network) {
        network->AddCallbackTarget(this);
        registeredWith_ = network;
    }
}

void QuickChat::Start() {
    // The scene sets the label and the setting after creating the component.
    ShowMuteLabel();
    // The program may hand the scene its networking service after building it.
    if (!registeredWith_ && scene().seams.network) {
        registeredWith_ = scene().seams.network;
        registeredWith_->AddCallbackTarget(this);
    }
}

void QuickChat::OnDestroy() {
    // Uses the remembered service, so removal reaches the one that was registered with even if the
    // scene's pointer has changed.
    if (registeredWith_) registeredWith_->RemoveCallbackTarget(this);
}

void QuickChat::Update() {
    const NetworkService* network = scene().seams.network;
    const bool inRoom = network != nullptr && network->InRoom();
    if (openButton && openButton->activeSelf() != inRoom) openButton->SetActive(inRoom);
    const bool backPanelShown = backButtonPanel && backButtonPanel->activeSelf();
    if ((!inRoom || backPanelShown) && panel && panel->activeSelf()) panel->SetActive(false);
    const double now = scene().Clock().time;
    if (caption && caption->activeSelf() && (now >= captionUntil_ || !inRoom)) {
        caption->SetActive(false);
    }
    if (!inRoom && sentText && !sentText->text.empty()) sentText->text.clear();
}

bool QuickChat::Say(int line) {
    NetworkService* network = scene().seams.network;
    if (line < 0 || line >= static_cast<int>(kQuickChatLines.size())) return false;
    if (network == nullptr || !network->InRoom()) return false;
    const double now = scene().Clock().time;
    // A line said at 10.0 blocks one at 10.6 but not one at 11.0. A refused try leaves lastSaidAt_
    // alone, so it does not lengthen the wait.
    if (now - lastSaidAt_ < kSendInterval) return false;
    lastSaidAt_ = now;
    network->SendQuickChat(line);
    if (sentText) sentText->text = "You said: " + std::string(kQuickChatLines[line]);
    if (panel) panel->SetActive(false);
    Log("QuickChat: said \"" + std::string(kQuickChatLines[line]) + "\"");
    return true;
}

void QuickChat::ToggleMute() {
    chatOn = !chatOn;
    if (!chatOn && caption) caption->SetActive(false);
    ShowMuteLabel();
}

void QuickChat::TogglePanel() {
    if (backButtonPanel && backButtonPanel->activeSelf()) return;
    if (panel) panel->SetActive(!panel->activeSelf());
}

void QuickChat::ShowMuteLabel() {
    // The label names what the next press does, not the current state.
    if (muteLabel) muteLabel->text = chatOn ? "Mute their chat" : "Show their chat";
}

void QuickChat::OnQuickChat(const NetPlayer& from, int phrase) {
    // The number comes from the network, so it must be within 0 to 11 before it indexes the table.
    if (phrase < 0 || phrase >= static_cast<int>(kQuickChatLines.size())) return;
    if (!chatOn) {
        Log("QuickChat: a line from " + from.nickName + " not shown: chat is muted");
        return;
    }
    if (captionText)
        captionText->text = from.nickName + ": " + std::string(kQuickChatLines[phrase]);
    Log("QuickChat: " + from.nickName + " said \"" + std::string(kQuickChatLines[phrase]) + "\"");
    if (caption) caption->SetActive(true);
    // A newer line replaces the text and restarts the time: lines at 10 and 12 keep the caption up
    // until 15.
    captionUntil_ = scene().Clock().time + kCaptionSeconds;
    if (source && tick) source->PlayOneShot(tick);
}

const std::string& QuickChat::Caption() const {
    // Static, so the returned reference stays valid when no caption shows.
    static const std::string none;
    return captionText && caption && caption->activeSelf() ? captionText->text : none;
}

}  // namespace salvo
