/*
 * Damages a settings file in several ways and checks that opening the store moves it aside
 * unchanged and starts an empty one in its place. Each damage case is a function that writes a bad
 * file at the store's path; the fixture then opens the store with a fixed clock, which makes the
 * name of the moved file predictable. A separate test covers the write-ahead log beside the file
 * and two damages in the same second.
 */
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/data_directory.hpp"
#include "store/settings_store.hpp"
#include "store_test_support.hpp"

namespace store {
namespace {

using std::chrono::system_clock;

// 2024-01-31 23:59:59 UTC, so the set-aside names are known in advance.
const system_clock::time_point kDamageTime = system_clock::from_time_t(1706745599);

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeGarbage(const std::filesystem::path& file) {
    writeFile(file, std::string(3000, '\x5a') + "not a database");
}

// A real store, large enough to span several pages, with one page in the middle overwritten.
void writeStoreWithDamagedPage(const std::filesystem::path& file) {
    // A recorder of its own keeps this preparation out of the log the test later searches for the
    // damage message.
    testing::LogRecorder quiet{"store-test"};
    {
        // The inner scope closes the store before its file is read and altered as raw bytes.
        auto store = testing::openStore(file.parent_path(), quiet.logger);
        for (int i = 0; i < 300; ++i)
            store.setString("key" + std::to_string(i), std::string(60, 'v'));
    }
    std::string bytes = readFile(file);
    // Makes sure that the replaced range, bytes 8192 to 12287, lies wholly inside the file with
    // more data after it. Otherwise the replacement would lengthen the file or hit its end.
    ASSERT_GT(bytes.size(), 3u * 4096u);
    bytes.replace(2 * 4096, 4096, std::string(4096, '\x01'));
    writeFile(file, bytes);
}

// Somebody else's database in our file name: not a store we may write into.
void writeForeignDatabase(const std::filesystem::path& file) {
    sqlite3* connection = nullptr;
    sqlite3_open(file.c_str(), &connection);
    // The table has the store's name but other columns, so the file is sound SQLite and only its
    // schema gives it away.
    sqlite3_exec(connection, "CREATE TABLE settings (id INTEGER, blob BLOB)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(connection);
}

struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
};

class StoreRecovery : public ::testing::TestWithParam<DamageCase> {
  protected:
    StoreOpenResult openWithFixedClock() {
        return SettingsStore::open({directory.path(), log.logger, [] { return kDamageTime; }});
    }

    testing::TempDirectory directory;
    testing::LogRecorder log{"store-test"};
    // Initialised from `directory`, which must therefore stay declared above it.
    std::filesystem::path file = settingsFilePath(directory.path());
};

TEST_P(StoreRecovery, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    GetParam().damage(file);
    // Read before opening, since the open moves the file away and puts a new one under its name.
    const std::string damagedBytes = readFile(file);

    auto opened = openWithFixedClock();

    ASSERT_EQ(opened.status, StoreStatus::ok);
    EXPECT_EQ(opened.setAsideFile, directory.path() / "settings.sqlite.damaged-20240131T235959Z");
    // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of raw bytes.
    EXPECT_TRUE(readFile(opened.setAsideFile) == damagedBytes) << "set-aside copy differs";
    EXPECT_TRUE(log.contains("is damaged"));
    EXPECT_TRUE(log.contains(opened.setAsideFile.string()));
    // The damaged-page case did write key1, so finding it here would mean old content was carried
    // over.
    EXPECT_FALSE(opened.store->hasKey("key1"));
    EXPECT_EQ(opened.store->setInt("best", 3), StoreStatus::ok);
    EXPECT_EQ(opened.store->getInt("best"), 3);
}

INSTANTIATE_TEST_SUITE_P(Damage, StoreRecovery,
                         ::testing::Values(DamageCase{"not_a_database", writeGarbage},
                                           DamageCase{"damaged_page", writeStoreWithDamagedPage},
                                           DamageCase{"foreign_schema", writeForeignDatabase}),
                         testing::CaseName());

// Uses the parameterised fixture as a plain one, so GetParam must not be called here.
TEST_F(StoreRecovery, JournalsTravelWithTheDamagedFileAndEarlierCopiesAreKept) {
    writeGarbage(file);
    writeFile(file.string() + "-wal", "stale log");
    auto first = openWithFixedClock();
    ASSERT_EQ(first.status, StoreStatus::ok);
    // Closes the first store before its file is overwritten below.
    first.store.reset();

    writeGarbage(file);
    auto second = openWithFixedClock();
    ASSERT_EQ(second.status, StoreStatus::ok);

    // Both opens see the same fixed second, so the timestamp alone would give equal names and the
    // second move could overwrite the first copy.
    EXPECT_NE(first.setAsideFile, second.setAsideFile);
    EXPECT_TRUE(std::filesystem::exists(first.setAsideFile));
    EXPECT_TRUE(std::filesystem::exists(second.setAsideFile));
    EXPECT_EQ(readFile(first.setAsideFile.string() + "-wal"), "stale log");
}

}  // namespace
}  // namespace store
