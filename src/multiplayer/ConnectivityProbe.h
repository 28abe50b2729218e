#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class HttpClient;

// Checks that the device is online before the game reaches for the networking service: one
// blocking HTTPS GET of a well-known page, whose first body line must not be empty.
class ConnectivityProbe : public Component {
public:
    static constexpr const char* kDefaultProbeUrl = "https://www.example.com/";

    static inline ConnectivityProbe* Instance = nullptr;
    // The page fetched; read on every probe, so the program may change it at any time.
    std::string probeUrl = kDefaultProbeUrl;

    void Awake() override;
    void OnDestroy() override;

    // Connects through the launcher when online, otherwise shows the no-connection screen.
    void ConnectToMultiplayer();
    [[nodiscard]] bool HasInternet();
};

// The probe itself, for callers outside a scene: true when a GET of `url` answers with a status
// from 200 to 298 and a non-empty first body line. Logs the line's length, or the failure.
[[nodiscard]] bool ProbeHasInternet(HttpClient* http, const std::string& url);

}  // namespace salvo
