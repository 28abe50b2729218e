#include "platform/services/store/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace salvo::store {

std::string SecureRandom::Fill(std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::string("getrandom failed: ") + std::strerror(errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace salvo::store
