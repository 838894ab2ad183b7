// The leaderboards' configuration: what a bad file is refused for.
#include <gtest/gtest.h>

#include "game_services/board_config.hpp"

namespace game_services {
namespace {

// Both the order and the values have to survive the reading. The list is checked with fatal
// asserts first, because the lines after them index into it.
TEST(BoardConfig, AGoodListIsReadInOrder) {
    std::string error;
    const auto boards = parseBoardConfig(
        R"({"boards": [{"id": "brawl.classic", "maxScore": 503}, {"id": "b", "maxScore": 1}]})",
        error);
    ASSERT_TRUE(boards) << error;
    ASSERT_EQ(boards->size(), 2u);
    EXPECT_EQ((*boards)[0].id, "brawl.classic");
    EXPECT_EQ((*boards)[0].maxScore, 503);
}

// Each text breaks one rule, and the error has to name the entry by its position: the repeated id
// is blamed on boards[1], the later of the two. For maxScore, zero, the fraction 2.5 and
// 99999999999, which does not fit in 32 bits, are all refused.
TEST(BoardConfig, ABadFileIsRefusedNamingTheField) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"{", "not JSON"},
        {R"({"boards": {}})", "boards: a list"},
        {R"({"boards": [3]})", "boards[0]: an object"},
        {R"({"boards": [{"id": "a", "maxScore": 5, "x": 1}]})", "boards[0]: no unknown key 'x'"},
        {R"({"boards": [{"id": "", "maxScore": 5}]})", "boards[0]: id"},
        {R"({"boards": [{"id": "a b", "maxScore": 5}]})", "boards[0]: id"},
        {R"({"boards": [{"id": "a", "maxScore": 5}, {"id": "a", "maxScore": 5}]})",
         "boards[1]: id: not a repeated one"},
        {R"({"boards": [{"id": "a", "maxScore": 0}]})", "boards[0]: maxScore"},
        {R"({"boards": [{"id": "a", "maxScore": 2.5}]})", "boards[0]: maxScore"},
        {R"({"boards": [{"id": "a", "maxScore": 99999999999}]})", "boards[0]: maxScore"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseBoardConfig(c.json, error)) << c.json;
        // The expected text may stand anywhere in the error, so wording around it can change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave " << error;
    }
}

}  // namespace
}  // namespace game_services
