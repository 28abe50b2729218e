// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/store/Replay.h"

namespace salvo::store {

// A folder of replay files, newest last by name, kept within a count and a size: the oldest go
// first. The game keeps its last hundred games; the server keeps matches within megabytes.
class ReplayShelf {
public:
    struct Limits {
        std::size_t mostFiles = 100;
        // 0: no bound on the bytes.
        uint64_t mostBytes = 0;
    };
    struct Entry {
        std::filesystem::path file;
        std::optional<Replay> replay;
        // Why the file is not a replay this game can play.
        std::string error;
    };

    static constexpr const char* kExtension = ".replay";
    // Larger files are not read: the longest game is a few kilobytes.
    static constexpr std::size_t kLargestFile = 64 * 1024;

    ReplayShelf(std::filesystem::path folder, Limits limits);

    // Runs after each file written: a browser's storage is saved from memory then.
    std::function<void()> afterWrite;

    // Writes the replay whole (a file appears complete or not at all), then removes the oldest
    // past the limits. Returns the file written, or the error.
    struct Kept {
        std::filesystem::path file;
        std::string error;
    };
    Kept Keep(const Replay& replay);

    // Newest first, each read and checked; `gameVersion` as for DecodeReplay.
    [[nodiscard]] std::vector<Entry> List(const std::string& gameVersion) const;
    [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }

    // One file, from the shelf or anywhere the player names.
    [[nodiscard]] static ReplayRead Load(const std::filesystem::path& file,
                                         const std::string& gameVersion);

private:
    struct Shelved {
        std::string name;
        uint64_t bytes = 0;
    };
    void Scan();
    void Prune();

    std::filesystem::path folder_;
    Limits limits_;
    mutable std::mutex mutex_;
    bool scanned_ = false;
    // Sorted by name, which is by time: the oldest first.
    std::vector<Shelved> shelved_;
    uint64_t bytes_ = 0;
    unsigned sequence_ = 0;
};

}  // namespace salvo::store
