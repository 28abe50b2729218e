/*
 * Turns a block of RGB bytes into a PNG file through stb_image_write, whose functions are compiled
 * into this source file as static ones.
 */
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
    // The cast makes the product a std::size_t, so a large picture cannot overflow int here; 1280
    // x 720 needs 2764800 bytes.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) {
        Log("WritePng: no picture to write to " + path);
        return false;
    }
    if (stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) == 0) {
        Log("WritePng: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace salvo
