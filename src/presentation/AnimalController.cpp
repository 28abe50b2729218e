// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/AnimalController.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "presentation/StartOnPath.h"

namespace salvo {
namespace {
// Sends sea animals along their paths at intervals and plays the whale and orca calls some time
// after those animals set off. Update compares the scene clock with nextAnimationTime, sets the
// next due time and starts a random choice. The Play methods start the animations, and two of them
// also schedule an audio method by name, which the constructor must have registered.
constexpr double kBlueWhaleCallDelay = 45.0;
constexpr double kOrcaCallDelay = 54.0;

void Begin(StartOnPath* animal) {
    if (animal != nullptr) animal->BeginAnimation();
}
}  // namespace

AnimalController::AnimalController() {
    // The names must match the strings given to Invoke in PlayBlueWhales and PlayOrca exactly.
    RegisterInvokable("PlayBlueWhaleAudio", [this] { PlayBlueWhaleAudio(); });
    RegisterInvokable("PlayOrcaAudio", [this] { PlayOrcaAudio(); });
}

// Due at once: the first Update with a later clock time makes a selection, without waiting a full
// interval.
void AnimalController::Start() { nextAnimationTime = static_cast<float>(scene().Clock().time); }

void AnimalController::Update() {
    const float clock = static_cast<float>(scene().Clock().time);
    if (clock > nextAnimationTime) {
        // Counted from this frame's clock, not from the missed due time, so a long frame brings no
        // burst of catch-up selections. With an interval of 60, due at 100 and seen at 100.5, the
        // next is due at 160.5.
        nextAnimationTime = clock + static_cast<float>(timeBetweenAnimations);
        RandomAnimalSelection();
    }
}

void AnimalController::RandomAnimalSelection() {
    switch (Random::Range(1, 6)) {
        case 1:
            PlayBlueWhales();
            break;
        case 2:
            PlayOctopus();
            break;
        case 3:
            PlayShark();
            break;
        case 4:
            PlayDolphins();
            break;
        case 5:
            PlayOrca();
            break;
        default:
            break;
    }
}

void AnimalController::PlayBlueWhales() {
    Begin(blueWhaleAdult);
    Begin(blueWhalePup);
    Invoke("PlayBlueWhaleAudio", kBlueWhaleCallDelay);
}

void AnimalController::PlayOctopus() { Begin(octopus); }

void AnimalController::PlayShark() { Begin(shark); }

void AnimalController::PlayDolphins() {
    Begin(dolphin1);
    Begin(dolphin2);
    Begin(dolphin3);
}

void AnimalController::PlayOrca() {
    Begin(orca);
    Invoke("PlayOrcaAudio", kOrcaCallDelay);
}

// The calls come from the animal, wherever it has swum to by then.
void AnimalController::PlayBlueWhaleAudio() {
    if (source == nullptr) return;
    // Without the adult there is no position to play from, so the call plays unplaced.
    if (blueWhaleAdult != nullptr)
        source->PlayOneShotAt(blueWhaleAudio, blueWhaleAdult->transform().GetPosition());
    else
        source->PlayOneShot(blueWhaleAudio);
}

void AnimalController::PlayOrcaAudio() {
    if (source == nullptr) return;
    if (orca != nullptr)
        source->PlayOneShotAt(orcaSound, orca->transform().GetPosition());
    else
        source->PlayOneShot(orcaSound);
}

}  // namespace salvo
