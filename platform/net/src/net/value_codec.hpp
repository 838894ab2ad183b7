#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/limits.hpp"
#include "net/value.hpp"
#include "net/wire_reader.hpp"
#include "net/wire_writer.hpp"

namespace net {

// Typed values: one tag byte, then the payload. Small ints (-16..31) and bools live in the
// tag itself; other ints are zigzag varints; floats, vectors and quaternions are raw floats.
void writeValue(WireWriter& out, const Value& value);
bool readValue(WireReader& in, Value& out, const ValueLimits& limits);

// A counted list of typed values.
void writeValues(WireWriter& out, std::span<const Value> values);
bool readValues(WireReader& in, std::vector<Value>& out, const ValueLimits& limits);

}  // namespace net
