#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/wire_reader.hpp"
#include "net/wire_writer.hpp"

namespace net {

// Int arrays travel in whichever of three layouts is shortest: plain zigzag varints, runs of
// (value, length), or a palette of up to 16 distinct values with bit-packed indices whose
// trailing run of the first palette entry is left out. An array of mostly zeros and a few
// repeated ids, like the minion registry, costs a few dozen bytes in the last two.
void writeIntArray(WireWriter& out, std::span<const std::int32_t> values);

// Reads an array written by writeIntArray that holds at most `maxLength` elements.
bool readIntArray(WireReader& in, std::vector<std::int32_t>& out, std::uint32_t maxLength);

}  // namespace net
