// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <openxr/openxr.h>

namespace salvo {

// What the session's owner must do after a state change.
enum class XrLifecycleStep { Continue, BeginSession, EndSession, Exit };

// The session's life as the runtime reports it. Frames are waited for and submitted while the
// session runs (READY to STOPPING); the game advances and reads the controllers only while it
// is focused, so a system menu over it pauses the game as a pause button would.
class XrLifecycle {
public:
    [[nodiscard]] XrLifecycleStep OnStateChanged(XrSessionState state);
    // The instance is going away: nothing may be called on it any longer.
    [[nodiscard]] XrLifecycleStep OnInstanceLossPending();

    [[nodiscard]] XrSessionState State() const { return state_; }
    [[nodiscard]] bool Running() const { return running_; }
    [[nodiscard]] bool Focused() const { return state_ == XR_SESSION_STATE_FOCUSED; }
    [[nodiscard]] bool Exiting() const { return exiting_; }

private:
    XrSessionState state_ = XR_SESSION_STATE_UNKNOWN;
    bool running_ = false;
    bool exiting_ = false;
};

// The name of a result code ("XR_ERROR_RUNTIME_UNAVAILABLE"), without an instance.
[[nodiscard]] const char* ResultName(XrResult result);

}  // namespace salvo
