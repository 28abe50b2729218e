#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace salvo::store {

// The client's half of its online identity: a random secret kept in a file only its owner can
// read. The value is never part of an error text; never log or show it.
class UserSecret {
public:
    static constexpr std::string_view kFileName = "secret";

    // Loads the secret from `file`, or creates it there on first run (mode 0600). A file that
    // group or others may read, or that holds no valid secret, is refused with an error.
    [[nodiscard]] static UserSecret LoadOrCreate(const std::filesystem::path& file);

    [[nodiscard]] bool IsValid() const { return error_.empty() && !value_.empty(); }
    // "UserSecret::Operation: ..." when no secret could be had, else "".
    [[nodiscard]] const std::string& Error() const { return error_; }
    // True when this call made the file.
    [[nodiscard]] bool WasCreated() const { return created_; }
    // The secret itself, for the request that proves the user's name to the server.
    [[nodiscard]] const std::string& Value() const { return value_; }

private:
    enum class LoadOutcome { Loaded, Missing, Exists, Failed };

    [[nodiscard]] LoadOutcome Load(const std::filesystem::path& file);
    [[nodiscard]] LoadOutcome Create(const std::filesystem::path& file);

    std::string value_;
    std::string error_;
    bool created_ = false;
};

}  // namespace salvo::store
