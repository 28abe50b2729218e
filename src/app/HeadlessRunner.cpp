/*
 * Steps the scene by the same game time each frame; realtime pacing only delays a step and never
 * changes how much game time it covers.
 */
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
    // Wall-clock length of one frame: 0.02 game seconds at timeScale 2 take 0.01 s. A timeScale of
    // zero must not get here.
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.frameSeconds / options_.timeScale));
    const Clock::time_point start = options_.realtime ? now() : Clock::time_point{};
    long long frames = 0;
    while (options_.maxFrames == 0 || frames < options_.maxFrames) {
        // The hook goes first, so a quit it requests still stops the run before this frame.
        if (beforeFrame && !beforeFrame(scene_)) break;
        if (QuitRequested()) break;
        // Deadlines count from the start, so a slow frame does not push every later one back.
        if (options_.realtime) {
            // The first frame has frames == 0 and is due at once.
            const Clock::time_point due = start + frameLength * frames;
            if (now() < due) sleepUntil(due);
        }
        scene_.Step(options_.frameSeconds);
        ++frames;
    }
    return frames;
}

}  // namespace salvo
