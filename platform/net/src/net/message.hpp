#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/ids.hpp"
#include "net/limits.hpp"
#include "net/transform.hpp"
#include "net/value.hpp"

// The messages of the room protocol. A packet is a sequence of messages, each one kind byte
// (the index in Message) and its body. Reliable messages travel on the ordered channel,
// Stream on the unreliable sequenced one.
namespace net::msg {

constexpr std::uint32_t kProtocolVersion = 4;

// Reasons a room operation or a session fails, shown to the player as code and text.
enum class Failure : std::int16_t {
    NoMatchFound = 1,
    RoomExists = 2,
    RoomFull = 3,
    RoomClosed = 4,
    TooManyRooms = 5,
    BadRequest = 6,
    ServerFull = 7,
    ProtocolMismatch = 8,
    NoRoomWithCode = 9,
    TooManyTries = 10,
};

enum class Operation : std::uint8_t {
    JoinRandom = 0,
    CreateRoom = 1,
    JoinRandomOrCreate = 2,
    CreatePrivateRoom = 3,
    JoinRoomByCode = 4,
};

struct PlayerInfo {
    ActorNumber actor = kNoActor;
    std::string nickname{};
};

// Client -> server: opens the session. Pools of rooms are separated by (appId, gameVersion).
struct Hello {
    std::uint32_t protocol = kProtocolVersion;
    std::string appId{};
    std::string gameVersion{};
    std::string nickname{};
};
// Server -> client: the session is in the lobby (after Hello, and again after leaving a room).
struct Welcome {};
// Server -> client: the session is refused; the server closes it.
struct Refused {
    Failure code = Failure::BadRequest;
    std::string message{};
};
struct SetNickname {
    std::string nickname{};
};
struct JoinRandom {};
struct CreateRoom {
    std::string name{};           // empty: the server names the room
    std::uint8_t maxPlayers = 0;  // 0: the server's cap
    bool open = true;
    bool visible = true;
};
// Joins the oldest open room of the pool with a free seat, or creates one when there is none,
// in one step of the server: clients that look for a room at the same moment fill one room
// instead of each making its own.
struct JoinRandomOrCreate {
    std::uint8_t maxPlayers = 0;  // of a room it creates; 0: the server's cap
    bool open = true;
    bool visible = true;
};
struct JoinFailed {
    Operation operation = Operation::JoinRandom;
    Failure code = Failure::NoMatchFound;
    std::string message{};
};
struct LeaveRoom {};
struct RoomJoined {
    std::string name{};
    ActorNumber actor = kNoActor;
    ActorNumber master = kNoActor;
    std::uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    std::vector<PlayerInfo> players{};  // including the joining member
    std::string scene{};                // the scene the master published, if any
    bool created = false;               // this join made the room
};
struct RoomLeft {};
struct PlayerEntered {
    PlayerInfo player;
};
struct PlayerLeft {
    ActorNumber actor = kNoActor;
};
struct MasterSwitched {
    ActorNumber actor = kNoActor;
};
struct PlayerRenamed {
    PlayerInfo player;
};
// Both directions: the master client sets the flags, the server tells every member.
struct RoomFlags {
    bool open = true;
    bool visible = true;
};
// Both directions; the server fills in the creator and caches it for later joiners.
struct Spawn {
    ActorNumber creator = kNoActor;
    std::string templateName{};
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    std::vector<ViewId> views{};  // the first one names the object
    bool roomObject = false;
    std::vector<Value> data{};
};
struct Destroy {
    ViewId view = kNoView;
};
struct DestroyAll {};
// Both directions; the server fills in the sender.
struct Rpc {
    ActorNumber sender = kNoActor;
    ViewId view = kNoView;
    std::string method{};
    std::vector<Value> args{};
};
// Both directions, unreliable: one view's record and, optionally, its object's transform.
// Values that have not changed may be left out (`sameValues`): the receiver then reads the
// values it last received for the view, provided they are of the same `generation` (a count
// of the owner's changes, modulo 16), and skips the record otherwise.
struct Stream {
    ViewId view = kNoView;
    std::optional<Transform> transform{};
    std::vector<Value> values{};
    bool sameValues = false;
    std::uint8_t generation = 0;  // 0 to 15
};
// Both directions: the master publishes a scene load for members that synchronise scenes.
struct LoadScene {
    std::string scene{};
};
// Client -> server: a call of one of the server's services, in the lobby or in a room.
struct ServiceRequest {
    std::uint32_t id = 0;  // chosen by the client, echoed by the reply
    std::string service{};
    std::vector<Value> args{};
};
// Server -> client: the answer to the request of the same id.
struct ServiceReply {
    std::uint32_t id = 0;
    bool ok = false;
    std::string error{};
    std::vector<Value> values{};
};
// Server -> client, right after RoomJoined: the secret that takes this seat back over a new
// connection after the old one dropped, and how long the seat waits for it (0: it does not).
struct SeatSecret {
    std::string secret{};
    std::uint32_t windowMs = 0;
};
// Client -> server, after Hello on a new connection: takes back a seat whose connection
// dropped. `received` counts the seat's reliable messages that reached the client, so that
// the server sends the ones after them.
struct Rejoin {
    std::string room{};
    ActorNumber actor = kNoActor;
    std::string secret{};
    std::uint32_t received = 0;
};
// Server -> client: the seat is back and what it missed follows, or why it is not.
struct Rejoined {
    bool ok = false;
    std::string message{};
};
// Server -> client: the seat the client asked for is in a room of another server of the
// fleet; the client connects there and joins with the token.
struct Redirect {
    std::string address{};  // "host:port"
    std::string room{};
    std::string token{};
};
// Client -> server: joins a room another server of the fleet sent the client to.
struct JoinWithToken {
    std::string room{};
    std::string token{};
};

// Server -> client: the room streams on a cadence of its own; the member's next serialisation
// tick is `delayUs` from the moment this arrives. Members that tick together reach each other
// in one packet per tick instead of one per sender.
struct StreamPhase {
    std::uint32_t delayUs = 0;
};
// Client -> server: makes a room that join-random never finds; the server gives it a code
// (RoomCode) that friends join it by.
struct CreatePrivateRoom {
    std::uint8_t maxPlayers = 0;  // 0: the server's cap
};
// Client -> server: joins the private room of a code, as typed (any case, white space
// around it allowed).
struct JoinRoomByCode {
    std::string code{};
};
// Server -> client: the code of the private room being joined; RoomJoined follows.
struct RoomCode {
    std::string code{};
};

}  // namespace net::msg

namespace net {

using Message =
    std::variant<msg::Hello, msg::Welcome, msg::Refused, msg::SetNickname, msg::JoinRandom,
                 msg::CreateRoom, msg::JoinFailed, msg::LeaveRoom, msg::RoomJoined, msg::RoomLeft,
                 msg::PlayerEntered, msg::PlayerLeft, msg::MasterSwitched, msg::PlayerRenamed,
                 msg::RoomFlags, msg::Spawn, msg::Destroy, msg::DestroyAll, msg::Rpc, msg::Stream,
                 msg::LoadScene, msg::JoinRandomOrCreate, msg::ServiceRequest, msg::ServiceReply,
                 msg::StreamPhase, msg::SeatSecret, msg::Rejoin, msg::Rejoined, msg::Redirect,
                 msg::JoinWithToken, msg::CreatePrivateRoom, msg::JoinRoomByCode, msg::RoomCode>;

std::string_view messageName(const Message& message);

}  // namespace net
