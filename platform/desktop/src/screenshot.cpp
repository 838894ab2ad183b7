/*
 * Writes a picture read back from OpenGL to a PNG file, flipping its rows and making it opaque in
 * a copy, so the caller's pixels stay unchanged.
 */
#include "screenshot.hpp"

#include <cstring>

#include <stb_image_write.h>

namespace desktop {

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgbaBottomUp, std::string& error) {
    // The row copies below rely on this exact size: 2 x 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgbaBottomUp.size() !=
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> topDown(rgbaBottomUp.size());
    for (int y = 0; y < height; ++y) {
        // With a height of 3, output row 0 takes source row 2 and row 2 takes row 0.
        const auto source = static_cast<std::size_t>(height - 1 - y) * rowBytes;
        std::memcpy(&topDown[static_cast<std::size_t>(y) * rowBytes], &rgbaBottomUp[source],
                    rowBytes);
    }
    // Alpha is every fourth byte, starting at index 3.
    for (std::size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
    if (!stbi_write_png(path.string().c_str(), width, height, 4, topDown.data(),
                        static_cast<int>(rowBytes))) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace desktop
