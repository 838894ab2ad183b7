#include "contact_tracker.hpp"

#include <algorithm>
#include <utility>

namespace physics {
namespace {

void orderSides(TouchingPair& p) {
    if (p.b.collider < p.a.collider) std::swap(p.a, p.b);
}

bool pairLess(const TouchingPair& x, const TouchingPair& y) {
    if (x.a.collider != y.a.collider) return x.a.collider < y.a.collider;
    return x.b.collider < y.b.collider;
}

bool samePair(const TouchingPair& x, const TouchingPair& y) {
    return x.a.collider == y.a.collider && x.b.collider == y.b.collider;
}

ContactEvent eventOf(const TouchingPair& p, ContactPhase phase) {
    return ContactEvent{p.kind, phase, p.a, p.b};
}

}  // namespace

void ContactTracker::update(std::vector<TouchingPair> touching, std::vector<ContactEvent>& out) {
    std::for_each(touching.begin(), touching.end(), orderSides);
    std::sort(touching.begin(), touching.end(), pairLess);
    touching.erase(std::unique(touching.begin(), touching.end(), samePair), touching.end());

    auto was = current_.begin();
    auto now = touching.begin();
    while (was != current_.end() || now != touching.end()) {
        if (now == touching.end() || (was != current_.end() && pairLess(*was, *now))) {
            out.push_back(eventOf(*was++, ContactPhase::End));
        } else if (was == current_.end() || pairLess(*now, *was)) {
            out.push_back(eventOf(*now++, ContactPhase::Begin));
        } else {
            if (now->kind == ContactKind::Trigger) out.push_back(eventOf(*now, ContactPhase::Stay));
            ++was;
            ++now;
        }
    }
    current_ = std::move(touching);
}

void ContactTracker::endContactsOf(ColliderId collider, std::vector<ContactEvent>& out) {
    const auto involves = [collider](const TouchingPair& p) {
        return p.a.collider == collider || p.b.collider == collider;
    };
    for (const TouchingPair& p : current_) {
        if (involves(p)) out.push_back(eventOf(p, ContactPhase::End));
    }
    current_.erase(std::remove_if(current_.begin(), current_.end(), involves), current_.end());
}

}  // namespace physics
