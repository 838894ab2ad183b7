/*
 * Turns messages into packet bytes and back. A message is its kind byte, the index of its
 * alternative in the Message variant, followed by the fields that one visitor writes and the other
 * reads. No body carries a length, so the end of one message is found only by reading it, and the
 * two visitors must agree on field order and types to the byte. Decoding picks a
 * default-constructed message by kind, fills it through the reader, notes which bytes it took and
 * goes on until the packet is used up. The first failure ends the packet.
 */
#include "net/packet_codec.hpp"

#include <array>
#include <utility>

#include "net/transform_codec.hpp"

namespace net {

namespace {

// The writer and reader of Stream share these masks, which must stay within the low four bits
// because the generation fills the high four.
constexpr std::uint8_t kRotationBits = 0x3;
constexpr std::uint8_t kTransformFlag = 0x4;
constexpr std::uint8_t kSameValuesFlag = 0x8;

// Field encoders, one per message. Bodies are fixed-layout; only argument, record and spawn
// data lists carry typed values.
struct BodyWriter {
    WireWriter& out;

    // Shared by the messages that carry a player, alone or in a list; the reader's player() must
    // take the same two fields in the same order.
    void player(const msg::PlayerInfo& p) const {
        out.varint(p.actor);
        out.string(p.nickname);
    }

    void operator()(const msg::Hello& m) const {
        out.varuint(m.protocol);
        out.string(m.appId);
        out.string(m.gameVersion);
        out.string(m.nickname);
    }
    // An empty body is complete: the kind byte alone is the message, and the reader succeeds
    // without consuming anything.
    void operator()(const msg::Welcome&) const {}
    void operator()(const msg::Refused& m) const {
        out.varint(static_cast<std::int32_t>(m.code));
        out.string(m.message);
    }
    void operator()(const msg::SetNickname& m) const { out.string(m.nickname); }
    void operator()(const msg::JoinRandom&) const {}
    void operator()(const msg::CreateRoom& m) const {
        out.string(m.name);
        out.u8(m.maxPlayers);
        out.boolean(m.open);
        out.boolean(m.visible);
    }
    void operator()(const msg::JoinRandomOrCreate& m) const {
        out.u8(m.maxPlayers);
        out.boolean(m.open);
        out.boolean(m.visible);
    }
    void operator()(const msg::JoinFailed& m) const {
        // One byte holds the operation, and the reader refuses numbers above the highest it knows,
        // whereas the failure code next to it is a signed varint taken as it comes.
        out.u8(static_cast<std::uint8_t>(m.operation));
        out.varint(static_cast<std::int32_t>(m.code));
        out.string(m.message);
    }
    void operator()(const msg::LeaveRoom&) const {}
    void operator()(const msg::RoomJoined& m) const {
        out.string(m.name);
        out.varint(m.actor);
        out.varint(m.master);
        out.u8(m.maxPlayers);
        out.boolean(m.open);
        out.boolean(m.visible);
        // The count goes ahead of the players because the reader sizes its list from it. Nothing
        // is capped on this side: a list longer than the receiver's maxPlayers encodes well but
        // fails the whole packet there.
        out.varuint(static_cast<std::uint32_t>(m.players.size()));
        for (const auto& p : m.players) player(p);
        out.string(m.scene);
        out.boolean(m.created);
    }
    void operator()(const msg::RoomLeft&) const {}
    void operator()(const msg::PlayerEntered& m) const { player(m.player); }
    void operator()(const msg::PlayerLeft& m) const { out.varint(m.actor); }
    void operator()(const msg::MasterSwitched& m) const { out.varint(m.actor); }
    void operator()(const msg::PlayerRenamed& m) const { player(m.player); }
    void operator()(const msg::RoomFlags& m) const {
        out.boolean(m.open);
        out.boolean(m.visible);
    }
    void operator()(const msg::Spawn& m) const {
        out.varint(m.creator);
        out.string(m.templateName);
        // Seven raw floats, 28 bytes in all; the rotation is not packed here as it is in a
        // Stream's transform.
        for (int i = 0; i < 3; ++i) out.f32(m.position[i]);
        for (int i = 0; i < 4; ++i) out.f32(m.rotation[i]);
        // The reader refuses a spawn with no views or with an invalid view id, so the caller must
        // supply at least one valid id; this side does not check.
        out.varuint(static_cast<std::uint32_t>(m.views.size()));
        for (const ViewId v : m.views) out.varint(v);
        out.boolean(m.roomObject);
        writeValues(out, m.data);
    }
    void operator()(const msg::Destroy& m) const { out.varint(m.view); }
    void operator()(const msg::DestroyAll&) const {}
    void operator()(const msg::Rpc& m) const {
        out.varint(m.sender);
        out.varint(m.view);
        out.string(m.method);
        writeValues(out, m.args);
    }
    void operator()(const msg::Stream& m) const {
        out.varint(m.view);
        // Flags: bits 4-7 the values' generation, bit 3 = the values are left out, bit 2 = a
        // transform follows, bits 0-1 = its rotation's dropped component.
        const std::size_t flagsAt = out.size();
        // Only the low four bits of the generation travel, so it wraps after 15: 16 is sent as 0.
        // As an example of the whole byte, generation 5 with the values left out and a transform
        // whose dropped component is 2 gives 0x50 | 0x8 | 0x4 | 0x2 = 0x5E.
        std::uint8_t flags = static_cast<std::uint8_t>((m.generation & 0xF) << 4);
        if (m.sameValues) flags |= kSameValuesFlag;
        // Holds the flag's place ahead of the payload; without a transform this byte is already
        // final.
        out.u8(flags);
        if (m.transform) {
            std::uint8_t rotationBits = 0;
            writeTransform(out, *m.transform, rotationBits);
            // The dropped component is known only once the transform is written, so the flags byte
            // is patched afterwards. It is reached by index, not by a pointer kept from before,
            // because the appends in between may have reallocated the buffer.
            out.buffer()[flagsAt] =
                static_cast<std::uint8_t>(flags | kTransformFlag | rotationBits);
        }
        // With sameValues set nothing is written, not even a zero count. The receiver then gets an
        // empty list and must look at the flag to tell "unchanged" from "no values".
        if (!m.sameValues) writeValues(out, m.values);
    }
    void operator()(const msg::LoadScene& m) const { out.string(m.scene); }
    void operator()(const msg::ServiceRequest& m) const {
        out.varuint(m.id);
        out.string(m.service);
        writeValues(out, m.args);
    }
    void operator()(const msg::ServiceReply& m) const {
        out.varuint(m.id);
        out.boolean(m.ok);
        out.string(m.error);
        writeValues(out, m.values);
    }
    void operator()(const msg::StreamPhase& m) const { out.varuint(m.delayUs); }
    void operator()(const msg::SeatSecret& m) const {
        out.string(m.secret);
        out.varuint(m.windowMs);
    }
    void operator()(const msg::Rejoin& m) const {
        out.string(m.room);
        out.varint(m.actor);
        out.string(m.secret);
        out.varuint(m.received);
    }
    void operator()(const msg::Rejoined& m) const {
        out.boolean(m.ok);
        out.string(m.message);
    }
    void operator()(const msg::Redirect& m) const {
        out.string(m.address);
        out.string(m.room);
        out.string(m.token);
    }
    void operator()(const msg::JoinWithToken& m) const {
        out.string(m.room);
        out.string(m.token);
    }
    void operator()(const msg::CreatePrivateRoom& m) const { out.u8(m.maxPlayers); }
    void operator()(const msg::JoinRoomByCode& m) const { out.string(m.code); }
    void operator()(const msg::RoomCode& m) const { out.string(m.code); }
};

// Mirror of BodyWriter. The && chains run left to right and stop at the first failure, so the
// order of the operands is the wire order and must not be rearranged. A false return leaves the
// message partly filled; decodePacket then discards it.
struct BodyReader {
    WireReader& in;
    const PacketLimits& limits;

