// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopScreenshot.h"

#include "platform/engine/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace salvo {

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgb) {
    // The cast makes the product a size_t, so large pictures do not overflow int. A 1280 by 720
    // picture needs 2,764,800 bytes; a longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) {
        LogNotice("WritePng: no picture to write to " + path);
        return false;
    }
    // The last argument is the row stride in bytes: rows follow each other without padding.
    if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        LogNotice("WritePng: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace salvo
