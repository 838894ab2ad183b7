#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text typed by players is UTF-8; limits and deletion count code points, not bytes, so that a
// name is never cut inside a character.
namespace ui::utf8 {

std::size_t codePointCount(std::string_view text);
// The longest prefix of `text` holding at most `limit` code points.
std::string_view prefix(std::string_view text, std::size_t limit);
// Removes the last code point (with any continuation bytes); nothing for empty text.
void popBack(std::string& text);
// `text` without malformed sequences (stray continuation bytes, truncated or overlong
// sequences, surrogates, values past U+10FFFF) and without control characters, which a
// one-line field cannot show. Keyboard input passes through it before it reaches a field.
std::string sanitized(std::string_view text);

}  // namespace ui::utf8
