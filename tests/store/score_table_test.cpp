// Best scores by name per board, in a file of their own.
#include <gtest/gtest.h>

#include <string>

#include "store/score_table.hpp"
#include "support/temp_directory.hpp"

namespace store {
namespace {

// Opens the table at one fixed file name inside `dir`, so a second call with the same folder
// reopens the same file. EXPECT does not stop a test, so callers still ASSERT the returned pointer
// before using it.
std::unique_ptr<ScoreTable> openIn(const test_support::TempDirectory& dir) {
    std::string error;
    auto table = ScoreTable::open(dir.path() / "scores.sqlite", error);
    EXPECT_TRUE(table) << error;
    return table;
}

// The inner scope destroys the first table, so the later reads can only come from the file. Ann's
// 80 must not replace her 144, while Ben's 200 must replace his 90.
TEST(ScoreTable, EachNameKeepsItsBestPerBoardAndTheFileOutlivesTheTable) {
    test_support::TempDirectory dir("score-table");
    {
        auto table = openIn(dir);
        ASSERT_TRUE(table);
        for (const auto& [board, name, score] : {std::tuple{"classic", "Ann", 144},
                                                 {"classic", "Ben", 90},
                                                 {"classic", "Ann", 80},
                                                 {"classic", "Ben", 200},
                                                 {"arena", "Ann", 5},
                                                 {"classic", "'); DROP TABLE scores;--", 7}})
            ASSERT_TRUE(table->report(board, name, score));
    }
    auto reopened = openIn(dir);
    ASSERT_TRUE(reopened);
    const auto rows = reopened->top("classic", 0, 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Ben");
    EXPECT_EQ(rows[0].score, 200);
    EXPECT_EQ(rows[1].name, "Ann");
    EXPECT_EQ(rows[1].score, 144);
    // The hostile name comes third with its 7: it was stored as plain text, and the scores table
    // is still there to be read.
    EXPECT_EQ(rows[2].score, 7);
    EXPECT_EQ(reopened->top("arena", 0, 10).size(), 1u);
    // Skipping one row and taking one gives second place, Ann behind Ben.
    EXPECT_EQ(reopened->top("classic", 1, 1).at(0).name, "Ann");
    EXPECT_TRUE(reopened->top("unknown", 0, 10).empty());
}

// With 100 kept, 120 names report scores 0 to 119. The lowest twenty, 0 to 19, fall out, which
// leaves 119 at the front and 20 at the back.
TEST(ScoreTable, ABoardKeepsOnlyItsBestHundred) {
    test_support::TempDirectory dir("score-table");
    auto table = openIn(dir);
    ASSERT_TRUE(table);
    for (int i = 0; i < ScoreTable::kKeptPerBoard + 20; ++i)
        ASSERT_TRUE(table->report("classic", "p" + std::to_string(i), i));
    const auto rows = table->top("classic", 0, 1000);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(ScoreTable::kKeptPerBoard));
    EXPECT_EQ(rows.front().score, ScoreTable::kKeptPerBoard + 19);
    EXPECT_EQ(rows.back().score, 20);
    EXPECT_TRUE(table->report("classic", "late", 3)) << "a score below the kept ones is no error";
    // Row 99 counted from zero is the last one kept. It still holds 20, so the late score of 3
    // pushed nothing out.
    EXPECT_EQ(table->top("classic", 99, 5).at(0).score, 20);
}

TEST(ScoreTable, AFileThatIsNotADatabaseIsRefusedWithTheReason) {
    test_support::TempDirectory dir("score-table");
    dir.write("scores.sqlite", std::string(4096, 'x'));
    std::string error;
    EXPECT_FALSE(ScoreTable::open(dir.path() / "scores.sqlite", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace store
