/*
 * Exercises the settings store through its public calls: typed writes and reads, fallbacks,
 * deletes, and reads of a key as another type than it was written. The fixture opens a store in a
 * new temporary folder for each test, and the parameterised suite reuses that fixture with one
 * writing function per case. The remaining tests open their own stores, to check what persists
 * after closing, what a missing folder gives, and how a store without a file behaves.
 */
#include "store/settings_store.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "store/data_directory.hpp"
#include "store_test_support.hpp"

namespace store {
namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    // The order of these three members matters. The store is built from the folder and the logger,
    // and since members are destroyed in reverse it is closed before its folder is removed.
    testing::TempDirectory directory;
    testing::LogRecorder log{"store-test"};
    SettingsStore store = testing::openStore(directory.path(), log.logger);
};

TEST_F(SettingsStoreTest, ValuesReadBackAndOverwrite) {
    EXPECT_EQ(store.setInt("music", 1), StoreStatus::ok);
    EXPECT_EQ(store.setFloat("volume", 0.25f), StoreStatus::ok);
    EXPECT_EQ(store.setString("PlayerName", "Zoë"), StoreStatus::ok);
    EXPECT_EQ(store.getInt("music"), 1);
    EXPECT_FLOAT_EQ(store.getFloat("volume"), 0.25f);
    EXPECT_EQ(store.getString("PlayerName"), "Zoë");

    // Zero and the empty string are also what an absent key reads as, so the checks below need
    // hasKey and a non-empty fallback to tell a stored empty value from a missing one.
    store.setInt("music", 0);
    store.setString("PlayerName", "");
    EXPECT_EQ(store.getInt("music"), 0);
    EXPECT_TRUE(store.hasKey("PlayerName"));
    EXPECT_EQ(store.getString("PlayerName", "fallback"), "");
}

TEST_F(SettingsStoreTest, AbsentKeysReadZeroEmptyOrTheFallback) {
    EXPECT_FALSE(store.hasKey("best"));
    EXPECT_EQ(store.getInt("best"), 0);
    EXPECT_EQ(store.getFloat("best"), 0.0f);
    EXPECT_EQ(store.getString("best"), "");
    EXPECT_EQ(store.getInt("xQuality", 3), 3);
    EXPECT_EQ(store.getString("PlayerName", "guest"), "guest");
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAll) {
    store.setInt("ver0.1", 1);
    store.setInt("sound", 1);
    store.setString("PlayerName", "a");

    EXPECT_EQ(store.deleteKey("sound"), StoreStatus::ok);
    EXPECT_FALSE(store.hasKey("sound"));
    EXPECT_TRUE(store.hasKey("ver0.1"));
    // Deleting a key that was never written counts as success, so callers need not look first.
    EXPECT_EQ(store.deleteKey("never-written"), StoreStatus::ok);

    EXPECT_EQ(store.deleteAll(), StoreStatus::ok);
    EXPECT_FALSE(store.hasKey("ver0.1"));
    EXPECT_FALSE(store.hasKey("PlayerName"));
}

TEST_F(SettingsStoreTest, KeysAndValuesAreDataNeverSql) {
    // Pasted into a statement, this text would close the quoted value and drop the table. It is
    // used as both key and value, because both reach the database.
    const std::string hostile = "x'); DROP TABLE settings; --";
    EXPECT_EQ(store.setString(hostile, hostile), StoreStatus::ok);
    EXPECT_EQ(store.getString(hostile), hostile);
    // A later write and read show that the settings table is still in place.
    store.setInt("after", 5);
    EXPECT_EQ(store.getInt("after"), 5);
}

// One write to "key" and what each of the three getters must then return for it. `write` takes the
// store as an argument because the cases are built before a fixture has opened one.
struct TypeMixCase {
    const char* name;
    std::function<void(SettingsStore&)> write;
    int asInt;
    float asFloat;
    std::string asString;
};

// Adds only the parameter interface, as SettingsStoreTest already brings the ::testing::Test base,
// which must not be inherited twice.
class SettingsStoreTypeMix : public SettingsStoreTest,
                             public ::testing::WithParamInterface<TypeMixCase> {};

