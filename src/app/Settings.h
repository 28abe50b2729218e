#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace salvo {

// Everything the program can be told, after defaults, the configuration file and the command
// line have been applied in that order.
struct Settings {
    // Where salvo-server listens, as host:port.
    std::string serverAddress;
    // Empty takes the operating system's login name.
    std::string playerName;
    std::string dataDir;
    std::string probeUrl;
    // Extra CA certificates for the probe (tests with their own server); empty uses the system's.
    std::string caFile;
    int selfPlayTarget = 100;
    int selfPlayDifficulty = 3;
    std::optional<uint64_t> seed;
    bool headless = false;
};

// The built-in defaults: a local server, the user's data dir, the public probe page.
[[nodiscard]] Settings DefaultSettings();

}  // namespace salvo
