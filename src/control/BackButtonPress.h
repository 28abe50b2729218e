#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// The back-button panel's return to the main menu: leaves any two-player room and clears boards.
class BackButtonPress : public Component {
public:
    void BeckToMenuPressed();
};

}  // namespace salvo
