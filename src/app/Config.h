// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>

#include "app/Settings.h"

namespace salvo {

// salvo.toml: the settings file. Every key is optional; an unknown key, a value of the wrong
// type or a value out of range is an error, reported in one line that names the key.
class Config {
public:
    // salvo/ in the user's config dir ($XDG_CONFIG_HOME, else ~/.config): the settings file and
    // the user's secret live here.
    [[nodiscard]] static std::string ConfigDir();
    // The file read when no --config is given: salvo/salvo.toml in the user's config dir.
    [[nodiscard]] static std::string DefaultPath();

    // Applies the file's settings over `settings`. A missing file is an error only when
    // `required` (it was named on the command line). Returns the error line, or nothing.
    [[nodiscard]] static std::optional<std::string> Load(const std::string& path, bool required,
                                                         Settings& settings);
    // The same for text already in memory; `origin` names it in error lines.
    [[nodiscard]] static std::optional<std::string> Parse(const std::string& text,
                                                          const std::string& origin,
                                                          Settings& settings);
};

// Checks of single values shared by the file and the command line; each returns the reason a
// value is refused, or nothing.
namespace SettingChecks {
[[nodiscard]] std::optional<std::string> ServerAddress(const std::string& value);
[[nodiscard]] std::optional<std::string> PlayerName(const std::string& value);
[[nodiscard]] std::optional<std::string> ProbeUrl(const std::string& value);
[[nodiscard]] std::optional<std::string> Difficulty(long long value);
[[nodiscard]] std::optional<std::string> SelfPlayTarget(long long value);
[[nodiscard]] std::optional<std::string> ExistingFile(const std::string& value);
[[nodiscard]] std::optional<std::string> NetworkTimeoutMs(long long value);
[[nodiscard]] std::optional<std::string> TimeScale(double value);
[[nodiscard]] std::optional<std::string> NonEmptyPath(const std::string& value);
}  // namespace SettingChecks

}  // namespace salvo
