// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class AudioClip;
class AudioSource;
class Material;
class MeshRenderer;
class PointerTrigger;
class SceneObject;
class Transform;

// How a button answers the pointer: while the ray is on it (the keyboard's focus aims the ray
// too) and it takes presses, a lighter face and an outline; a press sinks the face into the
// panel for a moment; coming onto it ticks softly, and on a headset the controller ticks too.
class ButtonFeedback : public Component {
public:
    static constexpr double kPressSeconds = 0.12;

    PointerTrigger* trigger = nullptr;
    MeshRenderer* face = nullptr;
    Material* idle = nullptr;
    Material* lit = nullptr;
    SceneObject* outline = nullptr;
    // What sinks on a press (the face and its label), by how much.
    Transform* faceTransform = nullptr;
    Transform* labelTransform = nullptr;
    float pressDepth = 0.0f;
    AudioSource* source = nullptr;
    const AudioClip* tick = nullptr;

    void Start() override;
    void Update() override;

    [[nodiscard]] bool Lit() const { return lit_; }
    [[nodiscard]] bool Pressed() const;

private:
    void Show(bool lit, bool pressed);

    bool lit_ = false;
    bool sunk_ = false;
    unsigned long long presses_ = 0;
    double pressedUntil_ = -1.0;
    float faceZ_ = 0.0f;
    float labelZ_ = 0.0f;
};

}  // namespace salvo
