#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace soak {

// What the clients of a soak did, counted from every thread.
struct Tally {
    std::atomic<std::uint64_t> connections{0};  // honest clients that reached the lobby
    std::atomic<std::uint64_t> churned{0};      // honest clients dropped and rejoined on purpose
    std::atomic<std::uint64_t> matchesDone{0};  // rooms of four that played their time out
    std::atomic<std::uint64_t> matchesCut{
        0};  // whose counting member churned before the time was out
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
