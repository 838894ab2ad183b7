#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

// Text that came from outside (a player, a file, the command line) and is shown to others or
// written to logs and reports: it must be UTF-8 without control characters, or a log line
// could be rewritten by an escape sequence and a JSON writer would refuse it.

// Why `text` is not fit to be a name as it stands ("is not valid UTF-8", "holds a control
// character"); empty when it is.
std::string_view textFault(std::string_view text);

// `text` with every invalid UTF-8 sequence and every control character replaced by U+FFFD.
std::string cleanText(std::string_view text);

// cleanText, then cut to at most `maxBytes` without splitting a character.
std::string cleanName(std::string_view text, std::size_t maxBytes);

// The longest prefix of at most `limit` bytes that does not split a UTF-8 sequence.
std::size_t utf8Prefix(std::string_view text, std::size_t limit);

// `text` safe to quote in a log line: control characters and bytes that are not UTF-8 are
// written as \xNN, and a backslash as two.
std::string escaped(std::string_view text);

}  // namespace net
