#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "fleet/directory.hpp"
#include "fleet/join_tokens.hpp"
#include "net/room_placement.hpp"

namespace fleet {

// The room server's view of its fleet: seats claimed through the directory, tokens issued
// for the clients sent elsewhere and checked for the clients sent here, and the server's
// rooms published as they change. The directory and tokens must outlive it.
class FleetPlacement final : public net::RoomPlacement {
  public:
    FleetPlacement(Directory& directory, JoinTokens& tokens, ServerEntry self,
                   std::shared_ptr<spdlog::logger> logger);

    // A server id for this process: random, so that restarts never reuse one.
    static std::string freshServerId();

    std::optional<net::FleetSeat> claimSeat(std::string_view pool,
                                            std::string_view nickname) override;
    std::optional<net::FleetSeat> claimNamedSeat(std::string_view room, std::string_view nickname,
                                                 std::string& refusal) override;
    bool answering() const override;
    bool roomExists(std::string_view name) override;
    std::string freshRoomName() override;
    std::string privateRoomName(std::string_view code) override;
    void publish(const net::PlacedRoom& room) override;
    void withdraw(std::string_view name) override;
    std::string admit(std::string_view room, std::string_view nickname,
                      std::string_view token) override;
    void tick() override;

  private:
    net::FleetSeat seatFor(const SeatClaim& claim, std::string_view nickname,
                           const std::string& claimId);

    Directory& directory_;
    JoinTokens& tokens_;
    ServerEntry self_;
    std::shared_ptr<spdlog::logger> log_;
    std::uint64_t roomCounter_ = 0;
    std::set<std::string, std::less<>> rooms_;  // this server's, as published
    // Claims of this server's rooms whose clients came in, settled by the room's next
    // publication.
    std::map<std::string, std::vector<std::string>, std::less<>> settled_;
};

}  // namespace fleet
