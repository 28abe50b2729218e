// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <msgpack.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/net/protocol/FieldReader.h"
#include "platform/net/protocol/Messages.h"

namespace salvo::net {

// Appends msgpack to a byte vector.
struct ByteSink {
    Bytes& out;
    void write(const char* data, std::size_t size) {
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(data),
                   reinterpret_cast<const std::uint8_t*>(data) + size);
    }
};

using BytePacker = msgpack::packer<ByteSink>;

// The writing half of the message codec, with the reader's shape: one field function per record
// serves both, so the order and count of the fields are written once. The bounds and checks a
// reader applies are ignored here. Containers come in by non-const reference only so that the
// same field function can hand them on; nothing is modified.
class FieldWriter {
public:
    explicit FieldWriter(BytePacker& packer) : packer_(&packer) {}

    FieldWriter Struct(std::uint32_t fields, const char*) {
        packer_->pack_array(fields);
        return *this;
    }
    void Finish() {}
    void Require(bool, std::string_view) {}

    void Bool(bool value, const char*) { value ? packer_->pack_true() : packer_->pack_false(); }
    template <class T>
    void Integer(T value, std::type_identity_t<T>, std::type_identity_t<T>, const char*) {
        if constexpr (std::is_signed_v<T>) {
            packer_->pack_int64(value);
        } else {
            packer_->pack_uint64(value);
        }
    }
    template <class E>
    void Enum(E value, E, const char*) {
        packer_->pack_uint64(static_cast<std::uint64_t>(value));
    }
    void Float(float value, const char*) { packer_->pack_float(value); }
    void String(const std::string& value, std::size_t, StringKind, const char*) {
        packer_->pack_str(static_cast<std::uint32_t>(value.size()));
        packer_->pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
    }
    void Bin(const Bytes& value, std::size_t, std::size_t, const char*) {
        packer_->pack_bin(static_cast<std::uint32_t>(value.size()));
        packer_->pack_bin_body(reinterpret_cast<const char*>(value.data()),
                               static_cast<std::uint32_t>(value.size()));
    }
    void Value(const StreamValue& value, const char* what) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    Bool(v, what);
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    Integer<std::int32_t>(v, 0, 0, what);
                } else {
                    String(v, 0, StringKind::Text, what);
                }
            },
            value);
    }

    template <class T, class F>
    void List(std::vector<T>& items, std::size_t, const char*, F&& each) {
        packer_->pack_array(static_cast<std::uint32_t>(items.size()));
        for (T& item : items) each(*this, item);
    }
    template <class T, class F>
    void Optional(std::optional<T>& value, const char*, F&& each) {
        if (value) {
            each(*this, *value);
        } else {
            packer_->pack_nil();
        }
    }

private:
    BytePacker* packer_;
};

}  // namespace salvo::net
