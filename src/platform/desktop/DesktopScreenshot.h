// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

namespace salvo {

// Writes RGB pixels (top row first) as a PNG; false with a logged reason when it cannot.
[[nodiscard]] bool WritePng(const std::string& path, int width, int height,
                            const std::vector<unsigned char>& rgb);

}  // namespace salvo
