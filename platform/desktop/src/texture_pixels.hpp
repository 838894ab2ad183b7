#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace desktop {

// An RGBA8 image, rows bottom to top (as OpenGL reads them).
struct TexturePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool repeat = true;  // tiles across a surface (else clamped at the edges)
};

// Textures are made, not loaded: the game ships no image files. Known names: "White", "Soft"
// (a soft round dot, for particles), "BlobShadow", "Stripes", "Checker", "Dots", "Noise",
// "Waves", "Gradient" (light patterns to tint), and the UI shapes "Circle", "Ring",
// "RoundedRect", "Checkmark"; and "PATTERN:rrggbb:rrggbb", a light pattern painted in two
// colours (its darkest texels in the first, its lightest in the second), as cloth is. False
// for any other name.
bool makeTexturePixels(std::string_view name, TexturePixels& out);

}  // namespace desktop
