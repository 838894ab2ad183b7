#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace soak {

// Members of a protocol client's room.
inline constexpr std::uint8_t kRoomSize = 4;

// What the clients of a soak did, counted from every thread.
struct Tally {
    std::atomic<std::uint64_t> connections{0};  // honest clients that reached the lobby
    std::atomic<std::uint64_t> churned{0};      // honest clients dropped and rejoined on purpose
    std::atomic<std::uint64_t> memberPlaysDone{0};  // members that played a full room's time out
    std::atomic<std::uint64_t> memberPlaysCut{0};   // members that churned out of a full room

    // Matches played out: a room's worth of members' plays.
    std::uint64_t matchesDone() const { return memberPlaysDone / kRoomSize; }
    std::atomic<std::uint64_t> gameMatchesDone{0};  // matches the game clients played out
    std::atomic<std::uint64_t> refusals{0};         // honest clients the server refused
    std::atomic<std::uint64_t> clientErrors{0};     // error lines in honest clients' logs
    std::atomic<std::uint64_t> junkPackets{0};      // malformed packets the rogues sent
    std::atomic<std::uint64_t> floodPackets{0};     // packets of the rogues' floods
};

// A log sink that counts the lines at error level and above into a tally.
class ErrorCounter final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit ErrorCounter(std::atomic<std::uint64_t>& errors) : errors_(errors) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (msg.level >= spdlog::level::err) ++errors_;
    }
    void flush_() override {}

  private:
    std::atomic<std::uint64_t>& errors_;
};

}  // namespace soak
