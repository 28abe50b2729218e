// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <msgpack.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/net/protocol/Messages.h"

namespace salvo::net {

// What a string field may hold: names end up in logs and on screen, so they exclude control
// characters; texts and stream strings are free.
enum class StringKind { Name, Text };

// Reads the fields of one msgpack array in order: the reading half of the message codec, with
// the shape of FieldWriter. The first problem is kept in a shared error string and turns every
// later read into a no-op, so a decoder reads straight through and checks once at the end.
class FieldReader {
public:
    FieldReader(const msgpack::object* items, std::uint32_t count, std::string* error)
        : items_(items), count_(count), error_(error) {}

    bool Ok() const { return error_->empty(); }
    void Fail(std::string error);
    // Every field has been read, none is left over.
    void Finish();
    // A check across fields, made once they are read.
    void Require(bool condition, std::string_view error) {
        if (Ok() && !condition) Fail(std::string(error));
    }

    // The next field as a nested record of exactly `fields` fields.
    FieldReader Struct(std::uint32_t fields, const char* what);

    void Bool(bool& value, const char* what);
    void Int(std::int64_t& value, std::int64_t min, std::int64_t max, const char* what);
    template <class T>
    void Integer(T& value, std::type_identity_t<T> min, std::type_identity_t<T> max,
                 const char* what) {
        std::int64_t read = 0;
        Int(read, static_cast<std::int64_t>(min), static_cast<std::int64_t>(max), what);
        if (Ok()) value = static_cast<T>(read);
    }
    // An enumeration carried as its unsigned value, 0 to `last`.
    template <class E>
    void Enum(E& value, E last, const char* what) {
        std::uint64_t read = 0;
        Integer<std::uint64_t>(read, 0, static_cast<std::uint64_t>(last), what);
        if (Ok()) value = static_cast<E>(read);
    }
    // Finite and within kMaxCoordinate.
    void Float(float& value, const char* what);
    void String(std::string& value, std::size_t maxBytes, StringKind kind, const char* what);
    // Raw bytes, `minBytes` to `maxBytes` of them.
    void Bin(Bytes& value, std::size_t minBytes, std::size_t maxBytes, const char* what);
    void Value(StreamValue& value, const char* what);
    // True when the next field is nil, which is then consumed.
    bool SkipNil();

    // Nil, or the record `each(reader, value)` reads.
    template <class T, class F>
    void Optional(std::optional<T>& value, const char* what, F&& each) {
        if (SkipNil()) {
            value.reset();
            return;
        }
        T read{};
        each(*this, read);
        if (Ok()) value = std::move(read);
    }

    // A list of at most `maxItems`; `each(reader, item)` reads one item from a reader over it.
    template <class T, class F>
    void List(std::vector<T>& items, std::size_t maxItems, const char* what, F&& each) {
        const msgpack::object* object = Next(msgpack::type::ARRAY, what);
        if (object == nullptr) return;
        if (object->via.array.size > maxItems) {
            Fail(std::string(what) + ": more than " + std::to_string(maxItems) + " items");
            return;
        }
        items.clear();
        items.reserve(object->via.array.size);
        for (std::uint32_t i = 0; i < object->via.array.size && Ok(); ++i) {
            FieldReader item(&object->via.array.ptr[i], 1, error_);
            T value{};
            each(item, value);
            item.Finish();
            items.push_back(std::move(value));
        }
    }

private:
    const msgpack::object* NextAny(const char* what);
    const msgpack::object* Next(msgpack::type::object_type type, const char* what);
    void ReadInteger(const msgpack::object& object, std::int64_t& value, std::int64_t min,
                     std::int64_t max, const char* what);
    void ReadString(const msgpack::object& object, std::string& value, std::size_t maxBytes,
                    StringKind kind, const char* what);

    const msgpack::object* items_;
    std::uint32_t count_;
    std::uint32_t next_ = 0;
    std::string* error_;
};

}  // namespace salvo::net
