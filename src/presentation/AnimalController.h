// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class AudioSource;
struct AudioClip;
class StartOnPath;

// Sends one randomly chosen sea animal on its path every timeBetweenAnimations seconds.
class AnimalController : public Component {
public:
    AnimalController();

    // While null, the whale and orca shows still run but make no call.
    AudioSource* source = nullptr;
    StartOnPath* blueWhaleAdult = nullptr;
    StartOnPath* blueWhalePup = nullptr;
    AudioClip* blueWhaleAudio = nullptr;
    StartOnPath* octopus = nullptr;
    StartOnPath* orca = nullptr;
    AudioClip* orcaSound = nullptr;
    StartOnPath* shark = nullptr;
    StartOnPath* dolphin1 = nullptr;
    StartOnPath* dolphin2 = nullptr;
    StartOnPath* dolphin3 = nullptr;
    // Whole seconds; at 0 every update on which the clock has advanced starts another show.
    int timeBetweenAnimations = 0;
    float nextAnimationTime = 0.0f;

    void Start() override;
    void Update() override;

    void RandomAnimalSelection();
    void PlayBlueWhales();
    void PlayOctopus();
    void PlayShark();
    void PlayDolphins();
    void PlayOrca();
    void PlayBlueWhaleAudio();
    void PlayOrcaAudio();
};

}  // namespace salvo
