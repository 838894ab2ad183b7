#pragma once

#include <charconv>
#include <cstdint>
#include <string>

// The check of a --seed value: a whole number from 0 to 2^64-1, written in digits (a minus
// sign would otherwise wrap around to a huge seed).
inline std::string seedFault(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return "the seed must be a whole number from 0 to 18446744073709551615";
    return {};
}
