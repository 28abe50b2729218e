#include "presentation/GridWreck.h"

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/SceneObject.h"
#include "rules/GameRules.h"

namespace salvo {

bool GridWreck::Sunk() const {
    const GlobalController* global = GlobalController::Instance;
    if (global == nullptr || global->boardController == nullptr) return false;
    bool found = false;
    for (const auto& record : global->boardController->playerSquares) {
        const BoardSquare* square = record.BoardSquare;
        if (square == nullptr || !square->shipPart.starts_with(initial)) continue;
        if (square->currentStatus != kSquareHit) return false;
        found = true;
    }
    return found;
}

void GridWreck::Update() {
    if (ship == nullptr || wreck == nullptr || initial.empty()) return;
    const bool show = !ship->activeSelf() && Sunk();
    if (show == wreck->activeSelf()) return;
    if (show) {
        wreck->transform().localPosition = ship->transform().localPosition;
        wreck->transform().localRotation = ship->transform().localRotation;
    }
    wreck->SetActive(show);
}

}  // namespace salvo
