/*
 * Reads a tick's values back one by one, each checked against the type the caller expects; the
 * first mismatch or a read past the end stores an error that blocks later reads.
 */
#include "platform/net/protocol/StateStream.h"

namespace salvo::net {
namespace {

const char* TypeName(const StreamValue& value) {
    switch (value.index()) {
        case 0:
            return "bool";
        case 1:
            return "int32";
        default:
            return "string";
    }
}

}  // namespace

template <class T>
bool StateStream::Receive(T& value, const char* expected) {
    // Reading from a writing stream fails without recording a type error.
    if (writing_ || HasTypeError()) return false;
    const std::string position = "value " + std::to_string(next_ + 1);
    if (next_ >= values_.size()) {
        typeError_ = position + ": expected " + expected + ", the stream has ended";
        return false;
    }
    const T* read = std::get_if<T>(&values_[next_]);
    if (read == nullptr) {
        typeError_ = position + ": expected " + expected + ", got " + TypeName(values_[next_]);
        return false;
    }
    // The target and next_ change only here, after both checks have passed.
    value = *read;
    ++next_;
    return true;
}

// The template body is visible only in this source file, so each type the header's ReceiveNext
// passes needs its instantiation here.
template bool StateStream::Receive<bool>(bool&, const char*);
template bool StateStream::Receive<std::int32_t>(std::int32_t&, const char*);
template bool StateStream::Receive<std::string>(std::string&, const char*);

}  // namespace salvo::net