// The three reads follow a single write, so they also show that reading a value as one type does
// not change what the next getter sees.
TEST_P(SettingsStoreTypeMix, ReadsFollowTheDocumentedConversions) {
    const TypeMixCase& mix = GetParam();
    mix.write(store);
    EXPECT_EQ(store.getInt("key"), mix.asInt);
    EXPECT_FLOAT_EQ(store.getFloat("key"), mix.asFloat);
    EXPECT_EQ(store.getString("key"), mix.asString);
}

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Float to int drops the fraction toward zero, so -2.9 gives -2 and not -3. 1e20 is far beyond
// 2147483647 and must clamp, since a plain C++ cast of it is undefined. kIntMin is a power of two,
// so its float form is exact. Text never turns into a number, even "12", and numbers read as empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Conversions, SettingsStoreTypeMix,
    ::testing::Values(
        TypeMixCase{"float_truncates", [](SettingsStore& s) { s.setFloat("key", 2.9f); }, 2, 2.9f,
                    ""},
        TypeMixCase{"negative_float_truncates_toward_zero",
                    [](SettingsStore& s) { s.setFloat("key", -2.9f); }, -2, -2.9f, ""},
        TypeMixCase{"huge_float_clamps", [](SettingsStore& s) { s.setFloat("key", 1e20f); },
                    kIntMax, 1e20f, ""},
        TypeMixCase{"int_converts", [](SettingsStore& s) { s.setInt("key", kIntMin); }, kIntMin,
                    static_cast<float>(kIntMin), ""},
        TypeMixCase{"numeric_text_is_not_parsed",
                    [](SettingsStore& s) { s.setString("key", "12"); }, 0, 0.0f, "12"},
        TypeMixCase{"nan_reads_as_fallback",
                    [](SettingsStore& s) { s.setFloat("key", std::nanf("")); }, 0, 0.0f, ""},
        TypeMixCase{"last_write_sets_the_type",
                    [](SettingsStore& s) {
                        // The same key changes from text to int: the int reads back as 4 and
                        // nothing of the old text remains for getString.
                        s.setString("key", "text");
                        s.setInt("key", 4);
                    },
                    4, 4.0f, ""}),
    testing::CaseName());

// The inner scope closes the first store, so the second has to find the values in the file. "gone"
// is written and deleted before that, to show that a deletion persists as well.
TEST(SettingsStoreFile, WritesSurviveReopening) {
    testing::TempDirectory directory;
    testing::LogRecorder log{"store-test"};
    {
        auto store = testing::openStore(directory.path(), log.logger);
        store.setInt("best", 7);
        store.setFloat("sensitivity", 1.5f);
        store.setString("PlayerName", "Kit");
        store.setInt("gone", 1);
        store.deleteKey("gone");
    }
    auto reopened = testing::openStore(directory.path(), log.logger);
    EXPECT_EQ(reopened.getInt("best"), 7);
    EXPECT_FLOAT_EQ(reopened.getFloat("sensitivity"), 1.5f);
    EXPECT_EQ(reopened.getString("PlayerName"), "Kit");
    EXPECT_FALSE(reopened.hasKey("gone"));
    EXPECT_EQ(reopened.file(), settingsFilePath(directory.path()));
    EXPECT_TRUE(testing::passesIntegrityCheck(reopened.file()));
}

TEST(SettingsStoreFile, MissingDirectoryGivesAStatus) {
    testing::TempDirectory directory;
    testing::LogRecorder log{"store-test"};
    // The subfolder is never created. The failure must come back as a status with no store, and
    // open must not make the folder itself.
    auto opened = SettingsStore::open({directory.path() / "missing", log.logger});
    EXPECT_EQ(opened.status, StoreStatus::directoryUnavailable);
    EXPECT_FALSE(opened.store.has_value());
}

TEST(SettingsStoreFile, InMemoryStoreWorksWithoutAFile) {
    testing::LogRecorder log{"store-test"};
    auto opened = SettingsStore::openInMemory(log.logger);
    ASSERT_TRUE(opened.store.has_value());
    opened.store->setInt("vibration", 1);
    EXPECT_EQ(opened.store->getInt("vibration"), 1);
    // An empty path is how a caller can tell that nothing is kept on disk.
    EXPECT_TRUE(opened.store->file().empty());
}

}  // namespace
}  // namespace store
