#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The codes of private rooms: what a player reads out to a friend and the friend types.
namespace net::room_code {

// Capitals and digits without the look-alikes 0/O, 1/I/L: 31 signs, so six of them give
// about 887 million codes.
inline constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kLength = 6;

// Whether `c` can stand in a code once typed in capitals.
bool isCodeCharacter(char c);

// The code a player typed, as the server keeps it: white space around it dropped, letters in
// capitals. Nothing when what is left is not kLength signs of the alphabet.
std::optional<std::string> normalise(std::string_view typed);

// 32 random bits a draw; the default reads the operating system's random source.
using RandomSource = std::function<std::uint32_t()>;
std::uint32_t systemRandom();

// A code of kLength signs, each drawn evenly from the alphabet.
std::string draw(const RandomSource& random);

}  // namespace net::room_code
