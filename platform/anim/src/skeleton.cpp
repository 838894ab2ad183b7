/*
 * Owns the bone list and asserts that the single root comes first and parents precede children,
 * which lets a pose be computed in one forward pass.
 */
#include "anim/skeleton.hpp"

#include <cassert>

namespace anim {

Skeleton::Skeleton(std::vector<Bone> bones) : bones_(std::move(bones)) {
    for (size_t i = 0; i < bones_.size(); ++i) {
        assert(bones_[i].parent < static_cast<int>(i) && "parents must come before children");
        assert((i == 0) == (bones_[i].parent < 0) && "exactly one root, first");
    }
}

int Skeleton::findBone(std::string_view name) const {
    for (size_t i = 0; i < bones_.size(); ++i) {
        if (bones_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace anim
