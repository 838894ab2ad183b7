#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "net/status.hpp"
#include "net/zigzag.hpp"

namespace net {

// Reads the primitives of WireWriter from untrusted bytes. Every read is bounds-checked; the
// first failure sticks, later reads fail at once and leave their output untouched, so a
// decoder may read a whole record and test status() once.
class WireReader {
  public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool u8(std::uint8_t& out);
    bool boolean(bool& out);
    bool varuint(std::uint32_t& out);
    bool varint(std::int32_t& out);
    // Rejects NaN and infinities: nothing downstream expects them.
    bool f32(float& out);
    bool string(std::string& out, std::size_t maxLength);
    // A view into the input of `count` bytes.
    bool bytes(std::span<const std::uint8_t>& out, std::size_t count);
    // A varuint that must not exceed `limit`.
    bool count(std::uint32_t& out, std::uint32_t limit);

    // Records a failure found by the caller (a semantic check on a value just read).
    bool fail(Status status);

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Ok; }
    bool atEnd() const { return offset_ == bytes_.size(); }
    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    std::span<const std::uint8_t> input() const { return bytes_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    Status status_ = Status::Ok;
};

}  // namespace net
