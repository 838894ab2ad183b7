#pragma once

#include <optional>

// One field of an owner's streamed record that the other devices also change on their own
// copy, from the RPCs every device runs (the carry fields: each device lifts, throws and frees
// the fighters itself). The owner's record overwrites the copy; but a record the owner wrote
// before it heard of such a change (the two devices' records crossing on the network, which
// aligned stream ticks make happen every time) would undo the change here and replay a stale
// carry state. The guard tells the two apart: while the owner's value stands where its last
// record left it, a value changed here is kept for a short hold, so that the owner can hear
// and echo it; a new value from the owner is always taken, and so is its old value once the
// hold is over (the owner decided otherwise).
template <class T>
class CrossingGuard {
  public:
    // How long (seconds) a change made here stands against the owner's unchanged value.
    static constexpr double kHold = 0.5;

    // The value the copy keeps, holding `local`, when the owner's record says `remote` at `now`.
    T settle(T local, T remote, double now) {
        const bool ownerMoved = !lastRemote_ || *lastRemote_ != remote;
        lastRemote_ = remote;
        if (ownerMoved || local == remote) return take(remote);
        if (!keptSince_) keptSince_ = now;
        return now - *keptSince_ < kHold ? local : take(remote);
    }

  private:
    T take(T remote) {
        keptSince_.reset();
        return remote;
    }

    std::optional<T> lastRemote_;
    std::optional<double> keptSince_;
};
