/*
 * Generates random numbers with xoshiro256**, its four state words filled by SplitMix64, so one
 * seed always replays one sequence. Every draw goes through next, so each call to unit, value or a
 * non-empty range moves the state on by one step.
 */
#include "engine/random.hpp"

namespace engine {
namespace {
// Advances x in place, which is how the four calls in reseed get different words and never an
// all-zero state, from which next would return only zeros.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
    for (auto& s : s_) s = splitMix(seed);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Random::unit() {
    // The top 53 bits over 2^53: a double holds each quotient exactly, and 1.0 is never reached.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, because the span of two ints can exceed an int.
    const auto span =
        static_cast<std::uint64_t>(static_cast<long long>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<long long>(next() % span));
}

float Random::value() {
    // 24 bits over 2^24 - 1, so both 0 and 1 can come up.
    return static_cast<float>(static_cast<double>(next() >> 40) /
                              static_cast<double>((1ULL << 24) - 1));
}

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
