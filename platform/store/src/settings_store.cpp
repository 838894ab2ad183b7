/*
 * Stores typed settings in one SQLite table and decides at opening whether a file may be used.
 * attemptOpen checks the file, its integrity and its schema before writing to it, and reports
 * ready, damaged or failed. SettingsStore::open moves a damaged file aside and tries once more,
 * but leaves a file in place after other failures. Once open, setters go through Impl::write and
 * getters through Impl::read, sharing one set of prepared statements, and the stored type of a
 * value decides how a getter converts it.
 */
#include "store/settings_store.hpp"

#include <cassert>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "sqlite_connection.hpp"
#include "store/data_directory.hpp"
#include "store_file_recovery.hpp"

namespace store {

namespace {

// Journal mode: WAL. With synchronous=FULL a WAL commit is one append and one fsync of the
// log, and it survives power loss as well as a killed process. The rollback journal (DELETE)
// needs several fsyncs per commit and, after a power loss, can even bring back the journal it
// deleted unless the directory is synced as well. The WAL side files are checkpointed away
// when the store closes and are moved aside together with a damaged store.
constexpr std::string_view kJournalMode = "PRAGMA journal_mode=WAL";
constexpr std::string_view kSynchronous = "PRAGMA synchronous=FULL";
// The same name is spelled out in the SQL below, so a change has to be made in all of these
// strings.
constexpr std::string_view kTableName = "settings";
// The escape makes the underscore literal, since a bare one in LIKE matches any character.
// SQLite's own sqlite_ objects are left out, while a table called "sqlitex" is still listed.
constexpr std::string_view kSchemaObjects =
    "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
// Gives no rows, rather than an error, when the table does not exist yet.
constexpr std::string_view kSettingsColumns = "SELECT name FROM pragma_table_info('settings')";
// The value column has no declared type, so SQLite keeps each value as it was bound. The getters
// depend on this: a TEXT or REAL column would convert integers on the way in.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr std::string_view kUpsert = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";
constexpr std::string_view kSelect = "SELECT value FROM settings WHERE key = ?1";
constexpr std::string_view kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr std::string_view kDeleteAll = "DELETE FROM settings";
// How long SQLite waits for a lock held by another connection before it reports the database as
// busy.
constexpr int kBusyTimeoutMs = 1000;

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
int primaryCode(int code) {
    return code & 0xff;
}

// Codes that say the file is not a usable settings store (as opposed to not reachable).
bool meansDamage(int code) {
    const int primary = primaryCode(code);
    // SQLITE_ERROR is included because it is what preparing a statement returns when a table or
    // column it names is absent.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

// Numbers written by someone else may lie outside our types; converting those is undefined.
int clampToInt(double value) {
    // A double holds both int limits exactly, so the comparisons are exact: 3e9 gives 2147483647.
    // NaN would pass both tests and reach the cast, so callers must filter it out first.
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (value <= lowest) return std::numeric_limits<int>::min();
    if (value >= highest) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// Values beyond the float range, infinities included, become the largest finite float of the same
// sign: 1e300 gives the maximum. NaN is for the caller to exclude.
float clampToFloat(double value) {
    constexpr double highest = std::numeric_limits<float>::max();
    if (value >= highest) return std::numeric_limits<float>::max();
    if (value <= -highest) return std::numeric_limits<float>::lowest();
    return static_cast<float>(value);
}

}  // namespace

struct SettingsStore::Impl {
    std::filesystem::path file;
    std::shared_ptr<spdlog::logger> logger;
    // Must stay ahead of the statements: members are destroyed in reverse order, and the
    // statements have to be finalised before the connection closes.
    detail::Connection connection;
    detail::Statement upsert;
    detail::Statement select;
    detail::Statement remove;
    detail::Statement removeAll;

    // Prepares all four before testing them, so that firstPrepareError can then go through the
    // whole set.
    bool prepareStatements() {
        upsert = detail::Statement(connection.get(), kUpsert);
        select = detail::Statement(connection.get(), kSelect);
        remove = detail::Statement(connection.get(), kDelete);
        removeAll = detail::Statement(connection.get(), kDeleteAll);
        return upsert.valid() && select.valid() && remove.valid() && removeAll.valid();
    }

    int firstPrepareError() const {
        for (const auto* statement : {&upsert, &select, &remove, &removeAll}) {
            if (!statement->valid()) return statement->prepareCode();
        }
        return SQLITE_OK;
    }

    // SQLite keeps the message of the latest call on the connection, so read it straight after the
    // failure, before another call replaces it.
    std::string lastError() const { return sqlite3_errmsg(connection.get()); }

    // Runs a statement that returns no rows; each run is its own committed transaction.
    StoreStatus run(detail::Statement& statement, std::string_view key) {
        // The parameters must already be bound; run only steps the statement and turns its result
        // into a status.
        detail::StatementUse use(statement);
        const int code = statement.step();
        if (code == SQLITE_DONE) return StoreStatus::ok;
        logger->error("settings store: write of key '{}' failed: {}", key, lastError());
        return StoreStatus::writeFailed;
    }

    // The key is always parameter 1, and `bindValue` has to fill parameter 2. The setters differ
    // only in that callback, and so in the type that is stored.
    StoreStatus write(std::string_view key, auto bindValue) {
        upsert.bindText(1, key);
        bindValue(upsert);
        return run(upsert, key);
    }

    // Calls `onRow(statement)` with the key's row; false when the key is absent or the read
    // failed.
    template <class OnRow>
    bool read(std::string_view key, OnRow onRow) {
        detail::StatementUse use(select);
        select.bindText(1, key);
        const int code = select.step();
        if (code == SQLITE_ROW) {
            // The row is current only during this call, so the callback must copy out what it
            // wants to keep.
            onRow(select);
            return true;
        }
        // SQLITE_DONE without a row simply means that the key is absent, which is not worth a log
        // line. Other codes are logged, yet the caller sees the same false and keeps its fallback.
        if (code != SQLITE_DONE) {
            logger->warn("settings store: read of key '{}' failed: {}", key, lastError());
        }
        return false;
    }
};

namespace {

// The difference decides the fate of the file: open moves a damaged one aside, but leaves a failed
// one where it is, since a lock or a permission problem says nothing about its contents.
enum class Outcome { ready, damaged, failed };

// The two check functions also return this type, with a null impl even when ready; attemptOpen is
// the one that fills it in.
struct Attempt {
    Outcome outcome = Outcome::failed;
    std::unique_ptr<SettingsStore::Impl> impl;
    std::string reason;
};

Attempt failedAttempt(Outcome outcome, std::string reason) {
    return {outcome, nullptr, std::move(reason)};
}

// quick_check reads every page, so a file damaged past its header is caught too.
Attempt checkIntegrity(sqlite3* connection) {
    detail::Statement check(connection, "PRAGMA quick_check");
    // A badly damaged file can fail here already, because SQLite has to read the schema to prepare
    // the check.
    if (!check.valid()) {
        const int code = check.prepareCode();
        return failedAttempt(meansDamage(code) ? Outcome::damaged : Outcome::failed,
                             sqlite3_errstr(code));
    }
    detail::StatementUse use(check);
    const int code = check.step();
    // The check yields at least one row when it can run. A busy database ends here as failed, so a
    // file in use by another process is not moved away.
    if (code != SQLITE_ROW) {
        return failedAttempt(meansDamage(code) ? Outcome::damaged : Outcome::failed,
                             sqlite3_errmsg(connection));
    }
    // The first row is enough: it is "ok" for a sound file and otherwise describes a problem.
    std::string verdict = check.columnText(0);
    if (verdict != "ok") return failedAttempt(Outcome::damaged, "integrity check: " + verdict);
    return {Outcome::ready, nullptr, {}};
}

// Runs a query of one text column; false when it cannot run.
bool collectColumn(sqlite3* connection, std::string_view sql, std::vector<std::string>& out) {
    detail::Statement query(connection, sql);
    if (!query.valid()) return false;
    detail::StatementUse use(query);
    int code = SQLITE_ROW;
    while ((code = query.step()) == SQLITE_ROW) out.push_back(query.columnText(0));
    // Any other code means that the rows stopped early, so `out` may be incomplete and must not be
    // judged.
    return code == SQLITE_DONE;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    // The separator goes in once there is text before it, so "id" and "data" give "id, data".
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// A database is ours when it is empty or holds our one table and nothing else: tables we did
// not make belong to another program, which would find our writes in its file.
Attempt checkOwnSchema(sqlite3* connection) {
    std::vector<std::string> objects;
    std::vector<std::string> columns;
    // A query that cannot run counts as failed rather than damaged, whatever its code, so the file
    // stays in place.
    if (!collectColumn(connection, kSchemaObjects, objects) ||
        !collectColumn(connection, kSettingsColumns, columns)) {
        return failedAttempt(Outcome::failed, sqlite3_errmsg(connection));
    }
    // The list covers indexes, views and triggers as well as tables, so adding an index to our own
    // schema would make existing stores fail here.
    for (const auto& name : objects) {
        if (name != kTableName) {
            return failedAttempt(Outcome::damaged,
                                 "not a settings store: it holds '" + name + "'");
        }
    }
    // An empty database has no table yet, so its missing columns are not held against it. The
    // comparison includes the order: (value, key) is refused too.
    if (!objects.empty() && columns != std::vector<std::string>{"key", "value"}) {
        return failedAttempt(Outcome::damaged, "not a settings store: its table has the columns (" +
                                                   joined(columns) + "), not (key, value)");
    }
    return {Outcome::ready, nullptr, {}};
}

// The order of the steps matters. Everything that can reject the file comes before the first
// write, so another program's database is left as it was found. An early return closes the
// connection through `opened`.
Attempt attemptOpen(const std::filesystem::path& file, std::shared_ptr<spdlog::logger> logger) {
    if (!detail::mayBeDatabase(file)) return failedAttempt(Outcome::damaged, "not a database");
    auto opened = detail::openConnection(file);
    if (!opened.connection) return failedAttempt(Outcome::failed, opened.message);
    sqlite3* connection = opened.connection.get();
    // Switched on for more exact codes; from here on codes must go through primaryCode before they
    // are compared with the basic ones.
    sqlite3_extended_result_codes(connection, 1);
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    // SQLite may open a file without write permission as read-only instead of refusing it.
    // Stopping here reports that once, at opening, instead of at every later write.
    if (sqlite3_db_readonly(connection, "main") == 1) {
        return failedAttempt(Outcome::failed, "the file is read-only");
    }
    if (auto integrity = checkIntegrity(connection); integrity.outcome != Outcome::ready) {
        return integrity;
    }
    if (auto schema = checkOwnSchema(connection); schema.outcome != Outcome::ready) return schema;
    for (std::string_view sql : {kCreateTable}) {
        // Leaves an existing table and its contents alone, and makes the table in a new file.
        const int code = detail::execute(connection, sql);
        if (code != SQLITE_OK) {
            return failedAttempt(meansDamage(code) ? Outcome::damaged : Outcome::failed,
                                 sqlite3_errmsg(connection));
        }
    }
    auto impl = std::make_unique<SettingsStore::Impl>();
    impl->file = file;
    impl->logger = std::move(logger);
    // Moves ownership without closing anything, so the raw `connection` pointer still refers to
    // the same open database.
    impl->connection = std::move(opened.connection);
    if (!impl->prepareStatements()) {
        // A database of some other shape: not ours to use.
        const int code = impl->firstPrepareError();
        return failedAttempt(meansDamage(code) ? Outcome::damaged : Outcome::failed,
                             sqlite3_errstr(code));
    }
    // Only now that the file is known to be ours: switching to WAL rewrites its header.
    for (std::string_view sql : {kJournalMode, kSynchronous}) {
        // An in-memory database cannot use WAL; SQLite answers with the mode it keeps and reports
        // no error, so openInMemory can share this path.
        if (detail::execute(impl->connection.get(), sql) != SQLITE_OK) {
            return failedAttempt(Outcome::failed, impl->lastError());
        }
    }
    return {Outcome::ready, std::move(impl), {}};
}

}  // namespace

StoreOpenResult SettingsStore::open(const StoreOptions& options) {
    assert(options.logger && "the settings store needs a logger");
    assert(options.clock && "the settings store needs a clock");
    const auto& logger = options.logger;
    std::error_code error;
    // The directory is not created here: a missing one is an error, and resolveDataDirectory is
    // the place that makes it.
    if (!std::filesystem::is_directory(options.directory, error)) {
        logger->error("settings store: data directory {} does not exist",
                      options.directory.string());
        return {StoreStatus::directoryUnavailable, std::nullopt, {}};
    }
    const auto file = settingsFilePath(options.directory);
    auto attempt = attemptOpen(file, logger);
    std::filesystem::path aside;
    if (attempt.outcome == Outcome::damaged) {
        aside = detail::freeAsidePath(file, options.clock());
        // If the damaged file cannot be moved, a second attempt would meet the same file again, so
        // opening ends here.
        if (!detail::moveAside(file, aside)) {
            logger->error("settings store {} is damaged ({}) and could not be moved aside",
                          file.string(), attempt.reason);
            return {StoreStatus::openFailed, std::nullopt, {}};
        }
        logger->error("settings store {} is damaged ({}); moved it to {} and started a fresh store",
                      file.string(), attempt.reason, aside.string());
        // Tried once more and no further. If this attempt also ends in damage, the new file is not
        // moved aside but reported as openFailed.
        attempt = attemptOpen(file, logger);
    }
    if (attempt.outcome != Outcome::ready) {
        logger->error("settings store {} could not be opened: {}", file.string(), attempt.reason);
        // The path of the moved file is returned on failure too, so the caller can still say where
        // the old settings went.
        return {StoreStatus::openFailed, std::nullopt, std::move(aside)};
    }
    return {StoreStatus::ok, SettingsStore(std::move(attempt.impl)), std::move(aside)};
}

StoreOpenResult SettingsStore::openInMemory(std::shared_ptr<spdlog::logger> logger) {
    assert(logger && "the settings store needs a logger");
    // SQLite's special name for a database in memory. It goes through the same checks as a file,
    // and options such as the clock are not needed because nothing is ever moved aside.
    auto attempt = attemptOpen(":memory:", logger);
    if (attempt.outcome != Outcome::ready) {
        logger->error("in-memory settings store could not be opened: {}", attempt.reason);
        return {StoreStatus::openFailed, std::nullopt, {}};
    }
    // Drops the special name, so that file() is empty as the header promises.
    attempt.impl->file.clear();
    return {StoreStatus::ok, SettingsStore(std::move(attempt.impl)), {}};
}

// The constructor and the defaulted members stand here because destroying the unique_ptr needs the
// complete Impl. A store that has been moved from holds no Impl, and the other methods use it
// without a test, so it may only be assigned to or destroyed.
SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::SettingsStore(SettingsStore&& other) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&& other) noexcept = default;
SettingsStore::~SettingsStore() = default;

StoreStatus SettingsStore::setInt(std::string_view key, int value) {
    return impl_->write(key, [value](detail::Statement& s) { s.bindInt(2, value); });
}

// Widening to double is exact, so a finite float reads back unchanged. SQLite stores a bound NaN
// as NULL, which the getters match with no type and so answer with the fallback.
StoreStatus SettingsStore::setFloat(std::string_view key, float value) {
    return impl_->write(key, [value](detail::Statement& s) { s.bindDouble(2, value); });
}

StoreStatus SettingsStore::setString(std::string_view key, std::string_view value) {
    return impl_->write(key, [value](detail::Statement& s) { s.bindText(2, value); });
}

int SettingsStore::getInt(std::string_view key, int fallback) const {
    int result = fallback;
    impl_->read(key, [&](const detail::Statement& row) {
        const int type = row.columnType(0);
        // Going through double may round integers beyond 2^53, but those lie far outside the int
        // range and are clamped anyway.
        if (type == SQLITE_INTEGER) result = clampToInt(static_cast<double>(row.columnInt(0)));
        if (type == SQLITE_FLOAT && !std::isnan(row.columnDouble(0))) {
            // Truncation drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
            result = clampToInt(std::trunc(row.columnDouble(0)));
        }
    });
    return result;
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
    float result = fallback;
    impl_->read(key, [&](const detail::Statement& row) {
        const int type = row.columnType(0);
        // A float holds whole numbers exactly up to 2^24; beyond that the nearest float is
        // returned, so 16777217 reads as 16777216.
        if (type == SQLITE_INTEGER) result = static_cast<float>(row.columnInt(0));
        if (type == SQLITE_FLOAT && !std::isnan(row.columnDouble(0))) {
            result = clampToFloat(row.columnDouble(0));
        }
    });
    return result;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    std::string result(fallback);
    impl_->read(key, [&](const detail::Statement& row) {
        // A stored empty string still replaces the fallback, because the type is tested and not
        // the length.
        if (row.columnType(0) == SQLITE_TEXT) result = row.columnText(0);
    });
    return result;
}

// True for a value of any type, even one that the typed getters answer with their fallback. A
// failed read also gives false.
bool SettingsStore::hasKey(std::string_view key) const {
    return impl_->read(key, [](const detail::Statement&) {});
}

// Deleting an absent key returns ok, since a DELETE that matches no row still completes.
StoreStatus SettingsStore::deleteKey(std::string_view key) {
    impl_->remove.bindText(1, key);
    return impl_->run(impl_->remove, key);
}

StoreStatus SettingsStore::deleteAll() {
    // The statement takes no parameter; "*" merely stands in for the key in the log line if the
    // delete fails.
    return impl_->run(impl_->removeAll, "*");
}

const std::filesystem::path& SettingsStore::file() const {
    return impl_->file;
}

}  // namespace store
