// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Runs under node after the web build: the pieces of the game whose web form differs from the
// desktop's in more than the compiler (coroutines over Emscripten's experimental library, the
// log's console sink, the codec over msgpack) do in wasm what they do natively. Exits 1 and says
// which did not.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace {

using namespace salvo;

// Exercises routines, the message codec and the log in turn, and turns what it finds into the exit
// status. The routines run on a Scene that main steps by hand, each leaving its trace in its own
// Counter. Each Expect that misses prints its text and adds to one shared tally, so a failure does
// not stop the checks after it and one run reports them all. Each group has its own block, so its
// scene or log capture is gone before the next begins.
class Counter : public Component {
public:
    // The mark is taken before the wait, so marks holds the frame count at each turn of the loop,
    // and finished is set only when the last wait ends.
    Routine CountFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            marks.push_back(scene().Clock().frameCount);
            co_await NextFrame{};
        }
        finished = true;
    }
    Routine WaitThenFinish(double seconds) {
        co_await Seconds{seconds};
        finished = true;
    }
    std::vector<unsigned long long> marks;
    bool finished = false;
};

int failures = 0;

void Expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "web self-check: %s\n", what);
    ++failures;
}

}  // namespace

int main() {
    constexpr double kFrame = 1.0 / 72.0;
    {
        Scene scene;
        Counter& counter = scene.CreateObject("counter").AddComponent<Counter>();
        counter.StartRoutine(counter.CountFrames(3));
        for (int i = 0; i < 3; ++i) scene.Step(kFrame);
        // Three marks and the finish are four stretches of the routine's body, and three steps
        // must be enough for them.
        Expect(counter.marks == std::vector<unsigned long long>{0, 1, 2} && counter.finished,
               "a routine ran other frames than one per frame");
        Counter& waiter = scene.CreateObject("waiter").AddComponent<Counter>();
        waiter.StartRoutine(waiter.WaitThenFinish(0.25));
        // 17 steps of 1/72 s come to about 0.236 s, still short of the 0.25 s asked for.
        for (int i = 0; i < 17; ++i) scene.Step(kFrame);
        Expect(!waiter.finished, "a routine woke before its time");
        // Step 18 lands on 0.25 s itself, where rounding could go either way; step 19, at about
        // 0.264 s, is clearly past it.
        for (int i = 0; i < 2; ++i) scene.Step(kFrame);
        Expect(waiter.finished, "a routine did not wake at its time");
    }
    {
        const net::ServerMessage redirect =
            net::Redirect{"games.example.net", 7778, net::Bytes(net::kKeyBytes, 9)};
        const auto decoded = net::DecodeServerMessage(net::EncodeServerMessage(redirect));
        Expect(decoded && decoded.Value() == redirect, "a server message did not round-trip");
        // One value of each kind, a bool, a string and a negative integer, and then an empty
        // optional, which must come back empty.
        const net::ClientMessage state =
            net::ObjectState{1001, {true, std::string("T11T12"), std::int32_t{-7}}, std::nullopt};
        const auto back = net::DecodeClientMessage(net::EncodeClientMessage(state));
        Expect(back && back.Value() == state, "a client message did not round-trip");
        // 0xc1 is the one lead byte that msgpack never assigns, so no decoder can read it as a
        // value.
        Expect(!net::DecodeClientMessage(net::Bytes{0xc1}), "malformed bytes were taken");
    }
    {
        LogCapture capture;
        // With stderr off, the capture must receive the line by its own path. The output is turned
        // on again before the result is judged.
        SetLogToStderr(false);
        Log("web self-check line");
        SetLogToStderr(true);
        Expect(capture.Contains("web self-check line"), "a logged line did not reach a capture");
        Expect(!SetLogFile("/tmp/salvo.log").empty(), "a page claimed a log file");
    }
    if (failures > 0) return 1;
    std::printf("web self-check: routines, the codec and the log work in wasm\n");
    return 0;
}
