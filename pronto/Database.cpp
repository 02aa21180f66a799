#include "pronto/Database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

#include "defs/Subroutines.h"

namespace corvale {

namespace {

// The setting's value when nothing else is set.
constexpr const char* kDefaultPassword = "8e3b17f6e5a2c";

// The tables and columns this program reads and writes.
constexpr struct {
    const char* table;
    std::initializer_list<const char*> columns;
} kTables[] = {
    {"Manufacturers", {"id", "name", "RecordType"}},
    {"Device Types", {"DeviceTypeid", "name", "RecordType"}},
    {"Devices", {"DeviceID", "DeviceTypeid", "ManufacturerID", "IManufacturerID", "Model", "RecordType"}},
    {"IR Codes",
     {"DeviceID", "ButtonID", "FunctionID", "Label", "FullText", "Details", "Carrier", "OnceCounter", "RepeatCounter",
      "IRcode", "RecordType"}},
};

std::string Damaged(const std::string& path) { return "The data base " + path + " is damaged"; }

// The engine's failure of the database at `path`, told in this program's words.
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& path) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw DatabaseError("The data base is in use by another program");
        case SQLITE_NOTADB:
            throw DatabaseError("The file is not a data base of this program, or its password is not the one set");
        case SQLITE_CORRUPT:
            throw DatabaseError(Damaged(path));
        case SQLITE_READONLY:
            throw DatabaseError("The data base is read-only");
        case SQLITE_FULL:
            throw DatabaseError("The data base " + path + " could not be written: " + sqlite3_errstr(code));
        case SQLITE_IOERR:
            throw DatabaseError("The data base " + path + " could not be read or written: " + sqlite3_errstr(code));
        default:
            throw DatabaseError(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    }
}

void Check(sqlite3* db, int code, const std::string& path) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) Fail(db, code, path);
}

// The header page and the schema, and every table and column this program
// uses: read in a time that does not grow with the file. Damage on a later
// page is told when the engine reads that page.
void CheckStructure(Database& db, const std::string& path) {
    for (const auto& expected : kTables) {
        const std::string sql = std::string("PRAGMA table_info(\"") + expected.table + "\")";
        Statement columns = db.Prepare(sql.c_str());
        std::vector<std::string> found;
        while (columns.Step()) found.push_back(UpperCase(columns.Text(1)));
        if (found.empty()) throw DatabaseError("The data base " + path + " has no table \"" + expected.table + "\"");
        for (const char* column : expected.columns) {
            if (std::find(found.begin(), found.end(), UpperCase(column)) == found.end())
                throw DatabaseError("The data base " + path + " has no column " + column + " in its table \"" +
                                    expected.table + "\"");
        }
    }
}

}  // namespace

std::string DatabaseLibraryVersion() {
    std::string cipher;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            cipher = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return "SQLCipher " + (cipher.empty() ? std::string("(version unknown)") : cipher) + " (SQLite " +
           sqlite3_libversion() + ")";
}

std::string DatabasePassword() {
    const char* setting = std::getenv("CORVALE_DB_PASSWORD");
    if (!setting) return kDefaultPassword;
    // An empty setting is a mistake, not a wish for the default.
    if (!*setting)
        throw DatabaseError("The setting CORVALE_DB_PASSWORD is empty: give it the data base password, or remove it");
    return setting;
}

