// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/protocol/TextSafety.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::net {
namespace {

// The code point of the UTF-8 sequence at `at`, and its length; length 0 for invalid bytes
// (bad lead or continuation, overlong forms, surrogates, beyond U+10FFFF).
struct Decoded {
    // A zero point alone does not mean failure: U+0000 decodes to point 0 with length 1. Callers
    // therefore test length.
    char32_t point = 0;
    std::size_t length = 0;
};

// Requires at < text.size(), since the lead byte is read unchecked. The lead gives the length and
// its first payload bits, and each continuation byte adds six more: C3 A9 starts as 3 and becomes
// (3 << 6) | 0x29 = 0xE9.
Decoded DecodeOne(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        // Reached by a stray continuation byte (0x80 to 0xBF) and by leads from 0xF8 up.
        return {};
    }
    // A sequence cut off by the end of the text is invalid; without this check the loop would read
    // past the view.
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 yields 0, below the 0x80 a two-byte sequence must
    // reach. The upper bound also catches leads F5 to F7, which pass the mask above.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {};
    return {point, length};
}

bool IsControl(char32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

// Marks and embeddings, overrides and isolates: each can make a line read differently from
// what it holds.
bool IsBidiControl(char32_t point) {
    return point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// Unicode's format characters (category Cf): invisible, so "ann" and "an\u{200B}n" would look
// like one name.
bool IsFormat(char32_t point) {
    constexpr struct {
        char32_t first, last;
    } kFormat[] = {{0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
                   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
                   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
                   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
                   {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
                   {0xE0020, 0xE007F}};
    // A plain scan over inclusive ranges. Some overlap IsBidiControl, so NameProblem asks that one
    // first to give the more specific reason.
    for (const auto& range : kFormat)
        if (point >= range.first && point <= range.last) return true;
    return false;
}

std::string Hex(const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = DecodeOne(text, at).length;
        // Besides rejecting the text, this return keeps a zero length from stalling the loop.
        // Empty text is valid.
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Returns the first problem found, so a bad character is reported before excess length. An empty
// name passes; callers that need one must test for it themselves.
std::optional<std::string> NameProblem(std::string_view name) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++characters) {
        const Decoded decoded = DecodeOne(name, at);
        if (decoded.length == 0) return "not valid UTF-8";
        if (IsControl(decoded.point)) return "control character in a name";
        if (IsBidiControl(decoded.point)) return "bidirectional control character in a name";
        if (IsFormat(decoded.point)) return "invisible format character in a name";
        at += decoded.length;
    }
    // The count is of code points: "é" in two bytes adds one. A name of exactly the maximum
    // passes.
    if (characters > kMaxNameCharacters)
        return "longer than " + std::to_string(kMaxNameCharacters) + " characters";
    return std::nullopt;
}

std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = DecodeOne(text, at);
        if (decoded.length == 0) {
            // Only one byte is consumed, so decoding resumes at the next: E2 28 A1 becomes
            // \xE2(\xA1.
            out += Hex("\\x%02X", static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        const char32_t point = decoded.point;
        if (point == '\\' || point == '\'' || point == '"') {
            out += '\\';
            out += static_cast<char>(point);
        } else if (IsControl(point) || IsBidiControl(point) || IsFormat(point)) {
            out += point < 0x80 ? Hex("\\x%02X", static_cast<unsigned>(point))
                                : Hex("\\u{%04X}", static_cast<unsigned>(point));
        } else {
            out.append(text.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    return out;
}

// An empty host passes, as all_of holds for an empty range. Spelled-out ranges keep the result
// independent of the locale, and bytes above 0x7F match none of them.
bool IsHostText(std::string_view host) {
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == ':' || c == '_';
    });
}

}  // namespace salvo::net
