#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "net/clock.hpp"

namespace net {

// The reliable messages one seat of a room was sent, numbered from 0 in sending order, of
// which the latest are kept: a client whose connection dropped says how many reached it and
// is sent the rest. Bytes are kept in one buffer, so a message costs a copy and no
// allocation of its own.
class SeatLog {
  public:
    void append(std::span<const std::uint8_t> message, TimePoint now);
    // Keeps the messages of the last `horizon` and at most `maxBytes`; looks at most once a
    // second unless the bytes are over, so that a message costs little more than its copy.
    void keepWithin(TimePoint now, Duration horizon, std::size_t maxBytes);
    // Forgets the messages sent before `horizon`.
    void forgetBefore(TimePoint horizon);
    // Forgets the oldest messages until at most `maxBytes` are kept.
    void trimTo(std::size_t maxBytes);

    // The number of the oldest message kept, and the one the next message gets.
    std::uint32_t first() const { return first_; }
    std::uint32_t next() const { return first_ + static_cast<std::uint32_t>(entries_.size()); }
    std::size_t bytes() const { return bytes_.size() - head_; }
    // Whether every message from `from` on is kept.
    bool holdsFrom(std::uint32_t from) const { return from >= first_ && from <= next(); }

    // Hands every kept message from `from` on to `use(bytes)`, in order.
    template <class Use>
    void replayFrom(std::uint32_t from, Use&& use) const {
        std::size_t offset = head_;
        for (std::uint32_t n = first_; n < next(); ++n) {
            const Entry& e = entries_[n - first_];
            if (n >= from) use(std::span<const std::uint8_t>(bytes_.data() + offset, e.size));
            offset += e.size;
        }
    }

  private:
    struct Entry {
        TimePoint at;
        std::uint32_t size;
    };
    void dropOldest();

    std::deque<Entry> entries_;
    std::vector<std::uint8_t> bytes_;
    std::size_t head_ = 0;  // bytes_[0, head_) belong to forgotten messages
    std::uint32_t first_ = 0;
    TimePoint prunedAt_{};
};

}  // namespace net