std::unique_ptr<Database> Database::Open(const std::string& path, const std::string& password, bool create) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(path, error)) {
        // The engine would take an empty file for a new data base and write one.
        if (!create && fs::is_regular_file(path, error) && fs::file_size(path, error) == 0)
            throw DatabaseError(Damaged(path));
        // Its journal is made beside it.
        const fs::path folder = fs::absolute(path, error).parent_path();
        if (access(folder.c_str(), W_OK) != 0)
            throw DatabaseError("The data base " + path + " is in a read-only folder");
    }
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int opened = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    std::unique_ptr<Database> db(new Database(handle, path));
    if (opened != SQLITE_OK) {
        if (opened == SQLITE_CANTOPEN) throw DatabaseError("Can not open the data base " + path);
        Fail(handle, opened, path);
    }
    // The engine falls back to reading alone when the file cannot be written.
    if (sqlite3_db_readonly(handle, "main") == 1) throw DatabaseError("The data base " + path + " is read-only");
    Check(handle, sqlite3_key(handle, password.data(), static_cast<int>(password.size())), path);
    // Files made by SQLCipher 3 stay readable by a later major version;
    // an engine that does not know the setting passes it over.
    db->Execute("PRAGMA cipher_compatibility = 3");
    // Held for this program alone until closed; every row is committed as it
    // is written, in a journal that survives an interrupted run.
    db->Execute("PRAGMA locking_mode = EXCLUSIVE");
    sqlite3_busy_timeout(handle, 0);
    // The hold is taken before anything is read, and damage is looked for
    // before anything is written: a damaged file is left as it is.
    db->Execute("BEGIN EXCLUSIVE");
    if (!create) CheckStructure(*db, path);
    db->Execute("COMMIT");
    db->Execute("PRAGMA journal_mode = WAL");
    db->Execute("PRAGMA synchronous = NORMAL");
    db->Execute("BEGIN EXCLUSIVE");
    db->Execute("COMMIT");
    return db;
}

std::unique_ptr<Database> Database::OpenTemplateCopy(const std::string& path, const std::string& password) {
    try {
        return Open(path, password);
    } catch (const DatabaseError&) {
        if (password == kDefaultPassword) throw;
    }
    std::unique_ptr<Database> db = Open(path, kDefaultPassword);
    Check(db->db_, sqlite3_rekey(db->db_, password.data(), static_cast<int>(password.size())), path);
    return db;
}

Database::Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Database::~Database() {
    // Statements left unfinalised would keep the file open after the close.
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
}

void Database::BackupTo(const std::string& path, const std::string& password) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<Database> copy(new Database(handle, path));
    if (opened != SQLITE_OK) Fail(handle, opened, path);
    Check(handle, sqlite3_key(handle, password.data(), static_cast<int>(password.size())), path);
    copy->Execute("PRAGMA cipher_compatibility = 3");
    sqlite3_backup* backup = sqlite3_backup_init(handle, "main", db_, "main");
    if (!backup) Fail(handle, sqlite3_errcode(handle), path);
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    // A damaged page of this database is told as this one's.
    if ((stepped & 0xff) == SQLITE_CORRUPT) Fail(db_, stepped, path_);
    if (stepped != SQLITE_DONE) Fail(handle, stepped, path);
    Check(handle, finished, path);
}

Statement Database::Prepare(const char* sql) { return Statement(*this, sql); }

Statement& Database::Cached(const std::string& sql) {
    auto found = cache_.find(sql);
    if (found == cache_.end())
        return *cache_.emplace(sql, std::make_unique<Statement>(*this, sql.c_str())).first->second;
    found->second->Reset();
    return *found->second;
}

void Database::Execute(const char* sql) {
    Statement statement(*this, sql);
    while (statement.Step()) {
    }
}

Statement::Statement(Database& db, const char* sql) : db_(&db) {
    Check(db.Handle(), sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr), db.Path());
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, int64_t value) {
    Check(db_->Handle(), sqlite3_bind_int64(stmt_, index, value), db_->Path());
    return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
    Check(db_->Handle(),
          sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT), db_->Path());
    return *this;
}

bool Statement::Step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    Fail(db_->Handle(), code, db_->Path());
}

void Statement::Run() {
    while (Step()) {
    }
    sqlite3_reset(stmt_);
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::Columns() const { return sqlite3_column_count(stmt_); }

int64_t Statement::Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::optional<int64_t> Statement::FirstInteger() {
    std::optional<int64_t> value;
    if (Step()) value = Integer(0);
    sqlite3_reset(stmt_);
    return value;
}

}  // namespace corvale
