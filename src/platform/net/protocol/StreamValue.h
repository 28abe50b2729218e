#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace salvo {

// One value of a networked object's per-tick state, as the game streams it and the wire carries
// it.
using StreamValue = std::variant<bool, std::int32_t, std::string>;

}  // namespace salvo
