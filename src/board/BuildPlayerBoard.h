#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
struct Template;

// Lays out the player's own battle grid into the board controller's playerSquares.
class BuildPlayerBoard : public Component {
public:
    GlobalController* globalController = nullptr;
    const Template* square = nullptr;
    // Squares per row (the columns); the names are swapped relative to their use.
    int rows = 0;
    // Number of rows.
    int cols = 0;
    float space = 1.15f;

    void Start() override;
    // Appends one record per square; never empties the list.
    void BuildGrid();
};

}  // namespace salvo
