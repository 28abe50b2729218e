// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/FrameHold.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace salvo {

double FrameHold::Submission(double workMs, double periodMs) {
    // A second's worth of frames, and never fewer than ten.
    const auto window = static_cast<std::size_t>(std::max(10.0, std::ceil(1000.0 / periodMs)));
    recent_.push_back(workMs);
    while (recent_.size() > window) recent_.pop_front();
    const double slowest = *std::max_element(recent_.begin(), recent_.end());
    hold_ = std::min({slowest, hold_ + kRiseMs, periodMs * kMostOfPeriod});
    return std::max(workMs, hold_);
}

}  // namespace salvo
