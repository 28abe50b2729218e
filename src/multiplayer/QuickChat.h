// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/net/NetworkService.h"

namespace salvo {

class AudioClip;
class AudioSource;
class SceneObject;
class TextMesh;

// The lines a player can say to the other in a room: eight phrases (keys 1 to 8), then the
// reactions. Only their numbers cross the wire, so nothing free-form reaches the other player.
inline constexpr std::array<std::string_view, 12> kQuickChatLines = {
    "Good luck!", "Nice shot!", "Close one!", "Well played.", "Oops.",  "Thanks!",
    "Rematch?",   "Good game.", "Wow!",       "Ouch!",        "Ha ha!", "Hmm..."};
inline constexpr int kQuickChatPhrases = 8;

// Quick chat in a room: a button that opens the panel of lines, the panel, and the caption of what
// the other player said. Saying a line closes the panel, so play goes on at once; sending is held
// to one line a second here too, as the server drops more. What arrives shows beside the
// opponent's grid for a few seconds with a soft tick, unless the player muted it.
class QuickChat : public Component, public NetworkCallbacks {
public:
    static constexpr double kCaptionSeconds = 3.0;
    static constexpr double kSendInterval = 1.0;

    // Shown while this client is in a room; opens and closes the panel.
    SceneObject* openButton = nullptr;
    SceneObject* panel = nullptr;
    // Stands where the panel does: while it shows, the panel gives way.
    SceneObject* backButtonPanel = nullptr;
    // The other player's last line, and its backing band.
    SceneObject* caption = nullptr;
    TextMesh* captionText = nullptr;
    // The player's own last line, on the panel.
    TextMesh* sentText = nullptr;
    TextMesh* muteLabel = nullptr;
    AudioSource* source = nullptr;
    const AudioClip* tick = nullptr;
    // The `chat` setting: false hides what the opponent says.
    bool chatOn = true;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // Says line `line` (an index of kQuickChatLines) to the room; false when it was too soon
    // after the last one or there is no room.
    bool Say(int line);
    void ToggleMute();
    void TogglePanel();
    void OnQuickChat(const NetPlayer& from, int phrase) override;

    [[nodiscard]] const std::string& Caption() const;

private:
    void ShowMuteLabel();

    NetworkService* registeredWith_ = nullptr;
    double captionUntil_ = -1.0;
    double lastSaidAt_ = -1.0e9;
};

}  // namespace salvo
