/*
 * Wraps SQLite's C handles in owning types, so that a connection is closed and a statement
 * finalized when its owner goes away. A statement is compiled in its constructor, then takes bound
 * values, is stepped row by row, has its columns read while a row is current, and is reset before
 * its next use. SQLite's result codes are passed back as plain ints instead of exceptions.
 */
#include "sqlite_connection.hpp"

namespace store::detail {

void ConnectionCloser::operator()(sqlite3* connection) const {
    // The v2 close tolerates statements that are still alive: SQLite puts off freeing the
    // connection until the last one is finalized.
    sqlite3_close_v2(connection);
}

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

OpenedConnection openConnection(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    // The store belongs to the device's main thread, so SQLite's own locking is not needed.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    OpenedConnection opened;
    opened.code = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Owned before the code is checked, because a failed open usually still yields a handle that
    // must be closed.
    opened.connection.reset(raw);
    if (opened.code != SQLITE_OK) {
        // Copied into the string before the reset below, since the errmsg text belongs to the
        // connection.
        opened.message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(opened.code);
        opened.connection.reset();
    }
    return opened;
}

int execute(sqlite3* connection, std::string_view sql) {
    Statement statement(connection, sql);
    if (!statement.valid()) return statement.prepareCode();
    int code = statement.step();
    while (code == SQLITE_ROW) code = statement.step();
    // SQLITE_DONE becomes SQLITE_OK, leaving callers one success code.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

Statement::Statement(sqlite3* connection, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const auto length = static_cast<int>(sql.size());
    // The explicit length means the view needs no terminating zero. Without a tail pointer, only
    // the first statement in the SQL is compiled.
    prepareCode_ = sqlite3_prepare_v3(connection, sql.data(), length, SQLITE_PREPARE_PERSISTENT,
                                      &raw, nullptr);
    statement_.reset(raw);
    if (prepareCode_ != SQLITE_OK) statement_.reset();
}

void Statement::bindText(int index, std::string_view text) {
    // Static binding: the text lives until reset(), which every use ends with.
    sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(),
                        sqlite3_destructor_type{}, SQLITE_UTF8);
}

void Statement::bindInt(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_.get(), index, value);
}

void Statement::bindDouble(int index, double value) {
    sqlite3_bind_double(statement_.get(), index, value);
}

int Statement::step() {
    return sqlite3_step(statement_.get());
}

void Statement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

int Statement::columnType(int column) const {
    return sqlite3_column_type(statement_.get(), column);
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(statement_.get(), column);
}

std::string Statement::columnText(int column) const {
    const auto* text = sqlite3_column_text(statement_.get(), column);
    // Asked after the text call, which may convert the value to UTF-8 and so change its byte
    // count.
    const int bytes = sqlite3_column_bytes(statement_.get(), column);
    if (text == nullptr || bytes <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

}  // namespace store::detail