    // Two limits apply to strings: this one for short identifiers such as nicknames, scenes and
    // room codes, and that of typed values, in text(), for messages and tokens. The writer applies
    // neither, so a string that is too long shows up only as a failure at the receiver.
    bool name(std::string& s) const { return in.string(s, limits.maxNameLength); }
    bool text(std::string& s) const { return in.string(s, limits.values.maxStringLength); }
    bool player(msg::PlayerInfo& p) const { return in.varint(p.actor) && name(p.nickname); }
    // Reads into a plain integer first, so that the enum is assigned only after the read has
    // succeeded. The number is kept as sent, without a range check.
    template <class E>
    bool failure(E& code) const {
        std::int32_t raw = 0;
        if (!in.varint(raw)) return false;
        code = static_cast<E>(raw);
        return true;
    }

    bool operator()(msg::Hello& m) const {
        return in.varuint(m.protocol) && name(m.appId) && name(m.gameVersion) && name(m.nickname);
    }
    bool operator()(msg::Welcome&) const { return true; }
    bool operator()(msg::Refused& m) const { return failure(m.code) && text(m.message); }
    bool operator()(msg::SetNickname& m) const { return name(m.nickname); }
    bool operator()(msg::JoinRandom&) const { return true; }
    bool operator()(msg::CreateRoom& m) const {
        return name(m.name) && in.u8(m.maxPlayers) && in.boolean(m.open) && in.boolean(m.visible);
    }
    bool operator()(msg::JoinRandomOrCreate& m) const {
        return in.u8(m.maxPlayers) && in.boolean(m.open) && in.boolean(m.visible);
    }
    bool operator()(msg::JoinFailed& m) const {
        std::uint8_t op = 0;
        if (!in.u8(op)) return false;
        // Relies on JoinRoomByCode being the highest Operation. One added after it is refused here
        // until this bound is moved.
        if (op > static_cast<std::uint8_t>(msg::Operation::JoinRoomByCode)) {
            return in.fail(Status::BadValue);
        }
        m.operation = static_cast<msg::Operation>(op);
        return failure(m.code) && text(m.message);
    }
    bool operator()(msg::LeaveRoom&) const { return true; }
    bool operator()(msg::RoomJoined& m) const {
        std::uint32_t count = 0;
        // The count is checked against maxPlayers before the resize below. A varuint of five bytes
        // can claim about four billion players, and without the limit the list would be allocated
        // before the missing bytes were noticed.
        if (!(name(m.name) && in.varint(m.actor) && in.varint(m.master) && in.u8(m.maxPlayers) &&
              in.boolean(m.open) && in.boolean(m.visible) && in.count(count, limits.maxPlayers))) {
            return false;
        }
        m.players.resize(count);
        for (auto& p : m.players) {
            if (!player(p)) return false;
        }
        return name(m.scene) && in.boolean(m.created);
    }
    bool operator()(msg::RoomLeft&) const { return true; }
    bool operator()(msg::PlayerEntered& m) const { return player(m.player); }
    bool operator()(msg::PlayerLeft& m) const { return in.varint(m.actor); }
    bool operator()(msg::MasterSwitched& m) const { return in.varint(m.actor); }
    bool operator()(msg::PlayerRenamed& m) const { return player(m.player); }
    bool operator()(msg::RoomFlags& m) const { return in.boolean(m.open) && in.boolean(m.visible); }
    bool operator()(msg::Spawn& m) const {
        if (!(in.varint(m.creator) && name(m.templateName))) return false;
        for (int i = 0; i < 3; ++i) {
            if (!in.f32(m.position[i])) return false;
        }
        for (int i = 0; i < 4; ++i) {
            if (!in.f32(m.rotation[i])) return false;
        }
        std::uint32_t count = 0;
        if (!in.count(count, limits.maxViewsPerSpawn)) return false;
        // count() only bounds the number from above, so a spawn without views needs its own
        // refusal.
        if (count == 0) return in.fail(Status::BadLength);
        m.views.resize(count);
        for (ViewId& v : m.views) {
            if (!in.varint(v)) return false;
            // Checked while decoding, so code that receives a decoded Spawn can count on each of
            // its view ids being valid.
            if (!isValidViewId(v)) return in.fail(Status::BadValue);
        }
        return in.boolean(m.roomObject) && readValues(in, m.data, limits.values);
    }
    bool operator()(msg::Destroy& m) const { return in.varint(m.view); }
    bool operator()(msg::DestroyAll&) const { return true; }
    bool operator()(msg::Rpc& m) const {
        return in.varint(m.sender) && in.varint(m.view) && name(m.method) &&
               readValues(in, m.args, limits.values);
    }
    bool operator()(msg::Stream& m) const {
        std::uint8_t flags = 0;
        if (!(in.varint(m.view) && in.u8(flags))) return false;
        // The shift leaves 0 to 15, so generations can be compared only modulo 16.
        m.generation = static_cast<std::uint8_t>(flags >> 4);
        m.sameValues = (flags & kSameValuesFlag) != 0;
        if ((flags & kTransformFlag) != 0) {
            // Read into a local so that m.transform stays unset unless the whole transform was
            // read.
            Transform t;
            if (!readTransform(in, flags & kRotationBits, t)) return false;
            m.transform = t;
        } else if ((flags & kRotationBits) != 0) {
            // Rotation bits mean nothing without a transform, and the writer never sets them
            // alone: 0x06 is a transform with component 2 dropped, while 0x02 is refused.
            return in.fail(Status::BadValue);
        }
        // With the values left out there is no list to read; reading one anyway would take the
        // next message's kind byte for its count.
        return m.sameValues || readValues(in, m.values, limits.values);
    }
    bool operator()(msg::LoadScene& m) const { return name(m.scene); }
    bool operator()(msg::ServiceRequest& m) const {
        return in.varuint(m.id) && name(m.service) && readValues(in, m.args, limits.values);
    }
    bool operator()(msg::ServiceReply& m) const {
        return in.varuint(m.id) && in.boolean(m.ok) && text(m.error) &&
               readValues(in, m.values, limits.values);
    }
    bool operator()(msg::StreamPhase& m) const { return in.varuint(m.delayUs); }
    bool operator()(msg::SeatSecret& m) const { return name(m.secret) && in.varuint(m.windowMs); }
    bool operator()(msg::Rejoin& m) const {
        return name(m.room) && in.varint(m.actor) && name(m.secret) && in.varuint(m.received);
    }
    bool operator()(msg::Rejoined& m) const { return in.boolean(m.ok) && text(m.message); }
    // The token is read with text() here and in JoinWithToken alike, so under the same limits a
    // token accepted in a redirect is not too long when it is presented.
    bool operator()(msg::Redirect& m) const {
        return name(m.address) && name(m.room) && text(m.token);
    }
    bool operator()(msg::JoinWithToken& m) const { return name(m.room) && text(m.token); }
    bool operator()(msg::CreatePrivateRoom& m) const { return in.u8(m.maxPlayers); }
    bool operator()(msg::JoinRoomByCode& m) const { return name(m.code); }
    bool operator()(msg::RoomCode& m) const { return name(m.code); }
};

// Message alternatives by kind byte, default-constructed.
template <std::size_t... I>
constexpr auto makeFactories(std::index_sequence<I...>) {
    // A variant's alternative cannot be chosen by a run-time number directly, so each index gets a
    // small function that builds its alternative. The unary plus turns the captureless lambda into
    // a plain function pointer, giving all entries one type. Every alternative must be
    // default-constructible.
    return std::array<Message (*)(), sizeof...(I)>{
        +[]() -> Message { return std::variant_alternative_t<I, Message>{}; }...};
}
// Sized from the variant itself, so an alternative added to Message gets its entry, and its valid
// kind byte, without a change here.
constexpr auto kFactories = makeFactories(std::make_index_sequence<std::variant_size_v<Message>>{});

}  // namespace

void encodeMessage(WireWriter& out, const Message& message) {
    // The kind is the position in the variant: reordering alternatives or inserting one in the
    // middle changes the protocol for all that follow. One byte leaves room for 256 kinds.
    out.u8(static_cast<std::uint8_t>(message.index()));
    std::visit(BodyWriter{out}, message);
}

Status decodePacket(std::span<const std::uint8_t> packet, const PacketLimits& limits,
                    std::vector<DecodedMessage>& out) {
    out.clear();
    // Without this test an empty packet would skip the loop and count as a success with no
    // messages.
    if (packet.empty()) return Status::Truncated;
    WireReader in(packet);
    while (!in.atEnd()) {
        // Tested before the next message is read, so a packet of exactly maxMessages passes. With
        // a limit of 2, a third message fails the packet while the first two stay in `out`.
        if (out.size() >= limits.maxMessages) return Status::LimitExceeded;
        std::uint8_t kind = 0;
        // The result needs no check: the loop condition has just shown that at least one byte is
        // left.
        in.u8(kind);
        // Must come before the lookup below, which indexes the table with a byte from the packet.
        if (kind >= kFactories.size()) return Status::BadTag;
        DecodedMessage decoded{kFactories[kind](), {}};
        const std::size_t bodyStart = in.offset();
        const bool read = std::visit(BodyReader{in, limits}, decoded.message);
        // A reader may return false without having recorded a status; BadMessage stands in then,
        // so that a failure is never reported as Ok.
        if (!read) return in.ok() ? Status::BadMessage : in.status();
        // The body is a view into `packet`, not a copy, so the packet's bytes must outlive the
        // entries of `out`. If a message's kind is at offset 0 and its body takes 4 bytes,
        // bodyStart is 1, the reader stops at 5, the view is subspan(1, 4) and the next kind is
        // read at 5.
        decoded.body = packet.subspan(bodyStart, in.offset() - bodyStart);
        out.push_back(std::move(decoded));
    }
    return Status::Ok;
}

std::string_view messageName(const Message& message) {
    // Must list the names in the order of the variant's alternatives, since the index picks the
    // name. The array's size comes from the variant: a name too many does not compile, but one too
    // few leaves an empty name at the end without any error.
    static constexpr std::array<std::string_view, std::variant_size_v<Message>> kNames = {
        "hello",
        "welcome",
        "refused",
        "set nickname",
        "join random",
        "create room",
        "join failed",
        "leave room",
        "room joined",
        "room left",
        "player entered",
        "player left",
        "master switched",
        "player renamed",
        "room flags",
        "spawn",
        "destroy",
        "destroy all",
        "rpc",
        "stream",
        "load scene",
        "join random or create",
        "service request",
        "service reply",
        "stream phase",
        "seat secret",
        "rejoin",
        "rejoined",
        "redirect",
        "join with token",
        "create private room",
        "join room by code",
        "room code"};
    return kNames[message.index()];
}

}  // namespace net
