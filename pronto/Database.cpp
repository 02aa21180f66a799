#include "pronto/Database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace corvale {

namespace {

// The setting's value when nothing else is set.
constexpr const char* kDefaultPassword = "8e3b17f6e5a2c";
constexpr const char* kDamaged = "The data base is damaged";

[[noreturn]] void Fail(sqlite3* db, int code) {
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw DatabaseError("The data base is in use by another program");
        case SQLITE_NOTADB:
            throw DatabaseError("The file is not a data base of this program, or its password is not the one set");
        case SQLITE_CORRUPT:
            throw DatabaseError(kDamaged);
        case SQLITE_READONLY:
            throw DatabaseError("The data base is read-only");
        default:
            throw DatabaseError(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    }
}

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) Fail(db, code);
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
            throw DatabaseError(kDamaged);
        // Its journal is made beside it.
        const fs::path folder = fs::absolute(path, error).parent_path();
        if (access(folder.c_str(), W_OK) != 0)
            throw DatabaseError("The data base " + path + " is in a read-only folder");
    }
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int opened = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    std::unique_ptr<Database> db(new Database(handle));
    if (opened != SQLITE_OK) {
        if (opened == SQLITE_CANTOPEN) throw DatabaseError("Can not open the data base " + path);
        Fail(handle, opened);
    }
    // The engine falls back to reading alone when the file cannot be written.
    if (sqlite3_db_readonly(handle, "main") == 1) throw DatabaseError("The data base " + path + " is read-only");
    Check(handle, sqlite3_key(handle, password.data(), static_cast<int>(password.size())));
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
    bool intact = false;
    try {
        Statement check = db->Prepare("PRAGMA quick_check");
        intact = check.Step() && check.Text(0) == "ok" && !check.Step();
    } catch (const DatabaseError&) {
    }
    if (!intact) throw DatabaseError(kDamaged);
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
    Check(db->db_, sqlite3_rekey(db->db_, password.data(), static_cast<int>(password.size())));
    return db;
}

Database::Database(sqlite3* db) : db_(db) {}

Database::~Database() {
    // Statements left unfinalised would keep the file open after the close.
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
}

void Database::BackupTo(const std::string& path, const std::string& password) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<Database> copy(new Database(handle));
    if (opened != SQLITE_OK) Fail(handle, opened);
    Check(handle, sqlite3_key(handle, password.data(), static_cast<int>(password.size())));
    copy->Execute("PRAGMA cipher_compatibility = 3");
    sqlite3_backup* backup = sqlite3_backup_init(handle, "main", db_, "main");
    if (!backup) Fail(handle, sqlite3_errcode(handle));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) Fail(handle, stepped);
    Check(handle, finished);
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
    Check(db.Handle(), sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr));
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, int64_t value) {
    Check(db_->Handle(), sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
    Check(db_->Handle(),
          sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

bool Statement::Step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    Fail(db_->Handle(), code);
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
