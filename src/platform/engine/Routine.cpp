// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Routine.h"

#include "platform/engine/Scene.h"

namespace salvo {

// Zero delay still skips this frame: wakeFrame becomes frameCount + 1.
void NextFrame::await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().scene->ScheduleWake(handle, 0.0);
}

void Seconds::await_suspend(Routine::Handle handle) const noexcept {
    handle.promise().scene->ScheduleWake(handle, seconds);
}

}  // namespace salvo
