#include "pronto/DBaccess.h"

#include "defs/Subroutines.h"
#include "generate/CurrentCode.h"
#include "host/Host.h"
#include "pronto/Database.h"

namespace corvale {

namespace {

constexpr int kRecordType = 300;  // in every row this program adds
// Used when the device table has no row yet; after that the numbers count on from the last row.
constexpr int32_t kFirstDeviceID = 1000;

int16_t NextCounter(int16_t& counter) {
    if (counter == 32767) throw CapacityError("The FunctionID counter would pass 32767 rows; the run stops");
    return ++counter;
}

// The columns that an update of a code's row and an insert of one share,
// bound at 1 to 9.
Statement& BindCode(Statement& statement, const IRCodeRecord& record, int16_t functionID) {
    return statement.Bind(1, record.ButtonID)
        .Bind(2, functionID)
        .Bind(3, record.Label)
        .Bind(4, record.FullText)
        .Bind(5, record.Details)
        .Bind(6, record.Carrier)
        .Bind(7, record.OnceCounter)
        .Bind(8, record.RepeatCounter)
        .Bind(9, record.IRcode);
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

}  // namespace

Transaction::Transaction(Database& db) : db_(db) { db_.Cached("BEGIN").Run(); }

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Execute("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::Commit() {
    db_.Cached("COMMIT").Run();
    done_ = true;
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

void SaveIRCode(Database& db, Host& host, const IRCodeRecord& record, int16_t& counter, const std::string& model,
                const std::string& deviceType, const std::string& manufacturer) {
    Transaction transaction(db);
    const std::optional<int32_t> device = FindDevice(db, model);
    auto match = db.Cached(
                       "SELECT rowid FROM \"IR Codes\" WHERE Label = ?1 COLLATE NOCASE AND ButtonID = ?2 AND "
                       "FunctionID = ?3 AND DeviceID = ?4 ORDER BY rowid LIMIT 1")
                     .Bind(1, record.Label)
                     .Bind(2, record.ButtonID)
                     .Bind(3, record.FunctionID)
                     .Bind(4, device.value_or(0))
                     .FirstInteger();
    if (match) {
        const int16_t functionID = NextCounter(counter);
        BindCode(db.Cached("UPDATE \"IR Codes\" SET ButtonID = ?1, FunctionID = ?2, Label = ?3, FullText = ?4, "
                           "Details = ?5, Carrier = ?6, OnceCounter = ?7, RepeatCounter = ?8, IRcode = ?9 "
                           "WHERE rowid = ?10"),
                 record, functionID)
            .Bind(10, *match)
            .Run();
    } else {
        const int32_t newDevice = device ? *device : GetDeviceID(db, host, model, deviceType, manufacturer, false);
        const int16_t functionID = NextCounter(counter);
        BindCode(db.Cached("INSERT INTO \"IR Codes\" (ButtonID, FunctionID, Label, FullText, Details, Carrier, "
                           "OnceCounter, RepeatCounter, IRcode, DeviceID, RecordType) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
                 record, functionID)
            .Bind(10, newDevice)
            .Bind(11, kRecordType)
            .Run();
    }
    transaction.Commit();
}

int32_t GetDeviceID(Database& db, Host& host, const std::string& model, const std::string& deviceType,
                    const std::string& manufacturer, bool lookupOnly) {
    if (auto id = FindDevice(db, model)) return *id;
    if (lookupOnly) return 0;
    const int16_t type = GetDeviceTypeID(db, host, deviceType);
    const int16_t maker = GetManufacturerID(db, host, manufacturer);
    const auto last = db.Cached("SELECT DeviceID FROM \"Devices\" ORDER BY rowid DESC LIMIT 1").FirstInteger();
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

int16_t GetDeviceTypeID(Database& db, Host& host, const std::string& name) {
    try {
        return NumberForName(
            db, "SELECT DeviceTypeid FROM \"Device Types\" WHERE name = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1",
            "SELECT DeviceTypeid FROM \"Device Types\" ORDER BY rowid DESC LIMIT 1",
            "INSERT INTO \"Device Types\" (DeviceTypeid, name, RecordType) VALUES (?1, ?2, ?3)", name);
    } catch (const DatabaseError& e) {
        host.MsgBox(std::string("Error in GetDeviceTypeID\n") + e.what());
        return 0;
    }
}

int16_t GetManufacturerID(Database& db, Host& host, const std::string& name) {
    try {
        return NumberForName(db,
                             "SELECT id FROM \"Manufacturers\" WHERE name = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1",
                             "SELECT id FROM \"Manufacturers\" ORDER BY rowid DESC LIMIT 1",
                             "INSERT INTO \"Manufacturers\" (id, name, RecordType) VALUES (?1, ?2, ?3)", name);
    } catch (const DatabaseError& e) {
        host.MsgBox(e.what());
        return 0;
    }
}

}  // namespace corvale
