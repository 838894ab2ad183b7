#pragma once

#include <string>
#include <string_view>

namespace net {

// 128 random bits from the operating system, as 32 hexadecimal digits: what a client shows
// to take its seat back after its connection dropped. Never logged.
std::string newSeatSecret();

// Compares in time that does not depend on where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace net
