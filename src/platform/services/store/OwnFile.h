// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace salvo::store {

// Files are opened without following a link someone may have planted in their place. A
// browser's file system, the page's own storage, has no links and refuses the flag.
#ifdef __EMSCRIPTEN__
inline constexpr int kNoFollow = 0;
#else
inline constexpr int kNoFollow = O_NOFOLLOW;
#endif

// Closes on every path out, so no early return leaks the descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int Get() const { return fd_; }
    [[nodiscard]] bool Close();

private:
    int fd_;
};

// Writes all of `text`, resuming after interruptions.
[[nodiscard]] bool WriteAll(int fd, std::string_view text);
// "<what>: <the text of errno>".
[[nodiscard]] std::string SystemError(std::string_view what);

struct OwnFileText {
    enum class Outcome { Loaded, Missing, Failed };
    Outcome outcome = Outcome::Failed;
    std::string text;
    // "<where>: ..." for Failed.
    std::string error;
};

// Reads a file the program keeps for its user, opened without following a link or blocking on
// a FIFO. Refused: anything but a regular file, a file of another user, one with any of the
// `forbiddenMode` bits (the error then ends with `modeAdvice`), and one over `maxBytes`.
[[nodiscard]] OwnFileText ReadOwnFile(const std::filesystem::path& file, std::size_t maxBytes,
                                      mode_t forbiddenMode, std::string_view where,
                                      std::string_view modeAdvice);

}  // namespace salvo::store
