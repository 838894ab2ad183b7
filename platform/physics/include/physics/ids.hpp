#pragma once

#include <cstdint>
#include <functional>

namespace physics {

// A handle to an object owned by a World: a slot index plus the generation of the object that
// held the slot when the handle was made. A handle outlives its object safely: once the object is
// removed, the world reports the handle as gone instead of handing out its slot's next occupant.
// Generation 0 never names a live object, so a default-constructed handle is null.
template <class Tag>
struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool isNull() const { return generation == 0; }
    // One number per handle, for ordering and hashing.
    [[nodiscard]] constexpr std::uint64_t key() const {
        return (std::uint64_t{index} << 32) | generation;
    }
    friend constexpr bool operator==(Id, Id) = default;
    friend constexpr bool operator<(Id a, Id b) { return a.key() < b.key(); }
};

struct BodyTag;
struct ColliderTag;
struct JointTag;

using BodyId = Id<BodyTag>;
using ColliderId = Id<ColliderTag>;
using JointId = Id<JointTag>;

}  // namespace physics

template <class Tag>
struct std::hash<physics::Id<Tag>> {
    std::size_t operator()(physics::Id<Tag> id) const noexcept {
        return std::hash<std::uint64_t>{}(id.key());
    }
};
