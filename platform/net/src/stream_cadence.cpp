/*
 * Gives each room a tick phase when it is first seen, and tracks one hold per room for the records
 * relayed in it. `relayed` opens a hold, `holding` and `releasing` report which side of its
 * deadline the room is on, and `releaseDue` closes it, so packets have to be sent between
 * `releasing` turning true and that call. All of this hangs on the `ticks_` entry keyed by the
 * room's address, which `forget` drops.
 */
#include "stream_cadence.hpp"

#include <algorithm>
#include <cmath>

#include "room.hpp"

namespace net {

namespace {

// Successive multiples of the golden ratio, modulo one, spread over [0, 1) as evenly as any
// sequence can without knowing how many rooms will come.
double spreadFraction(std::uint64_t index) {
    // Index 0 gives 0, 1 gives about 0.618, 2 about 0.236 and 3 about 0.854: each new room lands
    // in a gap between earlier ones, and no existing phase has to move.
    constexpr double kGoldenFraction = 0.6180339887498949;
    double whole = 0;
    return std::modf(static_cast<double>(index) * kGoldenFraction, &whole);
}

}  // namespace

StreamCadence::StreamCadence(Duration period, Duration hold, Duration rephaseInterval,
                             TimePoint epoch)
    : period_(period), hold_(hold), rephaseInterval_(rephaseInterval), epoch_(epoch) {}

// Finds the room's entry or creates it with the next serial and phase. References to
// `unordered_map` elements survive rehashing, so the result stays usable until the entry is
// erased.
StreamCadence::Tick& StreamCadence::tickOf(const Room& room, TimePoint now) {
    auto [it, added] = ticks_.try_emplace(&room);
    if (added) {
        it->second.serial = roomsSeen_++;
        const double fraction = spreadFraction(it->second.serial);
        it->second.phase = std::chrono::duration_cast<Duration>(period_ * fraction);
        // With a zero interval, an entry put back by `dueForRephase` would be due again at once
        // and its loop would not end.
        if (rephaseInterval_ > Duration{0})
            rephases_.push_back({now + rephaseInterval_, &room, it->second.serial});
    }
    return it->second;
}

// Needs a non-zero period, since it divides by it.
Duration StreamCadence::delayToNextTick(const Room& room, TimePoint now) {
    const Tick& tick = tickOf(room, now);
    const Duration sinceOrigin = now - (epoch_ + tick.phase);
    // `%` keeps the sign of a negative operand, so the period is added before the second `%`. With
    // period 50, phase 30 and now 10 past the epoch: -20 becomes 30, and the wait is 20, up to the
    // tick at 30.
    const Duration into = ((sinceOrigin % period_) + period_) % period_;
    return into == Duration{0} ? Duration{0} : period_ - into;
}

void StreamCadence::relayed(const Room& room, ActorNumber sender, TimePoint now) {
    if (!enabled()) return;
    Tick& tick = tickOf(room, now);
    tick.lastRecordAt = now;
    if (!tick.open) {
        tick.open = true;
        // Set by the first record of a hold and not pushed back by later ones, so a steady flow of
        // senders cannot delay the packets beyond `hold_`.
        tick.holdUntil = now + hold_;
        tick.senders.clear();
        open_.push_back(&room);
    }
    if (std::find(tick.senders.begin(), tick.senders.end(), sender) == tick.senders.end())
        tick.senders.push_back(sender);
    // Everyone's tick is in: nothing is gained by waiting longer.
    if (tick.senders.size() >= room.members().size()) tick.holdUntil = now;
}

bool StreamCadence::holding(const Room& room, TimePoint now) const {
    const auto it = ticks_.find(&room);
    return it != ticks_.end() && it->second.open && now < it->second.holdUntil;
}

bool StreamCadence::streaming(const Room& room, TimePoint now) const {
    const auto it = ticks_.find(&room);
    // A default `TimePoint` marks a room that has an entry but has had no record yet.
    return it != ticks_.end() && it->second.lastRecordAt != TimePoint{} &&
           now - it->second.lastRecordAt <= longestWait();
}

bool StreamCadence::releasing(const Room& room, TimePoint now) const {
    const auto it = ticks_.find(&room);
    return it != ticks_.end() && it->second.open && now >= it->second.holdUntil;
}

void StreamCadence::releaseDue(TimePoint now) {
    std::size_t kept = 0;
    for (const Room* room : open_) {
        auto it = ticks_.find(room);
        if (it == ticks_.end()) continue;
        if (now >= it->second.holdUntil) {
            it->second.open = false;
        } else {
            // Compacts in place: `kept` never runs ahead of the element being read, so no unread
            // room is overwritten.
            open_[kept++] = room;
        }
    }
    open_.resize(kept);
}

const std::vector<const Room*>& StreamCadence::dueForRephase(TimePoint now) {
    due_.clear();
    while (!rephases_.empty() && rephases_.front().at <= now) {
        const Rephase next = rephases_.front();
        rephases_.pop_front();
        const auto it = ticks_.find(next.room);
        // A missing entry means the room was forgotten; a different serial means another room now
        // lives at that address and has its own entry in the queue.
        if (it == ticks_.end() || it->second.serial != next.serial) continue;
        due_.push_back(next.room);
        // Counting from `now` instead of `next.at` reports a room once after a long pause, not
        // once per missed interval, and appending keeps the queue in time order as long as `now`
        // does not go back.
        rephases_.push_back({now + rephaseInterval_, next.room, next.serial});
    }
    return due_;
}

void StreamCadence::forget(const Room& room) {
    // The room's `rephases_` entry stays queued; `dueForRephase` drops it when its time comes.
    ticks_.erase(&room);
    std::erase(open_, &room);
}

}  // namespace net
