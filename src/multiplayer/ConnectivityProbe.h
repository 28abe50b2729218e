// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <string>
#include <thread>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneSlot.h"

namespace salvo {

class HttpClient;

// Checks that the device is online before the game reaches for the networking service: one
// HTTPS GET of a well-known page, whose first body line must not be empty.
class ConnectivityProbe : public Component {
public:
    static constexpr const char* kDefaultProbeUrl = "https://www.example.com/";

    static inline SceneSlot<ConnectivityProbe> Instance;
    // The page fetched; read on every probe, so the program may change it at any time.
    std::string probeUrl = kDefaultProbeUrl;

    ~ConnectivityProbe() override;

    void Awake() override;
    void OnDestroy() override;

    // Connects through the launcher when online, otherwise shows the no-connection screen. The
    // request runs on a thread of its own, so frames, sound and the network keep going while it
    // waits; nothing proceeds until its answer.
    void ConnectToMultiplayer();
    // The request itself, blocking the caller until it answers.
    [[nodiscard]] bool HasInternet();
    // A request is out and its answer has not been acted on yet.
    [[nodiscard]] bool Probing() const { return probing_; }

private:
    void Answer(bool online, bool checkMenu);
    void JoinWorker();

    std::thread worker_;
    bool probing_ = false;
    // Ends with the component, so that an answer posted after it is dropped.
    Subscription subscription_;
};

// The probe itself, for callers outside a scene: true when a GET of `url` answers with a status
// from 200 to 298 and a non-empty first body line. Logs the line's length, or the failure.
[[nodiscard]] bool ProbeHasInternet(HttpClient* http, const std::string& url);

}  // namespace salvo
