#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace nav::detail {

// 64-bit FNV-1a: a checksum against damaged files and a key for cached meshes, not a defence
// against anyone crafting collisions.
class ContentHash {
  public:
    void addBytes(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) {
            value_ ^= byte;
            value_ *= kPrime;
        }
    }
    template <class T>
    void addValue(const T& value) {
        static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>);
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        addBytes(bytes);
    }
    std::uint64_t value() const { return value_; }

  private:
    static constexpr std::uint64_t kOffset = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t value_ = kOffset;
};

}  // namespace nav::detail
