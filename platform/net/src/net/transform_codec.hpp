#pragma once

#include <cstdint>

#include "net/transform.hpp"
#include "net/wire_reader.hpp"
#include "net/wire_writer.hpp"

namespace net {

// Positions travel as raw floats; rotations as "smallest three": the largest component is
// dropped (its index goes into the two low bits of `flagBits`) and the others are stored as
// 16-bit fractions of 1/sqrt(2), which is within 0.0001 of the original per component.
// The caller writes flagBits into a flags byte before the payload, bits 0-1 free of others.
void writeTransform(WireWriter& out, const Transform& transform, std::uint8_t& flagBits);
bool readTransform(WireReader& in, std::uint8_t flagBits, Transform& out);

}  // namespace net
