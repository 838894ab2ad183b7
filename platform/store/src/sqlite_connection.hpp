#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace store::detail {

struct ConnectionCloser {
    void operator()(sqlite3* connection) const;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct OpenedConnection {
    Connection connection;
    int code = SQLITE_OK;
    std::string message;
};

// Opens (creating when missing) a database file for use from one thread only.
OpenedConnection openConnection(const std::filesystem::path& file);

// Runs SQL that returns no rows we need.
int execute(sqlite3* connection, std::string_view sql);

// A prepared statement, reset and cleared after every use so that bound text never outlives
// the call that bound it.
class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* connection, std::string_view sql);

    bool valid() const { return statement_ != nullptr; }
    int prepareCode() const { return prepareCode_; }

    void bindText(int index, std::string_view text);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    int step();
    void reset();

    int columnType(int column) const;
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;

  private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    int prepareCode_ = SQLITE_MISUSE;
};

// Finishes a statement's use whatever way the enclosing function leaves.
class StatementUse {
  public:
    explicit StatementUse(Statement& statement) : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    Statement& statement_;
};

}  // namespace store::detail
