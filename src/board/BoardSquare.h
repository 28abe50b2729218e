// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
class MoveSamToLocation;
class SceneObject;
class MeshRenderer;
struct Material;

// One square of a grid: shows its state through its material and pins, and is where every shot
// lands and is resolved.
class BoardSquare : public Component {
public:
    BoardSquare();

    GlobalController* globalController = nullptr;
    MoveSamToLocation* SAM = nullptr;
    int col = 0;
    int row = 0;
    SceneObject* explosionParticle = nullptr;
    SceneObject* missedParticle = nullptr;
    Material* baseMaterial = nullptr;
    Material* placedOK = nullptr;
    Material* placedError = nullptr;
    Material* shipPlaced = nullptr;
    SceneObject* hitPin = nullptr;
    SceneObject* missedPin = nullptr;
    bool player = false;
    MeshRenderer* rend = nullptr;
    std::string shipPart;
    bool hasPart = false;
    int currentStatus = 0;

    void Start() override;

    // Fires at this square; the result follows after the missile's flight time.
    void CheckHit();
    void ContinueCheckHit();
    void setAsHit();
    // The pin (and, with effects, the burst) of a shot's result, and nothing of the game's flow:
    // what a watcher sees.
    void ShowResult(bool hit, bool effects);
    void setAsMissed();
    void setToBase();
    void SetAsPlacedOK();
    void SetAsPlacedError();
    void SetAsShipPlaced();
    // Placement grid: the pointer reached this square / selected it.
    void CheckPosition();
    void PlaceShip();
    // Shows the square as holding a part or as empty, on a square made in this very frame too.
    void RunStart();
    // Reveals the square after a lost game.
    void DisplayFromLost();

private:
    friend class BoardController;

    void LookUp();
    void SetMaterial(Material* material);

    // Set when a new game tears the square's grid down; the object itself goes at the end of the
    // frame, and a shot still in flight must not report into the next game.
    bool retired_ = false;
};

}  // namespace salvo
