// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/ConnectivityProbe.h"

#include <string>

#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/http/HttpClient.h"
#include "presentation/ScreenController.h"

namespace salvo {

namespace {

constexpr long kFirstSuccessStatus = 200;
// The last status the probe accepts is 298, not 299.
constexpr long kLastSuccessStatus = 298;

// Stops at the first CR or LF, so a body that begins with a line break gives an empty line and
// counts as offline.
std::string FirstLine(const std::string& body) {
    const std::size_t end = body.find_first_of("\r\n");
    return end == std::string::npos ? body : body.substr(0, end);
}

constexpr const char* kChecking = "Checking the connection...";

}  // namespace

bool ProbeHasInternet(HttpClient* http, const std::string& url) {
    if (!http) {
        Log("ConnectivityProbe::HasInternet: no HTTP client");
        return false;
    }
    const HttpResponse response = http->Get(url);
    if (!response.completed) {
        Log("ConnectivityProbe::HasInternet: " + response.error);
        return false;
    }
    std::string result;
    if (response.status >= kFirstSuccessStatus && response.status <= kLastSuccessStatus)
        result = FirstLine(response.body);
    Log(std::to_string(result.size()));
    return !result.empty();
}

ConnectivityProbe::~ConnectivityProbe() { JoinWorker(); }

void ConnectivityProbe::Awake() {
    if (!Instance) Instance = this;
    subscription_ = scene().Subscribe();
}

void ConnectivityProbe::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    // The request holds the scene's HTTP client; it ends within that client's time-out.
    JoinWorker();
    subscription_.Cancel();
}

void ConnectivityProbe::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

void ConnectivityProbe::ConnectToMultiplayer() {
    if (probing_) {
        Log("ConnectivityProbe::ConnectToMultiplayer: the last check has not answered yet");
        return;
    }
    HttpClient* http = scene().seams.http;
    if (!http || !subscription_.Active() || http->CallingThreadOnly()) {
        Answer(HasInternet(), false);
        return;
    }
    probing_ = true;
    JoinWorker();
    if (MultiplayerGameManager::instance && MultiplayerGameManager::instance->feedbackText)
        MultiplayerGameManager::instance->feedbackText->text = kChecking;
    // The worker is joined before the subscription ends, so it may post under it.
    worker_ = std::thread([&scene = scene(), http, url = probeUrl, this] {
        const bool online = ProbeHasInternet(http, url);
        scene.Post(subscription_, [online, this] { Answer(online, true); });
    });
}

void ConnectivityProbe::Answer(bool online, bool checkMenu) {
    probing_ = false;
    // The check is over whatever it found: its line must not outlive it (on the no-connection
    // screen, or on the menu and into the next game).
    if (MultiplayerGameManager::instance && MultiplayerGameManager::instance->feedbackText &&
        MultiplayerGameManager::instance->feedbackText->text == kChecking)
        MultiplayerGameManager::instance->feedbackText->text.clear();
    // The player may have left the multiplayer menu while the request was out.
    ScreenController* screens = ScreenController::Instance;
    if (checkMenu && screens && screens->multiplayer && !screens->multiplayer->activeSelf()) {
        Log("ConnectivityProbe::ConnectToMultiplayer: the multiplayer menu was left; the answer "
            "is not acted on");
        return;
    }
    if (online)
        MultiplayerLauncher::Instance->Connect();
    else if (screens)
        screens->ShowNoConnection();
}

bool ConnectivityProbe::HasInternet() { return ProbeHasInternet(scene().seams.http, probeUrl); }

}  // namespace salvo
