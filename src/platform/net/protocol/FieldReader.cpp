// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/protocol/FieldReader.h"

#include <climits>
#include <cmath>

#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::net {

// Decodes msgpack fields in order, checking type, size and range before a value reaches the
// caller. Public reads fetch their object through NextAny or Next, which advance the cursor, and
// the integer and string checks are shared with the variant read in Value. Nested readers share
// one error string, where the first failure stays and stops later reads at every level, so the
// caller must check it before using the results.
void FieldReader::Fail(std::string error) {
    if (error_->empty()) *error_ = std::move(error);
}

// Skipped after a failure, when unread fields are expected. A list item's reader has a count of 1,
// so an item callback that reads nothing leaves the cursor at 0 and fails here.
void FieldReader::Finish() {
    if (Ok() && next_ != count_) Fail("unexpected extra fields");
}

FieldReader FieldReader::Struct(std::uint32_t fields, const char* what) {
    const msgpack::object* object = Next(msgpack::type::ARRAY, what);
    // The empty reader shares the error already recorded, so its reads stop before they touch the
    // null pointer.
    if (object == nullptr) return FieldReader(nullptr, 0, error_);
    if (object->via.array.size != fields) {
        Fail(std::string(what) + ": expected " + std::to_string(fields) + " fields, got " +
             std::to_string(object->via.array.size));
        return FieldReader(nullptr, 0, error_);
    }
    // The parent has already stepped past the whole array. The nested reader counts its own
    // fields, so leftovers inside it show only if its own Finish is called.
    return FieldReader(object->via.array.ptr, object->via.array.size, error_);
}

void FieldReader::Bool(bool& value, const char* what) {
    if (const msgpack::object* object = Next(msgpack::type::BOOLEAN, what)) {
        value = object->via.boolean;
    }
}

void FieldReader::Int(std::int64_t& value, std::int64_t min, std::int64_t max, const char* what) {
    if (const msgpack::object* object = NextAny(what)) {
        ReadInteger(*object, value, min, max, what);
    }
}

void FieldReader::Float(float& value, const char* what) {
    const msgpack::object* object = NextAny(what);
    if (object == nullptr) return;
    // msgpack-c packs a float with an integral value as an integer.
    double read = 0.0;
    if (object->type == msgpack::type::FLOAT32 || object->type == msgpack::type::FLOAT64) {
        // msgpack-c keeps both float widths in the f64 member.
        read = object->via.f64;
    } else if (object->type == msgpack::type::POSITIVE_INTEGER) {
        read = static_cast<double>(object->via.u64);
    } else if (object->type == msgpack::type::NEGATIVE_INTEGER) {
        read = static_cast<double>(object->via.i64);
    } else {
        Fail(std::string(what) + ": expected a float");
        return;
    }
    // NaN compares false with everything, so the bound alone would let it through.
    if (!std::isfinite(read) || std::fabs(read) > kMaxCoordinate) {
        Fail(std::string(what) + ": not a finite float within the bounds");
        return;
    }
    value = static_cast<float>(read);
}

void FieldReader::String(std::string& value, std::size_t maxBytes, StringKind kind,
                         const char* what) {
    if (const msgpack::object* object = Next(msgpack::type::STR, what)) {
        ReadString(*object, value, maxBytes, kind, what);
    }
}

void FieldReader::Value(StreamValue& value, const char* what) {
    const msgpack::object* object = NextAny(what);
    if (object == nullptr) return;
    switch (object->type) {
        case msgpack::type::BOOLEAN:
            value = object->via.boolean;
            return;
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER: {
            std::int64_t read = 0;
            // Stream integers are 32-bit: 2147483647 is accepted, 2147483648 is out of range.
            ReadInteger(*object, read, INT32_MIN, INT32_MAX, what);
            // Without this check a refused integer would overwrite the caller's value with 0.
            if (Ok()) value = static_cast<std::int32_t>(read);
            return;
        }
        case msgpack::type::STR: {
            std::string read;
            ReadString(*object, read, kMaxStringValueBytes, StringKind::Text, what);
            if (Ok()) value = std::move(read);
            return;
        }
        default:
            Fail(std::string(what) + ": not a bool, 32-bit integer or string");
    }
}

void FieldReader::Bin(Bytes& value, std::size_t minBytes, std::size_t maxBytes, const char* what) {
    const msgpack::object* object = Next(msgpack::type::BIN, what);
    if (object == nullptr) return;
    const std::size_t size = object->via.bin.size;
    // Both bounds are inclusive; equal bounds demand an exact size, and the message then shows one
    // number instead of a range.
    if (size < minBytes || size > maxBytes) {
        Fail(std::string(what) + ": " + std::to_string(size) + " bytes, expected " +
             (minBytes == maxBytes ? std::to_string(minBytes)
                                   : std::to_string(minBytes) + " to " + std::to_string(maxBytes)));
        return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(object->via.bin.ptr);
    value.assign(bytes, bytes + size);
}

// At the end of the fields this returns false without failing, leaving the read that follows to
// report the missing field.
bool FieldReader::SkipNil() {
    if (!Ok()) return false;
    if (next_ < count_ && items_[next_].type == msgpack::type::NIL) {
        ++next_;
        return true;
    }
    return false;
}

// Null means an error is recorded, now or earlier, so callers just return.
const msgpack::object* FieldReader::NextAny(const char* what) {
    if (!Ok()) return nullptr;
    if (next_ >= count_) {
        Fail(std::string(what) + ": missing");
        return nullptr;
    }
    return &items_[next_++];
}

const msgpack::object* FieldReader::Next(msgpack::type::object_type type, const char* what) {
    const msgpack::object* object = NextAny(what);
    if (object != nullptr && object->type != type) {
        Fail(std::string(what) + ": wrong type");
        return nullptr;
    }
    return object;
}

void FieldReader::ReadInteger(const msgpack::object& object, std::int64_t& value, std::int64_t min,
                              std::int64_t max, const char* what) {
    std::int64_t read = 0;
    if (object.type == msgpack::type::POSITIVE_INTEGER) {
        // Checked before the cast, because 2^63 would wrap to INT64_MIN and could pass a range
        // with a negative minimum.
        if (object.via.u64 > static_cast<std::uint64_t>(INT64_MAX)) {
            Fail(std::string(what) + ": out of range");
            return;
        }
        read = static_cast<std::int64_t>(object.via.u64);
    } else if (object.type == msgpack::type::NEGATIVE_INTEGER) {
        read = object.via.i64;
    } else {
        Fail(std::string(what) + ": expected an integer");
        return;
    }
    if (read < min || read > max) {
        Fail(std::string(what) + ": out of range");
        return;
    }
    value = read;
}

// The caller must have established that the object is a string, since the union member is read
// unchecked.
void FieldReader::ReadString(const msgpack::object& object, std::string& value,
                             std::size_t maxBytes, StringKind kind, const char* what) {
    // The limit counts bytes, not characters, and is tested before the copy so an oversized string
    // is never allocated.
    if (object.via.str.size > maxBytes) {
        Fail(std::string(what) + ": longer than " + std::to_string(maxBytes) + " bytes");
        return;
    }
    std::string read(object.via.str.ptr, object.via.str.size);
    if (kind == StringKind::Name) {
        if (const auto problem = NameProblem(read)) {
            Fail(std::string(what) + ": " + *problem);
            return;
        }
    }
    // Assigned last, so a refused string leaves the caller's value untouched.
    value = std::move(read);
}

}  // namespace salvo::net
