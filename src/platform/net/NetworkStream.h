// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/protocol/StreamValue.h"

namespace salvo {

// Raised by a reader that meets a value of another type than it expects; the service's dispatch
// catches it, and the values read before it stay applied.
class StreamTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tick of an object's state: written by the owner, read on the peers, in the same order.
class NetworkStream {
public:
    explicit NetworkStream(bool writing, std::vector<StreamValue> values = {})
        : writing_(writing), values_(std::move(values)) {}

    [[nodiscard]] bool IsWriting() const { return writing_; }
    [[nodiscard]] bool IsReading() const { return !writing_; }

    void SendNext(StreamValue value) { values_.push_back(std::move(value)); }
    [[nodiscard]] StreamValue ReceiveNext();

    bool ReceiveBool();
    std::string ReceiveString();
    int32_t ReceiveInt();

    [[nodiscard]] const std::vector<StreamValue>& Values() const { return values_; }
    [[nodiscard]] std::vector<StreamValue> TakeValues() { return std::move(values_); }

private:
    bool writing_;
    std::vector<StreamValue> values_;
    std::size_t next_ = 0;
};

struct MessageInfo {
    double sentTime = 0.0;
    int senderActor = 0;
};

// A component whose state streams every serialisation tick.
class NetworkObservable {
public:
    virtual ~NetworkObservable() = default;
    virtual void SerializeState(NetworkStream& stream, const MessageInfo& info) = 0;
    // A received tick has been applied whole, values and transform: several ticks may arrive
    // between two frames, and this sees each of them.
    virtual void OnStateApplied() {}
};

}  // namespace salvo
