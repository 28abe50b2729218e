// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// A key file's text is outside input (a user may edit or damage it): it either holds a seed of
// 64 lower-case hex digits, the same from the file as from the text, or is refused; the loader
// never follows what it holds anywhere else.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/identity/Crypto.h"
#include "platform/services/store/SecretFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace salvo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = store::SecretFile::Parse(text);
    if (parsed && !identity::FromHex(*parsed, identity::kSeedBytes)) std::abort();

    static const auto file =
        std::filesystem::temp_directory_path() / ("salvo-fuzz-key-" + std::to_string(::getpid()));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ::chmod(file.c_str(), 0600);
    const auto loaded = store::SecretFile::LoadExisting(file);
    std::filesystem::remove(file);
    // The file holds at most a line's worth: longer texts are refused whatever they hold.
    const bool fits = size <= 256;
    if (loaded.IsValid() != (parsed.has_value() && fits)) std::abort();
    if (!loaded.IsValid() &&
        (loaded.Error().empty() || loaded.Error().find('\n') != std::string::npos))
        std::abort();
    if (loaded.IsValid() && (loaded.Value() != *parsed || loaded.SigningKey() == nullptr)) {
        std::abort();
    }
    return 0;
}
