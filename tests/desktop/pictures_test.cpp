/*
 * Covers the pictures the desktop renderer makes and saves: textures generated from a name, the
 * mapping of sprite names onto those textures, and PNG screenshots. The texture tests inspect the
 * generated RGBA bytes directly. The screenshot test writes a tiny image and reads it back with
 * stb_image to check row order and alpha.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include <stb_image.h>

#include "screenshot.hpp"
#include "texture_pixels.hpp"
#include "ui_renderer.hpp"

namespace desktop {
namespace {

TEST(TexturePixels, EveryKnownNameMakesAFullImage) {
    for (const char* name :
         {"White", "Soft", "BlobShadow", "Stripes", "Checker", "Dots", "Noise", "Waves", "Gradient",
          "Circle", "Ring", "RoundedRect", "Checkmark", "Arrow"}) {
        TexturePixels pixels;
        ASSERT_TRUE(makeTexturePixels(name, pixels)) << name;
        EXPECT_GT(pixels.width, 0);
        // Four bytes per pixel with no padding between rows.
        EXPECT_EQ(pixels.rgba.size(), static_cast<std::size_t>(pixels.width * pixels.height * 4))
            << name;
    }
    TexturePixels pixels;
    EXPECT_FALSE(makeTexturePixels("NoSuchTexture", pixels));
    EXPECT_FALSE(makeTexturePixels("", pixels));
}

TEST(TexturePixels, RoundShapesAreSolidInsideAndClearInTheCorners) {
    for (const char* name : {"Circle", "BlobShadow", "Soft"}) {
        TexturePixels p;
        ASSERT_TRUE(makeTexturePixels(name, p));
        // Rows are stored one after another, and alpha is the fourth byte of a pixel.
        const auto alpha = [&](int x, int y) {
            return p.rgba[static_cast<std::size_t>((y * p.width + x) * 4 + 3)];
        };
        EXPECT_GT(alpha(p.width / 2, p.height / 2), 200) << name;
        EXPECT_EQ(alpha(0, 0), 0) << name;
        EXPECT_FALSE(p.repeat) << name;
    }
}

TEST(TexturePixels, ClothPaintsAPatternBetweenItsTwoColoursAndRefusesBadNames) {
    TexturePixels p;
    ASSERT_TRUE(makeTexturePixels("Stripes:102030:f0e0d0", p));
    // Both start at the opposite extreme so that real pixels replace them. Pixels are ranked by
    // red alone, which is enough because the two colours differ there (0x10 and 0xf0); the whole
    // triple is kept so that green and blue are checked too.
    std::array<std::uint8_t, 3> darkest{255, 255, 255}, lightest{0, 0, 0};
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        if (p.rgba[i] < darkest[0])
            darkest = {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
        else if (p.rgba[i] > lightest[0])
            lightest = {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
    EXPECT_EQ(darkest, (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(lightest, (std::array<std::uint8_t, 3>{0xf0, 0xe0, 0xd0}));
    // Among these are a missing second colour, a digit that is not hexadecimal, a colour of eight
    // digits and an unknown pattern name.
    for (const char* bad : {"Stripes:102030", "Stripes:1020zz:ffffff", "Stripes:102030:ffffffff",
                            "Nope:102030:ffffff", "Stripes::", ":102030:ffffff"})
        EXPECT_FALSE(makeTexturePixels(bad, p)) << bad;
}

TEST(SpriteNames, UsualEngineNamesMapOntoTheBuiltInShapes) {
    EXPECT_EQ(spriteTexture(""), "White");
    EXPECT_EQ(spriteTexture("UISprite"), "RoundedRect");
    EXPECT_EQ(spriteTexture("Knob"), "Circle");
    EXPECT_EQ(spriteTexture("Ring"), "Ring");
    EXPECT_TRUE(isSlicedSprite("RoundedRect"));
    EXPECT_FALSE(isSlicedSprite("Circle"));
}

TEST(Screenshot, WritesTheTopRowFirstAndOpaque) {
    // Two rows as GL reads them: bottom red, top blue (half transparent).
    const std::vector<std::uint8_t> pixels{255, 0, 0,   255, 255, 0, 0,   255,
                                           0,   0, 255, 128, 0,   0, 255, 128};
    const auto path = std::filesystem::temp_directory_path() / "desktop_screenshot_test.png";
    std::string error;
    ASSERT_TRUE(writePng(path, 2, 2, pixels, error)) << error;
    int w = 0, h = 0, channels = 0;
    // Asking for four channels fixes the layout at 4 bytes per pixel, whatever the file stores.
    unsigned char* read = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(read[2], 255) << "the first row is the top one: blue";
    EXPECT_EQ(read[3], 255) << "written opaque";
    // Byte 8 is where the second row starts: 2 pixels of 4 bytes each come before it.
    EXPECT_EQ(read[8], 255) << "the last row is red";
    stbi_image_free(read);
    std::filesystem::remove(path);
}

TEST(Screenshot, RefusesMismatchedSizesAndUnwritablePaths) {
    std::string error;
    // A 2 x 2 image needs 16 bytes, not 3.
    EXPECT_FALSE(writePng("x.png", 2, 2, std::vector<std::uint8_t>(3), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writePng("x.png", 0, 0, {}, error));
    // Here the 4 bytes do match 1 x 1, so only the missing folder can make the write fail.
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", 1, 1, std::vector<std::uint8_t>(4), error));
}

}  // namespace
}  // namespace desktop
