#include "multiplayer/ConnectivityProbe.h"

#include <string>

#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/http/HttpClient.h"
#include "presentation/ScreenController.h"

namespace salvo {

namespace {

constexpr long kFirstSuccessStatus = 200;
// The last status the probe accepts is 298, not 299.
constexpr long kLastSuccessStatus = 298;

std::string FirstLine(const std::string& body) {
    const std::size_t end = body.find_first_of("\r\n");
    return end == std::string::npos ? body : body.substr(0, end);
}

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

void ConnectivityProbe::Awake() {
    if (!Instance) Instance = this;
}

void ConnectivityProbe::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ConnectivityProbe::ConnectToMultiplayer() {
    if (HasInternet())
        MultiplayerLauncher::Instance->Connect();
    else
        ScreenController::Instance->ShowNoConnection();
}

bool ConnectivityProbe::HasInternet() { return ProbeHasInternet(scene().seams.http, probeUrl); }

}  // namespace salvo
