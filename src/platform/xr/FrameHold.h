// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <deque>

namespace salvo {

// How long after the runtime wakes the game a frame is submitted. A runtime plans the game's
// wake-up by how long its frames have taken and keeps a couple of milliseconds in hand; a frame
// that runs longer than that misses the display and the headset shows the last one again, a
// judder the wearer sees. Frames whose work varies (a software renderer sharing two cores with
// the runtime varies by three milliseconds or more) are held to the slowest of the last second,
// so the runtime plans for that one; the fast frames pay a little latency, but the pose is
// predicted for the display time, so the picture still lands where the head will be.
class FrameHold {
public:
    // How far the hold may rise from one frame to the next: a runtime follows a changed frame
    // length over a few frames, and a hold that jumped would be late on each of them.
    static constexpr double kRiseMs = 0.25;
    // The hold never takes more of the display's period than this: beyond it the frame is over
    // its budget and holding it longer only adds to the delay.
    static constexpr double kMostOfPeriod = 0.75;

    // Takes this frame's work since the wake-up and the display's period, and returns how long
    // after the wake-up to submit it (never sooner than the work was done).
    double Submission(double workMs, double periodMs);

private:
    std::deque<double> recent_;
    double hold_ = 0.0;
};

}  // namespace salvo
