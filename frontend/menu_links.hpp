#pragma once

#include <string_view>

// The two links the menu opens: the publisher's other game, and the second link button.
namespace menu_links {
inline constexpr std::string_view kSisterGame = "https://example.com/games/brawl-sister";
inline constexpr std::string_view kAdLink = "https://example.com/brawl";
}  // namespace menu_links
