#pragma once

#include <cstdint>

namespace engine {

// Small, fast generator (xoshiro256**). One is shared per device and seeded from the command
// line or the clock; fresh() hands out an independent generator drawn from this one, so a
// seeded device stays reproducible.
class Random {
  public:
    explicit Random(std::uint64_t seed = 0x9e3779b97f4a7c15ULL) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t next();

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    float value();
    // Uniform double in [0, 1).
    double unit();
    Random fresh() { return Random(next()); }

  private:
    std::uint64_t s_[4]{};
};

}  // namespace engine
