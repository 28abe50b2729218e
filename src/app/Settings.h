// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/AudioMix.h"

namespace salvo {

// Everything the program can be told, after defaults, the configuration file and the command
// line have been applied in that order.
struct Settings {
    // Where salvo-server listens, as host:port.
    std::string serverAddress;
    // The address was given (flag or configuration key): the leaderboards are then the
    // server's; otherwise they stay in the local store, and only the multiplayer menu uses the
    // default server.
    bool serverConfigured = false;
    // ENet's peer time-out towards the server in milliseconds; 0 keeps ENet's own (5 to 30 s).
    int networkTimeoutMs = 0;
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
    // Game seconds per wall-clock second of a headless realtime run. Both players of an online
    // match must use the same; see --time-scale.
    double timeScale = 1.0;
    // Volumes of speech, effects and the sea's soundscape.
    AudioMix audioMix;
    // The spoken cues' words shown near the boards while they sound.
    bool captions = true;
    // The opponent's quick-chat lines shown (the panel's toggle mutes them for a session).
    bool chat = true;
    // Sound for headphones (head-related transfer functions) rather than two speakers; a
    // headset always has it.
    bool headphones = false;
};

// The built-in defaults: a local server, the user's data dir, the public probe page.
[[nodiscard]] Settings DefaultSettings();

}  // namespace salvo
