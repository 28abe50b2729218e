// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The configuration file is outside input: any text must give either settings that pass their
// checks, or one error line with the settings left exactly as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Config.h"
#include "app/Settings.h"

namespace {

bool Same(const salvo::Settings& a, const salvo::Settings& b) {
    return a.serverAddress == b.serverAddress && a.playerName == b.playerName &&
           a.dataDir == b.dataDir && a.probeUrl == b.probeUrl && a.caFile == b.caFile &&
           a.selfPlayTarget == b.selfPlayTarget && a.selfPlayDifficulty == b.selfPlayDifficulty &&
           a.seed == b.seed && a.headless == b.headless;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const salvo::Settings before = salvo::DefaultSettings();
    salvo::Settings settings = before;
    const auto error = salvo::Config::Parse(text, "fuzz.toml", settings);
    if (error) {
        if (error->empty() || error->find('\n') != std::string::npos) std::abort();
        if (!Same(settings, before)) std::abort();  // a refused file must change nothing
        return 0;
    }
    if (settings.selfPlayDifficulty < 1 || settings.selfPlayDifficulty > 3) std::abort();
    if (settings.selfPlayTarget < 1) std::abort();
    if (salvo::SettingChecks::ServerAddress(settings.serverAddress) ||
        salvo::SettingChecks::PlayerName(settings.playerName.empty() ? "x" : settings.playerName))
        std::abort();
    return 0;
}
