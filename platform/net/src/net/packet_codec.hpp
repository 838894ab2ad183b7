#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/limits.hpp"
#include "net/message.hpp"
#include "net/status.hpp"
#include "net/value_codec.hpp"

namespace net {

// One message of a decoded packet, with the bytes of its body (after the kind byte) inside
// the packet, so that a relay can forward a message it has checked without encoding it again.
struct DecodedMessage {
    Message message;
    std::span<const std::uint8_t> body;
};

// Appends one message (kind byte and body) to `out`.
void encodeMessage(WireWriter& out, const Message& message);

// The kind byte of a message type, for relays that write a checked body back verbatim.
template <class T>
constexpr std::uint8_t kindOf();

// Decodes a whole packet. Any malformed message fails the packet: `out` then holds the
// messages before it and the status says why; the caller drops the packet.
Status decodePacket(std::span<const std::uint8_t> packet, const PacketLimits& limits,
                    std::vector<DecodedMessage>& out);

namespace detail {
template <class T, class Variant, std::size_t I = 0>
constexpr std::uint8_t variantIndex() {
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Variant>>) {
        return static_cast<std::uint8_t>(I);
    } else {
        return variantIndex<T, Variant, I + 1>();
    }
}
}  // namespace detail

template <class T>
constexpr std::uint8_t kindOf() {
    return detail::variantIndex<T, Message>();
}

}  // namespace net
