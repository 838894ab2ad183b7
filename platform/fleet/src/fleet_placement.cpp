/*
 * Finds players a seat in the fleet by joining the directory's claims to join tokens. One nonce
 * serves as both claim id and token nonce: claimSeat or claimNamedSeat makes it, a token carries
 * it to a room on another server, and admit there gets it back from the token check. Ids of seats
 * taken up wait in settled_ until the room's next publish passes them to the directory. rooms_
 * holds the rooms published here and not yet withdrawn, and ids are kept only for those.
 */
#include "fleet/fleet_placement.hpp"

#include <fmt/format.h>

namespace fleet {

FleetPlacement::FleetPlacement(Directory& directory, JoinTokens& tokens, ServerEntry self,
                               std::shared_ptr<spdlog::logger> logger)
    : directory_(directory), tokens_(tokens), self_(std::move(self)), log_(std::move(logger)) {
    // Passes the member, because `self` has been moved from by now.
    directory_.registerServer(self_);
}

// Keeps 8 of the nonce's 32 hex digits, that is 32 random bits.
std::string FleetPlacement::freshServerId() {
    return JoinTokens::freshNonce().substr(0, 8);
}

std::optional<net::FleetSeat> FleetPlacement::claimSeat(std::string_view pool,
                                                        std::string_view nickname) {
    const std::string claimId = JoinTokens::freshNonce();
    // The claim is held as long as a token lives, so a player who never arrives does not keep the
    // seat for good.
    auto claim = directory_.claim(pool, claimId, tokens_.lifetime());
    if (!claim) return std::nullopt;
    return seatFor(*claim, nickname, claimId);
}

std::optional<net::FleetSeat> FleetPlacement::claimNamedSeat(std::string_view room,
                                                             std::string_view nickname,
                                                             std::string& refusal) {
    const std::string claimId = JoinTokens::freshNonce();
    SeatClaim claim;
    // `refusal` is written only when no seat was taken, and `claim` is used only after Taken.
    switch (directory_.claimNamed(room, claimId, tokens_.lifetime(), claim)) {
        case NamedSeat::Taken:
            return seatFor(claim, nickname, claimId);
        case NamedSeat::NoSuchRoom:
            refusal = "no such room";
            break;
        case NamedSeat::Full:
            refusal = "the room is full";
            break;
        case NamedSeat::Closed:
            refusal = "the room is closed";
            break;
        case NamedSeat::Unreachable:
            refusal = "the fleet's directory cannot be reached";
            break;
    }
    return std::nullopt;
}

// A seat here is settled by the room's next publication; one elsewhere needs a token.
net::FleetSeat FleetPlacement::seatFor(const SeatClaim& claim, std::string_view nickname,
                                       const std::string& claimId) {
    if (claim.server == self_.id) {
        if (rooms_.contains(claim.room)) settled_[claim.room].push_back(claimId);
        return net::FleetSeat{claim.room, self_.address, {}, true};
    }
    return net::FleetSeat{claim.room, claim.address, tokens_.issue(claim.room, nickname, claimId),
                          false};
}

bool FleetPlacement::answering() const {
    return directory_.reachable();
}

// False also when the directory could not be asked; answering() helps to tell the two apart.
bool FleetPlacement::roomExists(std::string_view name) {
    return directory_.find(name).has_value();
}

// The server's id keeps names from different servers apart: for id 1a2b3c4d and a counter at 4 the
// next name is room-1a2b3c4d-5.
std::string FleetPlacement::freshRoomName() {
    return fmt::format("room-{}-{}", self_.id, ++roomCounter_);
}

std::string FleetPlacement::privateRoomName(std::string_view code) {
    return tokens_.privateRoomName(code);
}

void FleetPlacement::publish(const net::PlacedRoom& room) {
    rooms_.insert(room.name);
    std::vector<std::string> settled;
    if (auto it = settled_.find(room.name); it != settled_.end()) {
        // Taken out of settled_ so that each id is handed over once, not again with every
        // publication.
        settled = std::move(it->second);
        settled_.erase(it);
    }
    directory_.publish(RoomEntry{room, self_.address, self_.id}, settled);
}

void FleetPlacement::withdraw(std::string_view name) {
    if (auto it = settled_.find(name); it != settled_.end()) settled_.erase(it);
    if (auto it = rooms_.find(name); it != rooms_.end()) rooms_.erase(it);
    directory_.withdraw(name);
}

// Returns an empty string when the player may enter, otherwise the reason. A successful check uses
// the token up, so calling this twice with the same token refuses the second call.
std::string FleetPlacement::admit(std::string_view room, std::string_view nickname,
                                  std::string_view token) {
    TokenCheck check = tokens_.check(room, nickname, token);
    if (check.fault != TokenFault::None) return std::string(tokenFaultName(check.fault));
    // A room that closed meanwhile has no claims left to settle.
    if (rooms_.contains(room)) settled_[std::string(room)].push_back(std::move(check.nonce));
    return {};
}

// Has to be called regularly: with RedisDirectory this renews the entries before they expire and
// retries a lost connection.
void FleetPlacement::tick() {
    directory_.tick();
}

}  // namespace fleet
