#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Steps a lab that runs in real time (its step() sleeps a little) until `done` holds or
// `limit` has passed; returns whether it held.
template <class Lab>
bool stepUntil(Lab& lab, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        lab.step();
    }
    return true;
}

// Steps a real-time lab for `total`.
template <class Lab>
void stepFor(Lab& lab, std::chrono::milliseconds total) {
    const auto end = std::chrono::steady_clock::now() + total;
    while (std::chrono::steady_clock::now() < end) lab.step();
}

}  // namespace test_support
