// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/OwnFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace salvo::store {

// Wraps POSIX descriptors for the store's files: owning one, writing a whole text to it, and
// reading a file back under checks of type, owner, mode and size. ReadOwnFile holds its descriptor
// in a FileDescriptor, so its many early returns still close it. System failures are worded from
// errno, which must be read before another call changes it.
FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

// Gives the descriptor up before closing, so the destructor does not close the same number again,
// even when this close fails. Writers need the result, since some write errors only show at close.
bool FileDescriptor::Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

// A write may take only part of the text: if 4 of 10 bytes go out, the next call starts at byte 4
// and asks for 6.
bool WriteAll(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string SystemError(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

OwnFileText ReadOwnFile(const std::filesystem::path& file, std::size_t maxBytes,
                        mode_t forbiddenMode, std::string_view whereText,
                        std::string_view modeAdvice) {
    const std::string where(whereText);
    OwnFileText result;
    auto fail = [&](std::string error) {
        result.outcome = OwnFileText::Outcome::Failed;
        result.error = std::move(error);
        return result;
    };
    // A FIFO in the file's place would block the open; the checks below then refuse it.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | kNoFollow | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // A missing file is its own outcome, without error text, so callers can tell it from a
        // failure.
        if (errno == ENOENT) {
            result.outcome = OwnFileText::Outcome::Missing;
            return result;
        }
        return fail(SystemError(where));
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd.Get(), &info) != 0) return fail(SystemError(where));
    if (!S_ISREG(info.st_mode)) return fail(where + " is not a regular file");
    if (info.st_uid != ::geteuid()) return fail(where + " belongs to another user");
    // With forbidden bits 077, mode 0640 leaves 040 and is refused, shown as "0640"; 0600 passes.
    if ((info.st_mode & forbiddenMode) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return fail(where + " is open to group or others (mode " + mode + "); " +
                    std::string(modeAdvice));
    }
    // One byte over the bound tells an oversize file from one of exactly the bound.
    std::vector<char> buffer(maxBytes + 1);
    std::size_t size = 0;
    for (;;) {
        const auto n = ::read(fd.Get(), buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(SystemError(where));
        // Stops at end of file or when the buffer is full. With a bound of 4 the buffer holds 5: a
        // 4-byte file ends at size 4 and loads, a 9-byte one stops at 5 and is refused below.
        if (n == 0 || (size += static_cast<std::size_t>(n)) == buffer.size()) break;
    }
    if (size > maxBytes) {
        return fail(where + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
    result.outcome = OwnFileText::Outcome::Loaded;
    result.text.assign(buffer.data(), size);
    return result;
}

}  // namespace salvo::store
