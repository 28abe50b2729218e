// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/protocol/Messages.h"

namespace salvo::net {

// Gives the texts shown for disconnect causes and room members, each worked out from its argument
// alone.
std::string_view ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::Timeout:
            return "time-out";
        case DisconnectCause::ClientRequest:
            return "client request";
        case DisconnectCause::ServerShutdown:
            return "server shutdown";
        case DisconnectCause::ProtocolViolation:
            return "protocol violation";
        case DisconnectCause::RateLimited:
            return "message rate exceeded";
        case DisconnectCause::HelloDeadline:
            return "no hello in time";
        case DisconnectCause::TooManyFromAddress:
            return "too many sessions from one address";
        case DisconnectCause::TooSlow:
            return "too slow to take its messages";
        case DisconnectCause::Idle:
            return "idle";
        case DisconnectCause::UntrustedServer:
            return "server not trusted";
    }
    // Reached by a number cast to the enum that matches no enumerator. With no default case,
    // compilers can warn when a new cause lacks a text.
    return "unknown";
}

std::string ShownNickname(const Member& member) {
    // The suffix is added to a copy, so "Ann" shows as "Ann (unverified)" while the member keeps
    // "Ann". The result can exceed kMaxNicknameBytes.
    return member.verified ? member.nickname : member.nickname + " (unverified)";
}

}  // namespace salvo::net
