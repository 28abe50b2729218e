#include "board/BuildEnemyBoard.h"

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "board/GridLayout.h"
#include "control/GlobalController.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {

GlobalController* FindGlobalController(Scene& scene) {
    SceneObject* object = scene.FindWithTag("GlobalController");
    return object ? object->GetComponent<GlobalController>() : nullptr;
}

}  // namespace

void BuildEnemyBoard::BuildGrid() {
    globalController = FindGlobalController(scene());
    if (cols < 1) return;
    LayOutGrid(gameObject(), square, rows, cols, space, [this](SceneObject& copy, int c, int r) {
        BoardController::BoardSquareList record;
        record.col = c;
        record.row = r;
        record.probablilityCount = 0;
        record.GO = &copy;
        record.BoardSquare = copy.GetComponent<BoardSquare>();
        if (record.BoardSquare) {
            record.BoardSquare->col = c;
            record.BoardSquare->row = r;
        }
        globalController->boardController->enemnySquares.push_back(record);
    });
}

}  // namespace salvo
