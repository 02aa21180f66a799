// A thin owner of an SQLCipher database and its statements.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "defs/Errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace corvale {

// A failure of the database engine, with the engine's description.
class DatabaseError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

// The database password: the setting CORVALE_DB_PASSWORD, else the default.
std::string DatabasePassword();
// The name and version of the database engine, for the About box.
std::string DatabaseLibraryVersion();

class Statement;

class Database {
public:
    // Opens the encrypted database at `path` for this program alone. A file
    // that is in use, has another password or is no database gives a
    // DatabaseError that says so. With `create`, a missing file is made.
    static std::unique_ptr<Database> Open(const std::string& path, const std::string& password, bool create = false);
    // Opens a copy of the empty database template and keys it with
    // `password`. The template has the password in force when the program
    // was built: the one in force now, or else the built-in default.
    static std::unique_ptr<Database> OpenTemplateCopy(const std::string& path, const std::string& password);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement Prepare(const char* sql);
    // The statement for `sql`, prepared on first use and kept until this
    // database is closed; it comes reset, with no values bound, so no one may
    // still be reading its rows when the same text is asked for again.
    Statement& Cached(const std::string& sql);
    void Execute(const char* sql);
    // Writes a consistent copy of this database, with its journal's rows, into
    // the new or empty file at `path`, encrypted with `password`.
    void BackupTo(const std::string& path, const std::string& password);
    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }

private:
    Database(sqlite3* db, std::string path);
    sqlite3* db_;
    std::string path_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// A prepared statement; values are bound by position (1 and up).
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, const std::string& value);
    // Advances to the next row; false when there is none.
    bool Step();
    // Runs a statement that returns no rows, and resets it.
    void Run();
    void Reset();
    int Columns() const;
    int64_t Integer(int column) const;
    std::string Text(int column) const;
    // The first column of the first row, if there is a row; the statement is
    // reset after, so that it holds no read open.
    std::optional<int64_t> FirstInteger();

private:
    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace corvale
