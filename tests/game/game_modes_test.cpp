// The mode table: what the menu stores reads back as the mode it chose.
#include <gtest/gtest.h>

#include "match/game_modes.hpp"
#include "match/statics.hpp"

namespace {

TEST(GameModes, EveryModeStoredByNameReadsBackAsItsOwnRow) {
    for (const GameModeRules& mode : gameModes()) {
        Statics statics;
        ASSERT_TRUE(selectGameMode(statics, mode.name));
        EXPECT_EQ(&gameModeRules(statics), &mode) << mode.name;
    }
}

TEST(GameModes, ALaterChoiceReplacesTheEarlierAndAnUnknownNameChangesNothing) {
    Statics statics;
    selectGameMode(statics, "classic");
    selectGameMode(statics, "arena");
    EXPECT_EQ(statics.gameMode, 1);
    EXPECT_FALSE(statics.timeLimit);
    EXPECT_FALSE(selectGameMode(statics, "tag"));
    EXPECT_EQ(gameModeRules(statics).name, "arena");
}

}  // namespace
