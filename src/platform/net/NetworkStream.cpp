// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/NetworkStream.h"

namespace salvo {

// Hands out the values of a stream one by one, in the order they were added, through a cursor the
// typed reads share. Each typed read takes the next value and throws StreamTypeError when the
// stream is exhausted or the value holds another type.
StreamValue NetworkStream::ReceiveNext() {
    if (next_ >= values_.size())
        throw StreamTypeError("NetworkStream::ReceiveNext: no more values");
    return values_[next_++];
}

bool NetworkStream::ReceiveBool() {
    // The cursor has moved before the type is checked, so a mismatched value is used up.
    StreamValue value = ReceiveNext();
    if (auto* b = std::get_if<bool>(&value)) return *b;
    throw StreamTypeError("NetworkStream::ReceiveBool: value is not a boolean");
}

std::string NetworkStream::ReceiveString() {
    StreamValue value = ReceiveNext();
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    throw StreamTypeError("NetworkStream::ReceiveString: value is not a string");
}

int32_t NetworkStream::ReceiveInt() {
    StreamValue value = ReceiveNext();
    if (auto* i = std::get_if<int32_t>(&value)) return *i;
    throw StreamTypeError("NetworkStream::ReceiveInt: value is not a 32-bit integer");
}

}  // namespace salvo
