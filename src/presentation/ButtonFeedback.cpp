// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/ButtonFeedback.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/vr/VrRuntime.h"

namespace salvo {

// Turns the pointer's state into a button's look, sound and haptics. Start records the rest depths
// and the current press count, so presses made before it sink nothing. Update then works out hover
// and press each frame and hands both to Show, which touches the scene only when one of them
// changes.
void ButtonFeedback::Start() {
    if (faceTransform) faceZ_ = faceTransform->localPosition.z;
    if (labelTransform) labelZ_ = labelTransform->localPosition.z;
    presses_ = scene().Pointer().Presses();
    if (outline) outline->SetActive(false);
}

bool ButtonFeedback::Pressed() const { return scene().Clock().time < pressedUntil_; }

void ButtonFeedback::Update() {
    const PointerSystem& pointer = scene().Pointer();
    const bool live = trigger != nullptr && trigger->enabled;
    const bool over = live && pointer.Hovered() == trigger;
    // Comparing counts catches a press made since the last Update; a press on another button
    // updates the count but leaves this face alone. Pressed at 10.0, the face stays down until
    // 10.12.
    if (pointer.Presses() != presses_) {
        presses_ = pointer.Presses();
        if (pointer.LastPressed() == trigger) pressedUntil_ = scene().Clock().time + kPressSeconds;
    }
    // lit_ still holds the last frame's state here, so this must run before Show or the tick would
    // never play.
    if (over && !lit_) {
        if (source && tick) source->PlayOneShot(tick);
        if (VrRuntime* vr = scene().seams.vr) vr->Pulse(HapticPulse::Hover);
    }
    Show(over, Pressed());
}

void ButtonFeedback::Show(bool lit, bool pressed) {
    if (lit != lit_) {
        lit_ = lit;
        if (face && idle && this->lit) face->material = lit_ ? this->lit : idle;
        if (outline) outline->SetActive(lit_);
    }
    if (pressed != sunk_) {
        sunk_ = pressed;
        // Added to the recorded rest depth, not the current one, so repeated presses cannot make
        // the face drift.
        const float dip = sunk_ ? pressDepth : 0.0f;
        if (faceTransform) faceTransform->localPosition.z = faceZ_ + dip;
        if (labelTransform) labelTransform->localPosition.z = labelZ_ + dip;
    }
}

}  // namespace salvo
