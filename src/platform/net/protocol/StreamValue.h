// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace salvo {

// One value of a networked object's per-tick state, as the game streams it and the wire carries
// it.
using StreamValue = std::variant<bool, std::int32_t, std::string>;

}  // namespace salvo
