// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <utility>

namespace salvo::net {

// The outcome of decoding outside input: either a complete value or the reason it was refused.
// A failed decode never yields a partly filled value.
template <class T>
class [[nodiscard]] DecodeResult {
public:
    static DecodeResult Success(T value) {
        DecodeResult result;
        result.value_ = std::move(value);
        return result;
    }
    static DecodeResult Failure(std::string error) {
        DecodeResult result;
        result.error_ = std::move(error);
        return result;
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    const std::string& Error() const { return error_; }

private:
    DecodeResult() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace salvo::net
