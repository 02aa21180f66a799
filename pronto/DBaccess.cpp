/*
 * Looks up, adds and deletes the manufacturers, device types, devices and IR codes of the open
 * data base, and fills the form's lists and code table from them. The tables hang together by
 * number: a code row holds its DeviceID, a device row its type and manufacturer numbers.
 * SaveIRCode follows these links upwards and makes the rows that are missing, while the deletions
 * follow them downwards. Work that touches several tables runs in one Transaction, opened by the
 * outermost function, because the helpers called inside it open none of their own.
 */
#include "pronto/DBaccess.h"

#include "defs/Subroutines.h"
#include "pronto/Database.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

constexpr int kRecordType = 300;  // in every row this program adds
// Used when the device table has no row yet; after that the numbers count on from the last row.
constexpr int32_t kFirstDeviceID = 1000;

// The reference is good until the data base is closed or another one opened, since both reset the
// pointer behind it.
Database& Db(ProgramState& state) {
    if (!state.CodeDatabase) throw DatabaseError("No Data base has been selected, Please open a data Base");
    return *state.CodeDatabase;
}

// One unit of work, committed at its end and undone if it fails on the way.
class Transaction {
public:
    // SQLite does not nest transactions: a BEGIN inside an open one fails. A function called while
    // one of these is alive must therefore not make another.
    explicit Transaction(Database& db) : db_(db) { db_.Cached("BEGIN").Run(); }
    ~Transaction() {
        // Reached without Commit, or when COMMIT itself threw, as done_ is set only after it. The
        // rollback's own error is swallowed because a destructor must not throw while another
        // exception is on its way; SQLite may also have rolled back by itself already, which makes
        // ROLLBACK fail. Only rows are undone, not changes to the program state.
        if (!done_) {
            try {
                db_.Execute("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void Commit() {
        db_.Cached("COMMIT").Run();
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

// Gives 1 first after a data base is opened. The limit is tested before the increment, as a 16-bit
// number can not go past 32767. A number taken for a save that then fails is not given back.
int16_t NextCounter(ProgramState& state) {
    if (state.FunctionIDCounter == 32767)
        throw CapacityError("The FunctionID counter would pass 32767 rows; the run stops");
    return ++state.FunctionIDCounter;
}

// The DeviceID of the first device of that model, if there is one.
std::optional<int32_t> FindDevice(Database& db, const std::string& model) {
    // NOCASE treats only the letters A to Z alike in both cases. Of several devices with the same
    // model the one with the lowest rowid counts.
    const auto id = db.Cached("SELECT DeviceID FROM \"Devices\" WHERE Model = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1")
                        .Bind(1, model)
                        .FirstInteger();
    if (!id) return std::nullopt;
    return static_cast<int32_t>(*id);
}

// The first row's number for `name` in a table of numbered names, made
// when there is none: one more than the last row's, or 1.
int16_t NumberForName(Database& db, const char* find, const char* last, const char* insert, const std::string& name) {
    if (auto number = db.Cached(find).Bind(1, name).FirstInteger()) return static_cast<int16_t>(*number);
    // The last row is the one with the highest rowid, not the one with the largest number, so new
    // numbers stay unique only while rows are added in rising order. The sum is made as a double
    // before it is narrowed to 16 bits.
    const auto previous = db.Cached(last).FirstInteger();
    const int16_t number = previous ? ToInteger(static_cast<double>(*previous) + 1) : int16_t{1};
    db.Cached(insert).Bind(1, number).Bind(2, name).Bind(3, kRecordType).Run();
    return number;
}

// The lists show the names in capitals while the rows keep their own spelling, which is why
// lookups by a list's text must compare without case. The query's first column is the one shown.
void FillList(Database& db, ComboBox& list, const char* sql) {
    list.Clear();
    Statement rows = db.Prepare(sql);
    while (rows.Step()) list.AddItem(UpperCase(rows.Text(0)));
}

// Deletes the first row of a named table whose name matches the list's
// text, then the devices that hang on it, and refills the list.
void DeleteNamed(ProgramState& state, Host& host, ComboBox& list, const char* find, const char* remove,
                 const char* names, int16_t kind) {
    Database& db = Db(state);
    // Opened before the first deletion, so that the named row, its devices and their codes go
    // together or not at all.
    Transaction transaction(db);
    Statement match = db.Prepare(find);
    match.Bind(1, list.Text);
    const bool found = match.Step();
    if (found) {
        // The find query must give the rowid first and the table's own number second. The number
        // becomes text because DeleteDevices compares it in that form.
        const int64_t rowid = match.Integer(0);
        const std::string number = std::to_string(match.Integer(1));
        db.Prepare(remove).Bind(1, rowid).Run();
        DeleteDevices(state, host, kind, number);
    }
    list.Clear();
    // When no row matches, the list stays empty and the commit changes nothing.
    if (found) FillList(db, list, names);
    transaction.Commit();
}

}  // namespace

void OpenCodeDatabase(ProgramState& state, const std::string& path) {
    // The old data base is closed first because an open one holds its file exclusively: opening
    // the same path again would otherwise be refused as in use. If Open throws, no data base is
    // left open.
    state.CodeDatabase.reset();
    state.DatabaseOpen = false;
    state.CodeDatabase = Database::Open(path, DatabasePassword());
    state.DatabaseOpen = true;
    state.DatabasePath = path;
    FillDatabaseLists(state);
    state.FunctionIDCounter = 0;
}

// The form's lists keep their entries; opening another data base refills them.
void CloseCodeDatabase(ProgramState& state) {
    state.CodeDatabase.reset();
    state.DatabaseOpen = false;
    state.DatabasePath.clear();
}

void SaveIRCode(ProgramState& state, Host& host, const IRCodeRecord& record, const std::string& model,
                const std::string& deviceType, const std::string& manufacturer) {
    Database& db = Db(state);
    Transaction transaction(db);
    // Without a device the search below runs with DeviceID 0, the value GetDeviceID also returns
    // for an unknown model.
    const std::optional<int32_t> device = FindDevice(db, model);
    auto match = db.Cached(
                       "SELECT rowid FROM \"IR Codes\" WHERE Label = ?1 COLLATE NOCASE AND ButtonID = ?2 AND "
                       "FunctionID = ?3 AND DeviceID = ?4 ORDER BY rowid LIMIT 1")
                     .Bind(1, record.Label)
                     .Bind(2, record.ButtonID)
                     .Bind(3, record.FunctionID)
                     .Bind(4, device.value_or(0))
                     .FirstInteger();
    // The row is sought by the record's FunctionID, but both branches store the next counter in
    // that column. An update leaves the row's DeviceID and RecordType as they were.
    if (match) {
        const int16_t counter = NextCounter(state);
        db.Cached(
              "UPDATE \"IR Codes\" SET ButtonID = ?1, FunctionID = ?2, Label = ?3, FullText = ?4, Details = ?5, "
              "Carrier = ?6, OnceCounter = ?7, RepeatCounter = ?8, IRcode = ?9 WHERE rowid = ?10")
            .Bind(1, record.ButtonID)
            .Bind(2, counter)
            .Bind(3, record.Label)
            .Bind(4, record.FullText)
            .Bind(5, record.Details)
            .Bind(6, record.Carrier)
            .Bind(7, record.OnceCounter)
            .Bind(8, record.RepeatCounter)
            .Bind(9, record.IRcode)
            .Bind(10, *match)
            .Run();
    } else {
        // Runs inside the transaction above, so a device, type or manufacturer added here
        // disappears again if the counter is used up or the insert fails.
        const int32_t newDevice = device ? *device : GetDeviceID(state, host, model, deviceType, manufacturer, false);
        const int16_t counter = NextCounter(state);
        db.Cached(
              "INSERT INTO \"IR Codes\" (DeviceID, ButtonID, FunctionID, Label, FullText, Details, Carrier, "
              "OnceCounter, RepeatCounter, IRcode, RecordType) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
            .Bind(1, newDevice)
            .Bind(2, record.ButtonID)
            .Bind(3, counter)
            .Bind(4, record.Label)
            .Bind(5, record.FullText)
            .Bind(6, record.Details)
            .Bind(7, record.Carrier)
            .Bind(8, record.OnceCounter)
            .Bind(9, record.RepeatCounter)
            .Bind(10, record.IRcode)
            .Bind(11, kRecordType)
            .Run();
    }
    transaction.Commit();
    // Counted and announced only after the commit, so that a code reported as stored can no longer
    // be rolled back. CodeStored may be unset.
    ++state.CodesWritten;
    if (state.CodeStored) state.CodeStored(record);
}

// With lookupOnly an unknown model gives 0 and nothing is written. Otherwise the type and
// manufacturer are settled first, since the device row needs their numbers. Called outside a
// transaction, each insert is committed on its own.
int32_t GetDeviceID(ProgramState& state, Host& host, const std::string& model, const std::string& deviceType,
                    const std::string& manufacturer, bool lookupOnly) {
    Database& db = Db(state);
    if (auto id = FindDevice(db, model)) return *id;
    if (lookupOnly) return 0;
    const int16_t type = GetDeviceTypeID(state, host, deviceType);
    const int16_t maker = GetManufacturerID(state, host, manufacturer);
    const auto last = db.Cached("SELECT DeviceID FROM \"Devices\" ORDER BY rowid DESC LIMIT 1").FirstInteger();
    // After a last row with 1004 the new device gets 1005; in an empty table it gets 1000.
    const int32_t id = last ? ToLong(static_cast<double>(*last) + 1) : kFirstDeviceID;
    db.Cached(
          "INSERT INTO \"Devices\" (DeviceID, DeviceTypeid, IManufacturerID, ManufacturerID, Model, RecordType) "
          "VALUES (?1, ?2, 0, ?3, ?4, ?5)")
        .Bind(1, id)
        .Bind(2, type)
        .Bind(3, maker)
        .Bind(4, model)
        .Bind(5, kRecordType)
        .Run();
    return id;
}

// A DatabaseError, a closed data base included, ends in a message box and the number 0 instead of
// reaching the caller. GetDeviceID goes on with that 0 as the device's type.
int16_t GetDeviceTypeID(ProgramState& state, Host& host, const std::string& name) {
    try {
        return NumberForName(
            Db(state),
            "SELECT DeviceTypeid FROM \"Device Types\" WHERE name = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1",
            "SELECT DeviceTypeid FROM \"Device Types\" ORDER BY rowid DESC LIMIT 1",
            "INSERT INTO \"Device Types\" (DeviceTypeid, name, RecordType) VALUES (?1, ?2, ?3)", name);
    } catch (const DatabaseError& e) {
        host.MsgBox(std::string("Error in GetDeviceTypeID\n") + e.what());
        return 0;
    }
}

// Handles errors as GetDeviceTypeID does: the caller sees 0, not the exception.
int16_t GetManufacturerID(ProgramState& state, Host& host, const std::string& name) {
    try {
        return NumberForName(Db(state),
                             "SELECT id FROM \"Manufacturers\" WHERE name = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1",
                             "SELECT id FROM \"Manufacturers\" ORDER BY rowid DESC LIMIT 1",
                             "INSERT INTO \"Manufacturers\" (id, name, RecordType) VALUES (?1, ?2, ?3)", name);
    } catch (const DatabaseError& e) {
        host.MsgBox(e.what());
        return 0;
    }
}

// The final 1 must fit the table: it makes DeleteDevices compare ManufacturerID, where the 2 of
// DeleteDeviceType makes it compare DeviceTypeid.
void DeleteManufacturer(ProgramState& state, Host& host) {
    DeleteNamed(state, host, state.F.DvcMfglist,
                "SELECT rowid, id FROM \"Manufacturers\" WHERE name = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1",
                "DELETE FROM \"Manufacturers\" WHERE rowid = ?1", "SELECT name FROM \"Manufacturers\" ORDER BY rowid",
                1);
}

void DeleteDeviceType(ProgramState& state, Host& host) {
    DeleteNamed(
        state, host, state.F.DvcTypeList,
        "SELECT rowid, DeviceTypeid FROM \"Device Types\" WHERE name = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1",
        "DELETE FROM \"Device Types\" WHERE rowid = ?1", "SELECT name FROM \"Device Types\" ORDER BY rowid", 2);
}

void DeleteDevices(ProgramState& state, Host& host, int16_t kind, const std::string& key) {
    Database& db = Db(state);
    if (kind == 0) {
        const std::string model = state.F.DvcModelList.Text;
        if (model.empty()) {
            host.MsgBox("No Device selected, Request Cancelled");
            return;
        }
        // Only kind 0 opens a transaction. The other kinds are called from DeleteNamed, which
        // already holds one.
        Transaction transaction(db);
        DeleteDevice(state, UpperCase(model));
        transaction.Commit();
        return;
    }
    // Numbers are compared as their decimal texts.
    Statement devices = db.Prepare(kind == 1 ? "SELECT Model FROM \"Devices\" WHERE CAST(ManufacturerID AS TEXT) = ?1 "
                                               "ORDER BY rowid"
                                             : "SELECT Model FROM \"Devices\" WHERE CAST(DeviceTypeid AS TEXT) = ?1 "
                                               "ORDER BY rowid");
    devices.Bind(1, key);
    // The models are gathered before any is deleted, because SQLite leaves open what a running
    // SELECT sees of rows removed from its own table.
    std::vector<std::string> models;
    while (devices.Step()) models.push_back(devices.Text(0));
    for (const std::string& model : models) DeleteDevice(state, model);
}

// Opens no transaction; the caller holds one if the device and its codes are to go together.
void DeleteDevice(ProgramState& state, const std::string& model) {
    Database& db = Db(state);
    Statement match =
        db.Prepare("SELECT rowid, DeviceID FROM \"Devices\" WHERE Model = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1");
    match.Bind(1, model);
    const bool found = match.Step();
    int64_t device = 0;
    if (found) {
        // The number is read while the row is still there, as the codes are deleted by it at the
        // end.
        device = match.Integer(1);
        db.Prepare("DELETE FROM \"Devices\" WHERE rowid = ?1").Bind(1, match.Integer(0)).Run();
    }
    // The model list is emptied in any case but refilled only when a device was found.
    state.F.DvcModelList.Clear();
    if (!found) return;
    FillList(db, state.F.DvcModelList, "SELECT Model FROM \"Devices\" ORDER BY rowid");
    db.Prepare("DELETE FROM \"IR Codes\" WHERE DeviceID = ?1").Bind(1, device).Run();
}

// An unknown model, or a number with no row in its table, leaves the matching list text as it was.
// The names appear as stored, not in capitals.
void ShowModelOwner(ProgramState& state) {
    Database& db = Db(state);
    Statement device = db.Prepare(
        "SELECT DeviceTypeid, ManufacturerID FROM \"Devices\" WHERE Model = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1");
    device.Bind(1, state.F.DvcModelList.Text);
    if (!device.Step()) return;
    Statement type = db.Prepare("SELECT name FROM \"Device Types\" WHERE DeviceTypeid = ?1 ORDER BY rowid LIMIT 1");
    if (type.Bind(1, device.Integer(0)).Step()) state.F.DvcTypeList.Text = type.Text(0);
    Statement maker = db.Prepare("SELECT name FROM \"Manufacturers\" WHERE id = ?1 ORDER BY rowid LIMIT 1");
    if (maker.Bind(1, device.Integer(1)).Step()) state.F.DvcMfglist.Text = maker.Text(0);
}

namespace {

// Takes one leading minus and needs at least one digit: "-3" passes, "-" and an empty text do not.
bool IsDecimal(const std::string& text) {
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

// The device and function codes told at the end of a description such as
// "Maker-Model (4,21)-(4,22)": "4, 4" and "21, 22"; false for another text.
bool CodesOfDescription(const std::string& text, std::string& devices, std::string& functions) {
    // Pairs are read from the end backwards. In "Maker-Model (4,21)-(4,22)" the first round takes
    // "4,22", finds a hyphen before its bracket and moves the end there; the second takes "4,21"
    // and stops at the space.
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t end = text.size();
    while (true) {
        if (end < 2 || text[end - 1] != ')') return false;
        const size_t open = text.rfind('(', end - 2);
        // A bracket at the very start is refused because the character before it is read below.
        if (open == std::string::npos || open == 0) return false;
        const std::string inner = text.substr(open + 1, end - open - 2);
        const size_t comma = inner.find(',');
        if (comma == std::string::npos || !IsDecimal(inner.substr(0, comma)) || !IsDecimal(inner.substr(comma + 1)))
            return false;
        pairs.emplace_back(inner.substr(0, comma), inner.substr(comma + 1));
        if (text[open - 1] == ' ') break;
        if (text[open - 1] != '-') return false;
        end = open - 1;
    }
    // The results are touched only once the whole text has proved right, so a false return leaves
    // them unchanged.
    devices.clear();
    functions.clear();
    // Walking backwards again restores the order of the text. Both results share one separator,
    // chosen before either grows; no code is empty, so devices is empty for the first pair only.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        const char* separator = devices.empty() ? "" : ", ";
        devices += separator + pair->first;
        functions += separator + pair->second;
    }
    return true;
}

}  // namespace

void ShowModelCodes(ProgramState& state) {
    Table& table = state.F.DBCodes;
    table.Rows.clear();
    // Switched off first, so that each early return leaves an empty table with copying disabled. A
    // closed data base is no error here, unlike in the functions that go through Db.
    state.F.cmdCopyCodes.Enabled = false;
    if (!state.CodeDatabase || state.F.DvcModelList.Text.empty()) return;
    const auto device = FindDevice(*state.CodeDatabase, state.F.DvcModelList.Text);
    if (!device) return;
    Statement codes = state.CodeDatabase->Prepare(
        "SELECT Label, FullText, ButtonID, IRcode FROM \"IR Codes\" WHERE DeviceID = ?1 "
        "ORDER BY rowid");
    codes.Bind(1, *device);
    while (codes.Step()) {
        std::string devices, functions;
        // A row another program wrote may describe its codes otherwise.
        if (!CodesOfDescription(codes.Text(1), devices, functions)) devices = codes.Text(2);
        // A row whose description can not be read shows its ButtonID in the device column and
        // nothing in the function column.
        table.Rows.push_back({codes.Text(0), devices, functions, codes.Text(3)});
    }
    state.F.cmdCopyCodes.Enabled = !table.Rows.empty();
}

// Throws through Db when no data base is open. The entries follow rowid, not the alphabet.
void FillDatabaseLists(ProgramState& state) {
    Database& db = Db(state);
    FillList(db, state.F.DvcMfglist, "SELECT name FROM \"Manufacturers\" ORDER BY rowid");
    FillList(db, state.F.DvcTypeList, "SELECT name FROM \"Device Types\" ORDER BY rowid");
    FillList(db, state.F.DvcModelList, "SELECT Model FROM \"Devices\" ORDER BY rowid");
}

}  // namespace corvale
