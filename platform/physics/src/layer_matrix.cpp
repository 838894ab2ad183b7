/*
 * A symmetric table of which layers collide, one bit mask per layer; it starts with the full mask
 * in each row, and the mask of an invalid layer is 0.
 */
#include "physics/layer_matrix.hpp"

namespace physics {

LayerMatrix::LayerMatrix() {
    rows_.fill(kAllLayers);
}

bool LayerMatrix::setCollides(int a, int b, bool collides) {
    if (!isValidLayer(a) || !isValidLayer(b)) return false;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    // Both rows change together: for layers 2 and 5, bit 5 of row 2 and bit 2 of row 5.
    if (collides) {
        rows_[ua] |= layerBit(b);
        rows_[ub] |= layerBit(a);
    } else {
        rows_[ua] &= ~layerBit(b);
        rows_[ub] &= ~layerBit(a);
    }
    return true;
}

bool LayerMatrix::collides(int a, int b) const {
    return (collisionMask(a) & layerBit(b)) != 0;
}

LayerMask LayerMatrix::collisionMask(int layer) const {
    return isValidLayer(layer) ? rows_[static_cast<std::size_t>(layer)] : 0;
}

}  // namespace physics
