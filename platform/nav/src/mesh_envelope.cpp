/*
 * Puts a fixed header in front of Detour tile bytes and takes it off again. unwrapTile runs its
 * cheap header tests first and stops at the first defect, so a tile it returns matches the size
 * and checksum that wrapTile recorded.
 */
#include "mesh_envelope.hpp"

#include <array>
#include <cstring>

#include "content_hash.hpp"

namespace nav::detail {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'B', 'N', 'A', 'V'};
constexpr std::uint32_t kFormatVersion = 1;

// The four 4-byte fields fill 16 bytes, which puts the 8-byte checksum on its own alignment
// without padding, so the struct can be copied as raw bytes.
struct Header {
    std::array<std::uint8_t, 4> magic;
    std::uint32_t version;
    std::uint32_t tileSize;
    std::uint32_t reserved;
    std::uint64_t checksum;
};
static_assert(sizeof(Header) == 24);

std::uint64_t checksumOf(std::span<const std::uint8_t> tile) {
    ContentHash hash;
    hash.addBytes(tile);
    return hash.value();
}

}  // namespace

std::vector<std::uint8_t> wrapTile(std::span<const std::uint8_t> tile) {
    const Header header{kMagic, kFormatVersion, static_cast<std::uint32_t>(tile.size()), 0,
                        checksumOf(tile)};
    std::vector<std::uint8_t> bytes(sizeof(Header) + tile.size());
    std::memcpy(bytes.data(), &header, sizeof(Header));
    std::memcpy(bytes.data() + sizeof(Header), tile.data(), tile.size());
    return bytes;
}

UnwrappedTile unwrapTile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof(Header)) return {"shorter than its header", {}};
    Header header;
    std::memcpy(&header, bytes.data(), sizeof(Header));
    if (header.magic != kMagic) return {"not a serialised mesh", {}};
    if (header.version != kFormatVersion) return {"mesh of another format version", {}};
    const auto tile = bytes.subspan(sizeof(Header));
    if (header.tileSize != tile.size()) return {"size does not match its header", {}};
    if (header.checksum != checksumOf(tile)) return {"checksum mismatch", {}};
    // This span views the caller's buffer, which must outlive it.
    return {nullptr, tile};
}

}  // namespace nav::detail
