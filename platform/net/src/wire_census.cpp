/*
 * Parses outgoing ENet datagrams to tally what they carry. The pieces are joined first, then read
 * walks the commands, note gathers them in a Contents, kindOf reduces that to one kind, and count
 * adds the result to figures_. Sizes and offsets come from ENet's own protocol structs. A
 * malformed datagram still counts, under the kind its readable commands point to.
 */
#include "wire_census.hpp"

#include <cstring>
#include <vector>

namespace net::enet {

namespace {

// What one datagram was found to hold.
struct Contents {
    // Several flags can be set at once, as one datagram may hold a ping and a reliable send;
    // kindOf settles which one names it.
    bool control = false;
    bool bandwidth = false;
    bool reliable = false;
    bool unreliable = false;
    bool ping = false;
    std::uint64_t acknowledgements = 0;
    std::uint64_t commands = 0;
    std::uint64_t reliableMessages = 0;
    std::uint64_t unreliableMessages = 0;
    bool malformed = false;
};

// Copies the bytes because a field in a datagram may sit at an unaligned address, then converts
// from network order: 0x01 0x02 reads as 258.
std::uint16_t read16(const std::uint8_t* at) {
    std::uint16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return ENET_NET_TO_HOST_16(value);
}

// The payload bytes that follow a command of this number, read from its fixed part.
std::size_t payloadOf(std::uint8_t number, const std::uint8_t* command) {
    // Only the send commands have bytes after their fixed part. The caller must have checked that
    // the fixed part lies within the datagram.
    switch (number) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            return read16(command + offsetof(ENetProtocolSendReliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            return read16(command + offsetof(ENetProtocolSendUnreliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            return read16(command + offsetof(ENetProtocolSendUnsequenced, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            return read16(command + offsetof(ENetProtocolSendFragment, dataLength));
        default:
            return 0;
    }
}

// Each fragment counts as a message here, so a reliable message split into four adds 4 to
// reliableMessages.
void note(std::uint8_t number, Contents& c) {
    ++c.commands;
    switch (number) {
        case ENET_PROTOCOL_COMMAND_ACKNOWLEDGE:
            ++c.acknowledgements;
            break;
        case ENET_PROTOCOL_COMMAND_CONNECT:
        case ENET_PROTOCOL_COMMAND_VERIFY_CONNECT:
        case ENET_PROTOCOL_COMMAND_DISCONNECT:
            c.control = true;
            break;
        case ENET_PROTOCOL_COMMAND_PING:
            c.ping = true;
            break;
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
            c.reliable = true;
            ++c.reliableMessages;
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            c.unreliable = true;
            ++c.unreliableMessages;
            break;
        case ENET_PROTOCOL_COMMAND_BANDWIDTH_LIMIT:
        case ENET_PROTOCOL_COMMAND_THROTTLE_CONFIGURE:
            c.bandwidth = true;
            break;
        default:
            c.malformed = true;
            break;
    }
}

Contents read(std::span<const std::uint8_t> datagram) {
    Contents c;
    if (datagram.size() < offsetof(ENetProtocolHeader, sentTime)) {
        c.malformed = true;
        return c;
    }
    const std::uint16_t peerId = read16(datagram.data());
    // The sent time is there only when its flag is set, so the commands start at byte 4 or byte 2.
    std::size_t at = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0
                         ? sizeof(ENetProtocolHeader)
                         : offsetof(ENetProtocolHeader, sentTime);
    if ((peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) {
        c.malformed = true;  // nothing here compresses
        return c;
    }
    while (at + sizeof(ENetProtocolCommandHeader) <= datagram.size()) {
        // The upper bits of the command byte are flags and must go before the number is compared.
        const std::uint8_t number = datagram[at] & ENET_PROTOCOL_COMMAND_MASK;
        // The mask lets through numbers beyond ENet's last command, which must not reach the size
        // lookup. Size 0 has to stop the walk, or `at` would never advance.
        const std::size_t size =
            number < ENET_PROTOCOL_COMMAND_COUNT ? enet_protocol_command_size(number) : 0;
        if (size == 0 || at + size > datagram.size()) {
            c.malformed = true;
            return c;
        }
        note(number, c);
        // The payload length is not checked here. A reliable command at byte 4 with 10 payload
        // bytes moves `at` to 4 + 6 + 10 = 20; in an 18-byte datagram the loop then ends and the
        // comparison below marks it malformed.
        at += size + payloadOf(number, datagram.data() + at);
    }
    c.malformed = c.malformed || at != datagram.size();
    return c;
}

// The order of the tests is the priority: a datagram with a ping and a reliable send is Reliable.
// Acks is the fallback, so a datagram without a single readable command lands there too.
WireCensus::Kind kindOf(const Contents& c) {
    using Kind = WireCensus::Kind;
    if (c.control) return Kind::Control;
    if (c.bandwidth) return Kind::Bandwidth;
    if (c.reliable) return Kind::Reliable;
    if (c.unreliable) return Kind::Unreliable;
    if (c.ping) return Kind::Ping;
    return Kind::Acks;
}

}  // namespace

std::uint64_t WireCensus::Figures::total() const {
    std::uint64_t sum = 0;
    for (const std::uint64_t n : datagrams) sum += n;
    return sum;
}

// Sums field by field, so a field added to Figures needs a line here as well.
void WireCensus::Figures::add(const Figures& other) {
    for (std::size_t i = 0; i < kKinds; ++i) datagrams[i] += other.datagrams[i];
    commands += other.commands;
    acknowledgements += other.acknowledgements;
    acknowledgementsRiding += other.acknowledgementsRiding;
    reliableMessages += other.reliableMessages;
    unreliableMessages += other.unreliableMessages;
    malformed += other.malformed;
}

std::string_view WireCensus::kindName(Kind kind) {
    switch (kind) {
        case Kind::Control:
            return "connection";
        case Kind::Bandwidth:
            return "bandwidth/throttle";
        case Kind::Reliable:
            return "reliable";
        case Kind::Unreliable:
            return "records only";
        case Kind::Ping:
            return "ping";
        case Kind::Acks:
            return "acks only";
        // Count is the number of kinds, not a kind, and shares the fallback name.
        case Kind::Count:
            break;
    }
    return "?";
}

void WireCensus::count(std::span<const ENetBuffer> pieces) {
    // Kept per thread so that its capacity is reused and most calls need no allocation.
    thread_local std::vector<std::uint8_t> joined;
    joined.clear();
    for (const ENetBuffer& piece : pieces) {
        const auto* data = static_cast<const std::uint8_t*>(piece.data);
        joined.insert(joined.end(), data, data + piece.dataLength);
    }
    count(joined);
}

void WireCensus::count(std::span<const std::uint8_t> datagram) {
    const Contents c = read(datagram);
    const Kind kind = kindOf(c);
    ++figures_.datagrams[static_cast<std::size_t>(kind)];
    figures_.commands += c.commands;
    figures_.acknowledgements += c.acknowledgements;
    // Two acknowledgements beside a ping add 2 to both figures; two on their own add only to the
    // first.
    if (kind != Kind::Acks) figures_.acknowledgementsRiding += c.acknowledgements;
    figures_.reliableMessages += c.reliableMessages;
    figures_.unreliableMessages += c.unreliableMessages;
    figures_.malformed += c.malformed ? 1 : 0;
}

}  // namespace net::enet
