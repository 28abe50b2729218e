#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// The quit button.
class ExitGame : public Component {
public:
    void ProcessExitGame();
};

}  // namespace salvo
