#include "seat_log.hpp"

namespace net {

void SeatLog::append(std::span<const std::uint8_t> message, TimePoint now) {
    entries_.push_back({now, static_cast<std::uint32_t>(message.size())});
    bytes_.insert(bytes_.end(), message.begin(), message.end());
}

void SeatLog::keepWithin(TimePoint now, Duration horizon, std::size_t maxBytes) {
    if (bytes() <= maxBytes && now - prunedAt_ < std::chrono::seconds(1)) return;
    prunedAt_ = now;
    forgetBefore(now - horizon);
    trimTo(maxBytes);
}

void SeatLog::forgetBefore(TimePoint horizon) {
    while (!entries_.empty() && entries_.front().at < horizon) dropOldest();
}

void SeatLog::trimTo(std::size_t maxBytes) {
    while (!entries_.empty() && bytes() > maxBytes) dropOldest();
}

// The forgotten bytes are given back once they are most of the buffer, so that dropping
// stays cheap on average.
void SeatLog::dropOldest() {
    head_ += entries_.front().size;
    entries_.pop_front();
    ++first_;
    if (entries_.empty()) {
        bytes_.clear();
        head_ = 0;
    } else if (head_ > bytes_.size() / 2) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

}  // namespace net
