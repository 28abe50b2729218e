/*
 * Keeps a random secret as hex text in a file private to its owner. LoadOrCreate first tries to
 * read and check the file; only when it is missing does it make one, by way of a temporary file
 * and a hard link. If another process wins that race, the file is read once more. Every other
 * failure ends as an error text in the returned object, and an existing file is never changed.
 */
#include "platform/services/store/UserSecret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/services/store/SecureRandom.h"

namespace salvo::store {

namespace {

constexpr std::size_t kSecretBytes = 32;
// Two hex digits for each byte, so 64 characters.
constexpr std::size_t kSecretLength = 2 * kSecretBytes;
// Enough for the secret and a line end; more means the file is something else.
constexpr std::size_t kMaxFileBytes = 256;

// High half of the byte first: 0xa7 becomes "a7". Lower case matters, since IsSecretText refuses
// upper-case digits.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xf]);
    }
    return text;
}

bool IsSecretText(const std::string& text) {
    if (text.size() != kSecretLength) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Reads errno, so it must run before another system call can change it.
std::string SystemError(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Closes on every path out, so no early return leaks the descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int Get() const { return fd_; }
    // Gives up the descriptor before closing it, so the destructor does not close the same number
    // again. The result is passed on because a write error may only show up at close.
    [[nodiscard]] bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // A write may take only part of the text; the next round goes on after the part already
        // written. A result of zero counts as failure, so the loop cannot spin without progress.
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Load's Missing sets no error, so a successful Create leaves the object valid. Exists sets none
// either, which lets the second Load decide the outcome alone.
UserSecret UserSecret::LoadOrCreate(const std::filesystem::path& file) {
    UserSecret secret;
    if (secret.Load(file) == LoadOutcome::Missing && secret.Create(file) == LoadOutcome::Exists) {
        // Another process created the file between our look and our link: use its secret.
        (void)secret.Load(file);
    }
    return secret;
}

UserSecret::LoadOutcome UserSecret::Load(const std::filesystem::path& file) {
    const std::string where = "UserSecret::Load: " + file.string();
    // A FIFO in the file's place would block the open; the checks below then refuse it.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Only an absent file leads to Create. A symbolic link in its place fails the open under
        // O_NOFOLLOW and is reported as an error.
        if (errno == ENOENT) return LoadOutcome::Missing;
        error_ = SystemError(where);
        return LoadOutcome::Failed;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the checks and the read below concern the same
    // file even if the name is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0) {
        error_ = SystemError(where);
        return LoadOutcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error_ = where + " is not a regular file";
        return LoadOutcome::Failed;
    }
    if (info.st_uid != ::geteuid()) {
        error_ = where + " belongs to another user";
        return LoadOutcome::Failed;
    }
    // Refused rather than quietly fixed: whoever could read it may already hold the secret.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        // A file with mode 0644 has group and other bits 044, so it is refused and the text shows
        // "0644".
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        error_ = where + " is open to group or others (mode " + mode +
                 "); delete it to get a new secret, or make it private with chmod 600";
        return LoadOutcome::Failed;
    }
    // One byte above the limit, so reading stops at 257 bytes however long the file is; such a
    // text then fails the length check unless line ends make up the excess.
    std::array<char, kMaxFileBytes + 1> buffer{};
    std::size_t size = 0;
    for (;;) {
        const auto n = ::read(fd.Get(), buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = SystemError(where);
            return LoadOutcome::Failed;
        }
        // Zero means end of file; a full buffer also ends the loop, as a further read would have
        // no room.
        if (n == 0 || (size += static_cast<std::size_t>(n)) == buffer.size()) break;
    }
    std::string text(buffer.data(), size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!IsSecretText(text)) {
        error_ = where + " does not hold a valid secret; delete it to get a new one";
        return LoadOutcome::Failed;
    }
    value_ = std::move(text);
    return LoadOutcome::Loaded;
}

UserSecret::LoadOutcome UserSecret::Create(const std::filesystem::path& file) {
    const std::string where = "UserSecret::Create: " + file.string();
    std::error_code folderError;
    // A bare file name has no parent and needs no folder. Folders that already exist are no error.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), folderError);
    if (folderError) {
        error_ = where + ": cannot create folder: " + folderError.message();
        return LoadOutcome::Failed;
    }
    std::array<std::uint8_t, kSecretBytes> bytes{};
    // Eight random bytes give 16 hex digits for the temporary name, so processes creating at the
    // same time don't meet on one name.
    std::array<std::uint8_t, 8> tag{};
    if (auto reason = SecureRandom::Fill(bytes); !reason.empty()) {
        error_ = where + ": " + reason;
        return LoadOutcome::Failed;
    }
    if (auto reason = SecureRandom::Fill(tag); !reason.empty()) {
        error_ = where + ": " + reason;
        return LoadOutcome::Failed;
    }
    const std::string secret = Hex(bytes.data(), bytes.size());
    // Written in full under a private name first, then linked into place, which fails if the
    // file exists: a crash never leaves a half-written secret, and a racing process never
    // overwrites one.
    auto temporary = file;
    temporary += ".new-" + Hex(tag.data(), tag.size());
    // O_EXCL refuses a name already taken instead of writing into that file.
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        error_ = SystemError(where);
        return LoadOutcome::Failed;
    }
    // The umask may have taken bits away; the file must be exactly 0600.
    const bool written = ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), secret + "\n") &&
                         ::fsync(fd.Get()) == 0;
    // Closed before the link, so a failure here still keeps the file from appearing under its
    // final name.
    const bool closed = fd.Close();
    if (!written || !closed) {
        error_ = SystemError(where);
        ::unlink(temporary.c_str());
        return LoadOutcome::Failed;
    }
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    // Saved because the unlink below may overwrite errno. That unlink runs whether or not the link
    // worked: after a success the data stays reachable under its final name.
    const int linkErrno = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        if (linkErrno == EEXIST) return LoadOutcome::Exists;
        errno = linkErrno;
        error_ = SystemError(where);
        return LoadOutcome::Failed;
    }
    // Set only once the file is in place, so a caller never holds a secret that was not stored.
    value_ = secret;
    created_ = true;
    return LoadOutcome::Loaded;
}

}  // namespace salvo::store
