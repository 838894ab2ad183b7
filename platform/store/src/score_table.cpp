/*
 * Keeps ranked scores in SQLite through three prepared statements. open sets up the schema and
 * prepares them, report stores a score and trims its board in one transaction, and top reads a
 * page in rank order. Trimming and reading sort in the same way, by score downwards and then by
 * name, so the rows dropped are those at the end of the list.
 */
#include "store/score_table.hpp"

#include <algorithm>

#include "sqlite_connection.hpp"

namespace store {

namespace {

using detail::Statement;
using detail::StatementUse;

// The primary key allows one row per name on a board, and the index holds the rows in the order
// that top and the trimming ask for.
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, name TEXT NOT NULL, "
    "score INTEGER NOT NULL, PRIMARY KEY(board, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, score DESC, name);";
// When the new score is not higher, the WHERE leaves the row alone and the statement still
// succeeds, so report returns true.
constexpr std::string_view kKeepBest =
    "INSERT INTO scores(board, name, score) VALUES(?1, ?2, ?3) ON CONFLICT(board, name) "
    "DO UPDATE SET score = excluded.score WHERE excluded.score > scores.score";
constexpr std::string_view kDropBeyondKept =
    "DELETE FROM scores WHERE board = ?1 AND name NOT IN (SELECT name FROM scores "
    "WHERE board = ?1 ORDER BY score DESC, name LIMIT ?2)";
constexpr std::string_view kTop =
    "SELECT name, score FROM scores WHERE board = ?1 ORDER BY score DESC, name "
    "LIMIT ?3 OFFSET ?2";

// Runs each statement of `sql` in turn (the schema holds two).
int executeAll(sqlite3* connection, std::string_view sql) {
    // Splits at every semicolon, so the SQL must not hold one inside a literal. Text without a
    // final semicolon ends at its size.
    for (std::size_t start = 0; start < sql.size();) {
        const std::size_t end = std::min(sql.find(';', start), sql.size());
        if (const int code = detail::execute(connection, sql.substr(start, end - start));
            code != SQLITE_OK)
            return code;
        start = end + 1;
    }
    return SQLITE_OK;
}

}  // namespace

struct ScoreTable::Impl {
    // Declared before the statements so that it is destroyed after them; SQLite wants statements
    // finalised before their connection closes.
    detail::Connection connection;
    Statement keepBest;
    Statement dropBeyondKept;
    mutable Statement top;

    bool prepared() const { return keepBest.valid() && dropBeyondKept.valid() && top.valid(); }
    bool keep(std::string_view board, std::string_view name, std::int64_t score) {
        StatementUse use(keepBest);
        keepBest.bindText(1, board);
        keepBest.bindText(2, name);
        keepBest.bindInt(3, score);
        return keepBest.step() == SQLITE_DONE;
    }
    bool dropBeyond(std::string_view board, int kept) {
        StatementUse use(dropBeyondKept);
        dropBeyondKept.bindText(1, board);
        dropBeyondKept.bindInt(2, kept);
        return dropBeyondKept.step() == SQLITE_DONE;
    }
};

std::unique_ptr<ScoreTable> ScoreTable::open(const std::filesystem::path& file,
                                             std::string& error) {
    detail::OpenedConnection opened = detail::openConnection(file);
    if (!opened.connection) {
        error = opened.message;
        return nullptr;
    }
    sqlite3* db = opened.connection.get();
    // With WAL, NORMAL does not sync at each commit: a power loss may take back the latest scores
    // but leaves the database consistent.
    if (executeAll(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL") != SQLITE_OK ||
        executeAll(db, kSchema) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->keepBest = Statement(db, kKeepBest);
    impl->dropBeyondKept = Statement(db, kDropBeyondKept);
    impl->top = Statement(db, kTop);
    impl->connection = std::move(opened.connection);
    if (!impl->prepared()) {
        error = sqlite3_errmsg(impl->connection.get());
        return nullptr;
    }
    return std::unique_ptr<ScoreTable>(new ScoreTable(std::move(impl)));
}

ScoreTable::ScoreTable(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ScoreTable::~ScoreTable() = default;

bool ScoreTable::report(std::string_view board, std::string_view name, std::int64_t score) {
    sqlite3* db = impl_->connection.get();
    // Takes the write lock at the start, so storing and trimming succeed or fail together. On a
    // full board a new name with the lowest score is inserted and dropped again, which still
    // counts as success.
    if (detail::execute(db, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    const bool written = impl_->keep(board, name, score) && impl_->dropBeyond(board, kKeptPerBoard);
    return detail::execute(db, written ? "COMMIT" : "ROLLBACK") == SQLITE_OK && written;
}

std::vector<ScoreRow> ScoreTable::top(std::string_view board, int offset, int count) const {
    std::vector<ScoreRow> rows;
    Statement& top = impl_->top;
    StatementUse use(top);
    top.bindText(1, board);
    top.bindInt(2, std::max(offset, 0));
    // SQLite reads a negative LIMIT as no limit, hence the lower bound; a count of 250 becomes
    // 100.
    top.bindInt(3, std::clamp(count, 0, kKeptPerBoard));
    while (top.step() == SQLITE_ROW) rows.push_back({top.columnText(0), top.columnInt(1)});
    return rows;
}

}  // namespace store
