// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/ReplayShelf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <utility>

#include "platform/services/store/OwnFile.h"

namespace salvo::store {
namespace {

// Keeps finished games as replay files in one folder and drops the oldest when there are too many
// or they take too much room. File names begin with the start time in UTC, 0 giving
// "19700101-000000", so sorting by name sorts by age. Keep reads the folder once into `shelved_`,
// then updates that list and `bytes_` as it writes and prunes, under `mutex_`. List and Load look
// at the folder and files themselves, not at that list.
std::string TimeName(int64_t startedAt) {
    const std::time_t at = static_cast<std::time_t>(startedAt);
    std::tm utc{};
    gmtime_r(&at, &utc);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &utc);
    return name;
}

// Names with a leading dot are passed over, as are the ".part" files Keep writes, whose extension
// differs.
bool IsReplayName(const std::filesystem::path& file) {
    return file.extension() == ReplayShelf::kExtension && file.filename().string()[0] != '.';
}

}  // namespace

ReplayShelf::ReplayShelf(std::filesystem::path folder, Limits limits)
    : folder_(std::move(folder)), limits_(limits) {}

// Reads the folder only on the first call, under the lock Keep holds. If it cannot be read, the
// list starts empty.
void ReplayShelf::Scan() {
    if (scanned_) return;
    scanned_ = true;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
        if (!item.is_regular_file(error) || !IsReplayName(item.path())) continue;
        shelved_.push_back({item.path().filename().string(), item.file_size(error)});
        bytes_ += shelved_.back().bytes;
    }
    // Oldest first, the order Prune depends on.
    std::sort(shelved_.begin(), shelved_.end(),
              [](const Shelved& a, const Shelved& b) { return a.name < b.name; });
}

// Drops from the front until both bounds hold; `mostBytes` of 0 sets no byte bound. With five
// files and room for three, `drop` stops at 2. It needs `shelved_` sorted and `bytes_` equal to
// the sum of its sizes.
void ReplayShelf::Prune() {
    std::size_t drop = 0;
    uint64_t bytes = bytes_;
    while (drop < shelved_.size() && (shelved_.size() - drop > limits_.mostFiles ||
                                      (limits_.mostBytes != 0 && bytes > limits_.mostBytes))) {
        std::error_code ignored;
        std::filesystem::remove(folder_ / shelved_[drop].name, ignored);
        bytes -= shelved_[drop].bytes;
        ++drop;
    }
    shelved_.erase(shelved_.begin(), shelved_.begin() + static_cast<std::ptrdiff_t>(drop));
    bytes_ = bytes;
}

// On failure `error` says why and `file` stays empty. The list changes only after the rename has
// succeeded.
ReplayShelf::Kept ReplayShelf::Keep(const Replay& replay) {
    const std::lock_guard lock(mutex_);
    Kept kept;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        kept.error = folder_.string() + ": " + error.message();
        return kept;
    }
    Scan();
    const std::string text = EncodeReplay(replay);
    // Named by time, then a number that makes two games of one second two files.
    std::string name;
    // Tries numbers until a name is free both on disk and in the list, as in
    // "19700101-000000-000007". The remainder keeps the number at six digits, so names of one
    // second still sort evenly.
    do {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%06u", sequence_++ % 1000000);
        name = TimeName(replay.startedAt) + suffix + kExtension;
    } while (std::filesystem::exists(folder_ / name, error) ||
             std::any_of(shelved_.begin(), shelved_.end(),
                         [&name](const Shelved& s) { return s.name == name; }));
    // Written beside its final place, so the rename stays in one file system and a half-written
    // replay does not appear under a replay's name.
    const std::filesystem::path part = folder_ / ("." + name + ".part");
    {
        FileDescriptor fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kNoFollow | O_CLOEXEC,
                                 S_IRUSR | S_IWUSR));
        // Close is part of the test because a write error may only show there. The error text is
        // made before the remove, which could change errno.
        if (fd.Get() < 0 || !WriteAll(fd.Get(), text) || !fd.Close()) {
            kept.error = SystemError(part.string());
            std::filesystem::remove(part, error);
            return kept;
        }
    }
    std::filesystem::rename(part, folder_ / name, error);
    if (error) {
        kept.error = (folder_ / name).string() + ": " + error.message();
        std::filesystem::remove(part, error);
        return kept;
    }
    shelved_.push_back({name, text.size()});
    bytes_ += text.size();
    // A replay that began earlier than others on the shelf belongs before them, not at the end.
    std::sort(shelved_.begin(), shelved_.end(),
              [](const Shelved& a, const Shelved& b) { return a.name < b.name; });
    Prune();
    // Runs with `mutex_` still held, after the new file is in place and old ones are pruned.
    if (afterWrite) afterWrite();
    kept.file = folder_ / name;
    return kept;
}

// Newest first. A file that does not load is still listed, with its error in place of a replay.
std::vector<ReplayShelf::Entry> ReplayShelf::List(const std::string& gameVersion) const {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder_, error))
        if (item.is_regular_file(error) && IsReplayName(item.path())) files.push_back(item.path());
    std::sort(files.begin(), files.end(), std::greater<>());
    std::vector<Entry> entries;
    for (const std::filesystem::path& file : files) {
        ReplayRead read = Load(file, gameVersion);
        entries.push_back({file, std::move(read.replay), std::move(read.error)});
    }
    return entries;
}

ReplayRead ReplayShelf::Load(const std::filesystem::path& file, const std::string& gameVersion) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {std::nullopt,
                std::filesystem::exists(file, error) ? "not a regular file" : "no such file"};
    std::ifstream in(file, std::ios::binary);
    // One byte over the bound, so a file of exactly `kLargestFile` bytes passes and a longer one
    // is noticed without reading it all.
    std::string text(kLargestFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the fail and end flags, which is normal here; only the
    // bad flag means a read error. The count read then gives the true length.
    if (in.bad()) return {std::nullopt, "cannot be read"};
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestFile)
        return {std::nullopt, "larger than " + std::to_string(kLargestFile) + " bytes"};
    return DecodeReplay(text, gameVersion);
}

}  // namespace salvo::store
