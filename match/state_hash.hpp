#pragma once

#include <cstdint>
#include <string>

#include "engine/device.hpp"

// A digest of what a match is at this moment on one device: every fighter's view id,
// position, health and carry, and the minion registry. Two runs of one seed, mode and build
// agree on it frame by frame; the first second where they differ is where a replay went
// astray. Float values enter by their bits, so the smallest drift shows.
std::uint64_t matchStateHash(engine::Device& device);

// Sixteen lower-case hex digits, as the report writes a hash.
std::string hashText(std::uint64_t hash);
