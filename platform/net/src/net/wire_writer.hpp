#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "net/zigzag.hpp"

namespace net {

// Appends the service's wire primitives to a caller-owned buffer: unsigned LEB128 varints,
// zigzag signed varints, little-endian raw floats and length-prefixed strings.
class WireWriter {
  public:
    // The writer appends to `out`, which must outlive it.
    explicit WireWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t value) { out_.push_back(value); }
    void boolean(bool value) { out_.push_back(value ? 1 : 0); }
    void varuint(std::uint32_t value);
    void varint(std::int32_t value);
    void f32(float value);
    void bytes(std::span<const std::uint8_t> bytes);
    void string(std::string_view text);

    std::size_t size() const { return out_.size(); }
    std::vector<std::uint8_t>& buffer() { return out_; }

  private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace net
