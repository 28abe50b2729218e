// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace salvo::net {

// Why a name cannot be used, or nothing when it can: it must be valid UTF-8 of at most
// kMaxNameCharacters characters (not bytes), without control characters (C0, DEL, C1), the
// bidirectional controls that reorder what a log or a screen shows, or invisible format
// characters that make two names look alike.
[[nodiscard]] std::optional<std::string> NameProblem(std::string_view name);

[[nodiscard]] bool IsValidUtf8(std::string_view text);

// Peer text made safe for one log line: printable ASCII and valid UTF-8 pass; quotes,
// backslashes, controls, bidirectional controls, invisible format characters and invalid bytes
// become escapes.
[[nodiscard]] std::string EscapeForLog(std::string_view text);

// Letters, digits and the punctuation of DNS names and IPv4 and IPv6 addresses: a host a server
// names is handed to the resolver and shown in messages, nothing else.
[[nodiscard]] bool IsHostText(std::string_view host);

}  // namespace salvo::net
