#pragma once

#include <cstdint>
#include <msgpack.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/protocol/Messages.h"

namespace salvo::net {

// Appends msgpack to a byte vector: the writing half of the message codec.
struct ByteSink {
    Bytes& out;
    void write(const char* data, std::size_t size) {
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(data),
                   reinterpret_cast<const std::uint8_t*>(data) + size);
    }
};

class FieldWriter {
public:
    explicit FieldWriter(Bytes& out) : sink_{out}, packer_(sink_) {}

    void Struct(std::uint32_t fields) { packer_.pack_array(fields); }
    void Bool(bool value) { value ? packer_.pack_true() : packer_.pack_false(); }
    void Int(std::int64_t value) { packer_.pack_int64(value); }
    void Uint(std::uint64_t value) { packer_.pack_uint64(value); }
    void Float(float value) { packer_.pack_float(value); }
    void String(const std::string& value) {
        packer_.pack_str(static_cast<std::uint32_t>(value.size()));
        packer_.pack_str_body(value.data(), static_cast<std::uint32_t>(value.size()));
    }
    void OptionalString(const std::optional<std::string>& value) {
        if (value) {
            String(*value);
        } else {
            packer_.pack_nil();
        }
    }
    void Bin(const Bytes& value) {
        packer_.pack_bin(static_cast<std::uint32_t>(value.size()));
        packer_.pack_bin_body(reinterpret_cast<const char*>(value.data()),
                              static_cast<std::uint32_t>(value.size()));
    }
    void Nil() { packer_.pack_nil(); }
    template <class T, class F>
    void List(const std::vector<T>& items, F&& each) {
        packer_.pack_array(static_cast<std::uint32_t>(items.size()));
        for (const T& item : items) each(*this, item);
    }

private:
    ByteSink sink_;
    msgpack::packer<ByteSink> packer_;
};

}  // namespace salvo::net
