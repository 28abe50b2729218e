#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/protocol/Messages.h"

namespace salvo::net {

// The values of one serialisation tick of a networked object. The owner's side writes them in
// order; the other side receives them in the same order with the types it expects. A value of
// another type is a type error: reading stops there, the out-argument and every later read
// leave their targets untouched, and the error stays for the dispatcher to report.
class StateStream {
public:
    static StateStream ForWriting() { return StateStream(true, {}); }
    static StateStream ForReading(std::vector<StreamValue> values) {
        return StateStream(false, std::move(values));
    }

    bool IsWriting() const { return writing_; }
    bool IsReading() const { return !writing_; }

    void SendNext(bool value) { values_.emplace_back(value); }
    void SendNext(std::int32_t value) { values_.emplace_back(value); }
    void SendNext(std::string value) { values_.emplace_back(std::move(value)); }
    void SendNext(const char* value) { values_.emplace_back(std::string(value)); }

    [[nodiscard]] bool ReceiveNext(bool& value) { return Receive(value, "bool"); }
    [[nodiscard]] bool ReceiveNext(std::int32_t& value) { return Receive(value, "int32"); }
    [[nodiscard]] bool ReceiveNext(std::string& value) { return Receive(value, "string"); }

    bool HasTypeError() const { return !typeError_.empty(); }
    const std::string& TypeError() const { return typeError_; }

    // The values written so far, for the ObjectState of this tick.
    const std::vector<StreamValue>& Values() const { return values_; }
    std::vector<StreamValue> TakeValues() { return std::move(values_); }

private:
    StateStream(bool writing, std::vector<StreamValue> values)
        : writing_(writing), values_(std::move(values)) {}

    template <class T>
    bool Receive(T& value, const char* expected);

    bool writing_;
    std::vector<StreamValue> values_;
    std::size_t next_ = 0;
    std::string typeError_;
};

}  // namespace salvo::net
