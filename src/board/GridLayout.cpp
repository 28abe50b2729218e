/*
 * Finds the global controller by tag and turns a square template into a recorded grid, with
 * LayOutGrid calling back for each copy.
 */
#include "board/GridLayout.h"

#include "board/BoardSquare.h"
#include "control/GlobalController.h"

namespace salvo {

GlobalController* FindGlobalController(Scene& scene) {
    SceneObject* object = scene.FindWithTag("GlobalController");
    return object ? object->GetComponent<GlobalController>() : nullptr;
}

void BuildGameGrid(SceneObject& builder, GlobalController*& globalController,
                   const Template* square, const int& rows, const int& cols, const float& space,
                   std::vector<BoardController::BoardSquareList> BoardController::*list) {
    // This writes through a reference, so the calling builder's own field is refreshed.
    globalController = FindGlobalController(builder.scene());
    if (cols < 1) return;
    // With rows = 3 and cols = 2 the (col, row) records run (1,1), (2,1), (3,1), (1,2), (2,2),
    // (3,2).
    LayOutGrid(builder, square, rows, cols, space, [&](SceneObject& copy, int c, int r) {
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
        (globalController->boardController->*list).push_back(record);
    });
}

}  // namespace salvo
