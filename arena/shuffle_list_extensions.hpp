#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/random.hpp"

// Random picks and shuffles on lists.
namespace ShuffleListExtensions {

// Fisher-Yates from the back, with a generator of its own for this call (drawn from `source`).
template <class T>
std::vector<T>& Shuffle(std::vector<T>& list, engine::Random& source) {
    engine::Random random = source.fresh();
    std::size_t n = list.size();
    while (n > 1) {
        const auto k = static_cast<std::size_t>(random.range(0, static_cast<int>(n)));
        --n;
        std::swap(list[k], list[n]);
    }
    return list;
}

template <class T>
const T& RandomItem(const std::vector<T>& list, engine::Random& shared) {
    if (list.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
    return list[static_cast<std::size_t>(shared.range(0, static_cast<int>(list.size())))];
}

template <class T>
T RemoveRandom(std::vector<T>& list, engine::Random& shared) {
    if (list.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
    const auto index = static_cast<std::size_t>(shared.range(0, static_cast<int>(list.size())));
    T item = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return item;
}

}  // namespace ShuffleListExtensions
