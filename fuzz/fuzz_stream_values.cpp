// The values of one state tick, decoded and then read the way a network cube reads its seven
// values: a type error must stop the reading and never touch the fields after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/StateStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace salvo::net;
    auto decoded = DecodeStreamValues({data, size});
    if (!decoded) {
        if (decoded.Error().empty()) std::abort();
        return 0;
    }
    auto again = DecodeStreamValues(EncodeStreamValues(decoded.Value()));
    if (!again || !(again.Value() == decoded.Value())) std::abort();

    StateStream stream = StateStream::ForReading(decoded.Value());
    bool placedShips = false, wantsRematch = false, hasSurrendered = false;
    std::string shipPositions;
    std::int32_t targetCol = -1, targetRow = -1, randomNumber = -1;
    int read = 0;
    read += stream.ReceiveNext(placedShips);
    read += stream.ReceiveNext(shipPositions);
    read += stream.ReceiveNext(targetCol);
    read += stream.ReceiveNext(targetRow);
    read += stream.ReceiveNext(randomNumber);
    read += stream.ReceiveNext(wantsRematch);
    read += stream.ReceiveNext(hasSurrendered);
    if (stream.HasTypeError() == (read == 7)) std::abort();
    if (read < 5 && randomNumber != -1) std::abort();
    return 0;
}
