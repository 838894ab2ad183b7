#pragma once

#include <array>
#include <cstdint>

namespace physics {

inline constexpr int kLayerCount = 32;

// One bit per layer; bit n set means layer n is included.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = ~LayerMask{0};

[[nodiscard]] constexpr bool isValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

// The bit of one layer; 0 for a layer out of range, so a bad layer selects nothing.
[[nodiscard]] constexpr LayerMask layerBit(int layer) {
    return isValidLayer(layer) ? LayerMask{1} << layer : 0;
}

// Which layers collide with which: a symmetric 32 x 32 switch, every pair on at first,
// a layer's pairing with itself included.
class LayerMatrix {
  public:
    LayerMatrix();

    // Switches the pair (a, b), and with it (b, a). Returns false, changing nothing, when either
    // layer is out of range.
    bool setCollides(int a, int b, bool collides);
    // False for any layer out of range.
    [[nodiscard]] bool collides(int a, int b) const;
    // The layers that collide with `layer`; empty for a layer out of range.
    [[nodiscard]] LayerMask collisionMask(int layer) const;

    friend bool operator==(const LayerMatrix&, const LayerMatrix&) = default;

  private:
    std::array<LayerMask, kLayerCount> rows_;
};

}  // namespace physics
