/*
 * Computes the built-in textures from formulas instead of image data. makeTexturePixels looks a
 * name up in a fixed table, then calls that entry's pattern once per texel with coordinates from 0
 * to 1 and stores the grey level and alpha as RGBA bytes. Surface patterns vary the grey and stay
 * opaque, while shapes stay white and vary the alpha, so both can be tinted by multiplying with a
 * colour. Patterns marked as repeating must meet themselves at the opposite edge.
 */
#include "texture_pixels.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace desktop {

namespace {

struct Texel {
    float value = 1.0f;  // grey level
    float alpha = 1.0f;
};

using Pattern = std::function<Texel(float u, float v)>;

// Rises from 0 at edge0 to 1 at edge1 with a flat slope at both ends, and is 0.5 halfway. The
// edges must differ, since their difference is the divisor.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

std::uint8_t byte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Hash-based value noise, smooth between lattice points, tiling every `period` cells.
float lattice(int x, int y, int period) {
    // The double remainder also wraps negative coordinates: with a period of 8, x = -1 becomes 7
    // and x = 8 becomes 0. The unsigned products may overflow, which simply wraps.
    auto h = static_cast<std::uint32_t>((x % period + period) % period) * 73856093u ^
             static_cast<std::uint32_t>((y % period + period) % period) * 19349663u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    return static_cast<float>((h ^ (h >> 15)) & 0xffffu) / 65535.0f;
}

// Blends the four lattice values around the point. Easing the fractions with smoothstep keeps cell
// borders from showing as creases, and at the last cell x0 + 1 wraps to column 0, so the noise
// tiles.
float valueNoise(float u, float v, int period) {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = smoothstep(0.0f, 1.0f, x - static_cast<float>(x0));
    const float fy = smoothstep(0.0f, 1.0f, y - static_cast<float>(y0));
    const float top = std::lerp(lattice(x0, y0, period), lattice(x0 + 1, y0, period), fx);
    const float bottom =
        std::lerp(lattice(x0, y0 + 1, period), lattice(x0 + 1, y0 + 1, period), fx);
    return std::lerp(top, bottom, fy);
}

// Distance from the centre, scaled to be 1 at the middle of each side and about 1.41 in the
// corners.
float radius(float u, float v) {
    return std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
}

// Edge softness of the UI shapes, in texture units.
constexpr float kEdge = 1.5f / 128.0f;

Texel roundedRect(float u, float v) {
    constexpr float kCorner = 0.25f;
    // dx and dy measure how far the point lies beyond the inner square from 0.25 to 0.75. Their
    // length minus the corner radius is negative inside the shape and positive outside, so alpha
    // passes 0.5 exactly on the outline.
    const float dx = std::max(std::abs(u - 0.5f) - (0.5f - kCorner), 0.0f);
    const float dy = std::max(std::abs(v - 0.5f) - (0.5f - kCorner), 0.0f);
    const float outside = std::hypot(dx, dy) - kCorner;
    return {1.0f, 1.0f - smoothstep(-kEdge, kEdge, outside)};
}

float segmentDistance(float u, float v, float ax, float ay, float bx, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    // Projects the point onto the segment and clamps to its ends, which gives strokes round caps.
    // The two ends must differ, or the divisor is zero.
    const float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(u - (ax + t * dx), v - (ay + t * dy));
}

// A solid triangle pointing along +u (to the right).
Texel arrowHead(float u, float v) {
    constexpr float kBack = 0.1f;
    constexpr float kTip = 0.9f;
    // Narrows linearly from 0.42 at the back to 0 at the tip; at u = 0.5 it is 0.21.
    const float halfWidth = 0.42f * (kTip - u) / (kTip - kBack);
    const float outside = std::max({kBack - u, u - kTip, std::abs(v - 0.5f) - halfWidth});
    return {1.0f, 1.0f - smoothstep(-kEdge, kEdge, outside)};
}

Texel checkmark(float u, float v) {
    // The smaller distance joins the two strokes into one shape, 0.085 to either side of the line.
    // As v runs upwards, the shared point at v = 0.26 is the low elbow.
    const float d = std::min(segmentDistance(u, v, 0.18f, 0.52f, 0.42f, 0.26f),
                             segmentDistance(u, v, 0.42f, 0.26f, 0.84f, 0.76f));
    return {1.0f, 1.0f - smoothstep(0.085f - kEdge, 0.085f + kEdge, d)};
}

// A badge with twelve soft points, for the pops that shout.
Texel burst(float u, float v) {
    constexpr float kPoints = 12.0f;
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    // The rim swings between 0.68 and 1.0. kPoints must be a whole number, or the outline would
    // jump where atan2 flips from pi to -pi.
    const float reach = 0.84f + 0.16f * std::cos(angle * kPoints);
    return {1.0f, 1.0f - smoothstep(reach - 4 * kEdge, reach, radius(u, v))};
}

// A particle that glows: a bright core inside a wide soft halo.
Texel glow(float u, float v) {
    const float r = radius(u, v);
    const float core = 1.0f - smoothstep(0.15f, 0.5f, r);
    // Texels in the corners have r above 1; without the max, pow would get a negative base and
    // return NaN.
    const float halo = std::pow(std::max(0.0f, 1.0f - r), 1.5f);
    return {1.0f, std::min(1.0f, core + 0.7f * halo)};
}

struct Named {
    std::string_view name;
    int size;
    bool repeat;
    Pattern pattern;
};

const Named* findPattern(std::string_view name) {
    // Built on the first call and kept for the rest of the program, so the returned pointers stay
    // valid.
    static const Named patterns[] = {
        {"White", 1, true, [](float, float) { return Texel{}; }},
        {"Soft", 64, false,
         [](float u, float v) {
             const float r = radius(u, v);
             return Texel{1.0f, std::pow(std::max(0.0f, 1.0f - r), 1.5f)};
         }},
        {"BlobShadow", 64, false,
         [](float u, float v) {
             return Texel{1.0f, 1.0f - smoothstep(0.35f, 1.0f, radius(u, v))};
         }},
        {"Stripes", 64, true,
         [](float, float v) {
             // A whole number of bands (four) makes the top edge continue into the bottom one.
             const float band = 0.5f + 0.5f * std::sin(v * 6.28318f * 4.0f);
             return Texel{0.72f + 0.28f * smoothstep(0.4f, 0.6f, band), 1.0f};
         }},
        {"Checker", 64, true,
         [](float u, float v) {
             // An even number of cells per side keeps the colours alternating across the seam when
             // tiled.
             const bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 != 0;
             return Texel{odd ? 0.78f : 1.0f, 1.0f};
         }},
        {"Dots", 64, true,
         [](float u, float v) {
             const float cu = std::fmod(u * 4.0f, 1.0f) - 0.5f;
             const float cv = std::fmod(v * 4.0f, 1.0f) - 0.5f;
             return Texel{1.0f - 0.3f * (1.0f - smoothstep(0.2f, 0.26f, std::hypot(cu, cv))), 1.0f};
         }},
        {"Noise", 128, true,
         [](float u, float v) {
             // The weights add up to 1, so n stays within 0 to 1 and the grey within 0.82 to 1.
             const float n = 0.65f * valueNoise(u, v, 8) + 0.35f * valueNoise(u, v, 32);
             return Texel{0.82f + 0.18f * n, 1.0f};
         }},
        {"Waves", 128, true,
         [](float u, float v) {
             const float w =
                 std::sin((v + 0.06f * std::sin(u * 6.28318f * 2.0f)) * 6.28318f * 6.0f);
             return Texel{0.8f + 0.2f * smoothstep(0.6f, 1.0f, w), 1.0f};
         }},
        {"Gradient", 64, false,
         [](float, float v) {
             return Texel{0.6f + 0.4f * v, 1.0f};
         }},
        {"Circle", 128, false,
         [](float u, float v) {
             return Texel{1.0f, 1.0f - smoothstep(1.0f - 2 * kEdge, 1.0f, radius(u, v))};
         }},
        {"Ring", 128, false,
         [](float u, float v) {
             const float r = radius(u, v);
             const float outer = 1.0f - smoothstep(1.0f - 2 * kEdge, 1.0f, r);
             const float inner = smoothstep(0.8f - 2 * kEdge, 0.8f, r);
             return Texel{1.0f, outer * inner};
         }},
        {"RoundedRect", 128, false, roundedRect},
        {"Checkmark", 128, false, checkmark},
        {"Arrow", 64, false, arrowHead},
        {"Burst", 128, false, burst},
        {"Glow", 64, false, glow},
    };
    for (const Named& p : patterns)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace

// Leaves `out` untouched when the name is unknown.
bool makeTexturePixels(std::string_view name, TexturePixels& out) {
    const Named* pattern = findPattern(name);
    if (!pattern) return false;
    out.width = out.height = pattern->size;
    out.repeat = pattern->repeat;
    out.rgba.resize(static_cast<std::size_t>(out.width * out.height * 4));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Samples at texel centres: the single texel of a 1x1 image is read at 0.5, and the
            // first of 64 at about 0.008. Row 0 has the smallest v and is the bottom row.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(out.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(out.height);
            const Texel t = pattern->pattern(u, v);
            std::uint8_t* p = &out.rgba[static_cast<std::size_t>((y * out.width + x) * 4)];
            p[0] = p[1] = p[2] = byte(t.value);
            p[3] = byte(t.alpha);
        }
    }
    return true;
}

}  // namespace desktop
