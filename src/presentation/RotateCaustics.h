#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// Turns the water caustics about the vertical axis at one degree per second.
class RotateCaustics : public Component {
public:
    void Update() override;
};

}  // namespace salvo
