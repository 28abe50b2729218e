#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/services/store/Database.h"
#include "platform/services/store/Statement.h"

namespace salvo::store {

enum class IdentityCheck {
    Bound,     // first sight of the name: it now belongs to this secret
    Accepted,  // the name's own secret
    Refused,   // the name belongs to another secret
    Error,     // nothing could be decided; treat as refused
};

struct IdentityResult {
    IdentityCheck outcome = IdentityCheck::Error;
    // Set for Refused and Error; never contains the secret.
    std::string errorMessage;

    [[nodiscard]] bool IsAllowed() const {
        return outcome == IdentityCheck::Bound || outcome == IdentityCheck::Accepted;
    }
};

// The server's record of which secret owns which user name. Keeps only a salted SHA-256 of
// each secret. Synchronous; use it from one thread at a time.
class IdentityStore {
public:
    static constexpr std::string_view kFileName = "identities.sqlite";

    // Opens or creates <dataDir>/identities.sqlite; a failure is kept in OpenError() and every
    // check then returns an Error result.
    explicit IdentityStore(const std::filesystem::path& dataDir);

    [[nodiscard]] bool IsOpen() const { return database_.IsOpen(); }
    [[nodiscard]] const std::string& OpenError() const { return openError_; }

    // Binds the name to the secret on first sight; afterwards accepts only that secret.
    [[nodiscard]] IdentityResult Check(std::string_view name, std::string_view secret);

private:
    [[nodiscard]] IdentityResult CheckInTransaction(std::string_view name, std::string_view secret);

    std::filesystem::path file_;
    std::string openError_;
    // Declared first so that it is closed after the statements below are finalised.
    Database database_;
    Statement find_;
    Statement insert_;
};

}  // namespace salvo::store
