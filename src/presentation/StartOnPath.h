// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"

namespace salvo {

// Sends its object along a named scene path, from the local position it had at start.
class StartOnPath : public Component {
public:
    glm::vec3 startPosition{0.0f};
    std::string pathName;
    int duration = 90;
    bool loop = true;
    bool startOnLoad = false;

    void Start() override;
    // Puts the object back at its start position and (re)starts the path animation.
    void BeginAnimation();

private:
    void KeepStartPosition();
    bool startKept_ = false;
};

}  // namespace salvo
