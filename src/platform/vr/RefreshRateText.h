// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cmath>
#include <string>

namespace salvo {

// A display rate as the headsets' logs write it: 72, not 72.000000; 72.5 as it is.
[[nodiscard]] inline std::string RefreshRateText(float hertz) {
    const long whole = std::lround(hertz);
    return std::abs(hertz - static_cast<float>(whole)) < 0.01f ? std::to_string(whole)
                                                               : std::to_string(hertz);
}

}  // namespace salvo
