#include "shell/runs/DatabaseCommands.h"

#include "defs/Subroutines.h"
#include "pronto/DBaccess.h"
#include "pronto/Database.h"
#include "pronto/Pronto.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

Database& Db(ProgramState& state) {
    if (!state.CodeDatabase) throw DatabaseError("No Data base has been selected, Please open a data Base");
    return *state.CodeDatabase;
}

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
    Transaction transaction(db);
    Statement match = db.Prepare(find);
    match.Bind(1, list.Text);
    const bool found = match.Step();
    if (found) {
        const int64_t rowid = match.Integer(0);
        const std::string number = std::to_string(match.Integer(1));
        db.Prepare(remove).Bind(1, rowid).Run();
        DeleteDevices(state, host, kind, number);
    }
    list.Clear();
    if (found) FillList(db, list, names);
    transaction.Commit();
}

}  // namespace

void OpenCodeDatabase(ProgramState& state, const std::string& path) {
    state.CodeDatabase.reset();
    state.DatabaseOpen = false;
    state.CodeDatabase = Database::Open(path, DatabasePassword());
    state.DatabaseOpen = true;
    state.DatabasePath = path;
    try {
        FillDatabaseLists(state);
    } catch (...) {
        // A damaged page of the lists: the file is not taken.
        CloseCodeDatabase(state);
        throw;
    }
    state.FunctionIDCounter = 0;
}

void CloseCodeDatabase(ProgramState& state) {
    state.CodeDatabase.reset();
    state.DatabaseOpen = false;
    state.DatabasePath.clear();
}

void SaveIRCode(ProgramState& state, Host& host, const IRCodeRecord& record, const std::string& model,
                const std::string& deviceType, const std::string& manufacturer) {
    SaveIRCode(Db(state), host, record, state.FunctionIDCounter, model, deviceType, manufacturer);
    ++state.CodesWritten;
    if (state.CodeStored) state.CodeStored(record);
}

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
    std::vector<std::string> models;
    while (devices.Step()) models.push_back(devices.Text(0));
    for (const std::string& model : models) DeleteDevice(state, model);
}

void DeleteDevice(ProgramState& state, const std::string& model) {
    Database& db = Db(state);
    Statement match =
        db.Prepare("SELECT rowid, DeviceID FROM \"Devices\" WHERE Model = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1");
    match.Bind(1, model);
    const bool found = match.Step();
    int64_t device = 0;
    if (found) {
        device = match.Integer(1);
        db.Prepare("DELETE FROM \"Devices\" WHERE rowid = ?1").Bind(1, match.Integer(0)).Run();
    }
    state.F.DvcModelList.Clear();
    if (!found) return;
    FillList(db, state.F.DvcModelList, "SELECT Model FROM \"Devices\" ORDER BY rowid");
    db.Prepare("DELETE FROM \"IR Codes\" WHERE DeviceID = ?1").Bind(1, device).Run();
}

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

bool IsDecimal(const std::string& text) {
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

// The device and function codes told at the end of a description such as
// "Maker-Model (4,21)-(4,22)": "4, 4" and "21, 22"; false for another text.
bool CodesOfDescription(const std::string& text, std::string& devices, std::string& functions) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t end = text.size();
    while (true) {
        if (end < 2 || text[end - 1] != ')') return false;
        const size_t open = text.rfind('(', end - 2);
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
    devices.clear();
    functions.clear();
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
    table.Selected.clear();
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
        table.Rows.push_back({codes.Text(0), devices, functions, codes.Text(3)});
    }
    state.F.cmdCopyCodes.Enabled = !table.Rows.empty();
}

std::string StoredCodesAsProntoHex(ProgramState& state, std::vector<std::string>& leftOut) {
    const Table& table = state.F.DBCodes;
    std::string text;
    if (!state.CodeDatabase || table.Rows.empty()) return text;
    const auto device = FindDevice(*state.CodeDatabase, state.F.DvcModelList.Text);
    if (!device) return text;
    std::vector<bool> wanted(table.Rows.size(), table.Selected.empty());
    for (const int row : table.Selected)
        if (row >= 0 && static_cast<size_t>(row) < wanted.size()) wanted[static_cast<size_t>(row)] = true;
    // The table shows the rows in this order, so a row's number finds its record.
    Statement codes = state.CodeDatabase->Prepare(
        "SELECT Label, Details, Carrier, OnceCounter, RepeatCounter, IRcode FROM \"IR Codes\" WHERE DeviceID = ?1 "
        "ORDER BY rowid");
    codes.Bind(1, *device);
    for (size_t row = 0; row < wanted.size() && codes.Step(); ++row) {
        if (!wanted[row]) continue;
        IRCodeRecord record;
        record.Label = codes.Text(0);
        record.Details = codes.Text(1);
        record.Carrier = static_cast<int16_t>(codes.Integer(2));
        record.OnceCounter = static_cast<int16_t>(codes.Integer(3));
        record.RepeatCounter = static_cast<int16_t>(codes.Integer(4));
        record.IRcode = codes.Text(5);
        std::string problem;
        const std::string code = StoredProntoHex(record, problem);
        if (code.empty())
            leftOut.push_back("The stored code of " + record.Label + " is not copied: " + problem);
        else
            text += record.Label + ": " + code + "\n";
    }
    return text;
}

namespace {

// Chooses the entry of `list` that names its text, whatever the case; its
// text is then the entry's, in upper case as the list holds the names.
void ChooseNamed(ComboBox& list) {
    list.ListIndex = -1;
    for (int i = 0; i < list.ListCount() && list.ListIndex < 0; ++i)
        if (list.List[i] == UpperCase(list.Text)) list.Select(i);
}

}  // namespace

int64_t StoredCodeCount(ProgramState& state, const std::string& model) {
    Database& db = Db(state);
    const auto device = FindDevice(db, model);
    if (!device) return 0;
    Statement count = db.Prepare("SELECT count(*) FROM \"IR Codes\" WHERE DeviceID = ?1");
    count.Bind(1, *device);
    return count.Step() ? count.Integer(0) : 0;
}

void ShowStoredModel(ProgramState& state) {
    F& f = state.F;
    ComboBox& models = f.DvcModelList;
    for (ComboBox* list : {&f.DvcMfglist, &f.DvcTypeList, &models}) list->Text.clear();
    if (state.CodeDatabase && models.ListCount() > 0) {
        models.Select(models.ListIndex >= 0 && models.ListIndex < models.ListCount() ? models.ListIndex : 0);
        ShowModelOwner(state);
    } else {
        models.ListIndex = -1;
    }
    ChooseNamed(f.DvcMfglist);
    ChooseNamed(f.DvcTypeList);
    ShowModelCodes(state);
}

void FillDatabaseLists(ProgramState& state) {
    Database& db = Db(state);
    FillList(db, state.F.DvcMfglist, "SELECT name FROM \"Manufacturers\" ORDER BY rowid");
    FillList(db, state.F.DvcTypeList, "SELECT name FROM \"Device Types\" ORDER BY rowid");
    FillList(db, state.F.DvcModelList, "SELECT Model FROM \"Devices\" ORDER BY rowid");
}

}  // namespace corvale
