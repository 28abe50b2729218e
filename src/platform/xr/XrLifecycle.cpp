// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/XrLifecycle.h"

#include <openxr/openxr_reflection.h>

namespace salvo {

// Turns session state events into the step that the session's owner must take, and names result
// codes. READY sets running_ and STOPPING clears it, so a repeated event yields Continue. Once
// exiting_ is set, a later READY no longer begins the session. States such as FOCUSED are only
// recorded in state_ for the getters.
XrLifecycleStep XrLifecycle::OnStateChanged(XrSessionState state) {
    state_ = state;
    switch (state) {
        case XR_SESSION_STATE_READY:
            if (running_ || exiting_) return XrLifecycleStep::Continue;
            running_ = true;
            return XrLifecycleStep::BeginSession;
        case XR_SESSION_STATE_STOPPING:
            if (!running_) return XrLifecycleStep::Continue;
            running_ = false;
            return XrLifecycleStep::EndSession;
        case XR_SESSION_STATE_EXITING:
        case XR_SESSION_STATE_LOSS_PENDING:
            // A session lost while running is ended by destroying it; no xrEndSession first.
            running_ = false;
            exiting_ = true;
            return XrLifecycleStep::Exit;
        default:
            return XrLifecycleStep::Continue;
    }
}

XrLifecycleStep XrLifecycle::OnInstanceLossPending() {
    running_ = false;
    exiting_ = true;
    return XrLifecycleStep::Exit;
}

// The reflection header's list expands to one case per code, each returning its own spelling. A
// value outside the list gets the default.
const char* ResultName(XrResult result) {
    switch (result) {
#define SALVO_XR_RESULT_CASE(name, value) \
    case name:                            \
        return #name;
        XR_LIST_ENUM_XrResult(SALVO_XR_RESULT_CASE)
#undef SALVO_XR_RESULT_CASE
            default : return "XR_UNKNOWN_RESULT";
    }
}

}  // namespace salvo
