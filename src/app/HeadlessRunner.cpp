// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/HeadlessRunner.h"

#include <thread>

#include "platform/engine/Scene.h"
#include "platform/vr/VrRuntime.h"

namespace salvo {

HeadlessRunner::HeadlessRunner(Scene& scene, Options options) : scene_(scene), options_(options) {
    sleepUntil = [](Clock::time_point deadline) { std::this_thread::sleep_until(deadline); };
}

bool HeadlessRunner::QuitRequested() const {
    return scene_.QuitRequested() || (scene_.seams.vr && scene_.seams.vr->QuitRequested());
}

long long HeadlessRunner::Run(const FrameHook& beforeFrame) {
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.frameSeconds / options_.timeScale));
    Clock::time_point start = options_.realtime ? now() : Clock::time_point{};
    long long paced = 0;
    long long frames = 0;
    while (options_.maxFrames == 0 || frames < options_.maxFrames) {
        if (beforeFrame && !beforeFrame(scene_)) break;
        if (QuitRequested()) break;
        // Deadlines count from the start, so a slow frame does not push every later one back.
        // After a stall (a busy machine, a stopped process) the lost time is not made up at a
        // rush: a peer would see the game seconds of the catch-up fly past in an instant.
        if (options_.realtime) {
            const Clock::time_point due = start + frameLength * paced;
            const Clock::time_point current = now();
            if (current < due) {
                sleepUntil(due);
            } else if (current - due > kLongestCatchUp) {
                start = current;
                paced = 0;
            }
        }
        scene_.Step(options_.frameSeconds);
        ++frames;
        ++paced;
    }
    return frames;
}

}  // namespace salvo
