#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "pronto/DBaccess.h"
#include "shell/runs/DatabaseCommands.h"
#include "tests/support/Database.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

using Db = test::DatabaseTest;

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The message an open of `file` gives, empty when it opens.
std::string OpenError(const std::string& file) {
    // A ProgramState of its own keeps the attempt apart from the fixture's. A data base that does
    // open is not closed explicitly here.
    ProgramState s;
    try {
        OpenCodeDatabase(s, file);
    } catch (const DatabaseError& e) {
        // A failed open must leave the state marked as closed.
        EXPECT_FALSE(s.DatabaseOpen);
        return e.what();
    }
    return {};
}

TEST_F(Db, TheFirstSaveCreatesItsOwners) {
    // The record's function is 8, yet the row below shows FunctionID 1: the column takes the
    // counter, which goes from 0 to 1 with this save.
    SaveIRCode(state, host, Record("POWER", 4, 8), "M1", "TV", "Maker");
    EXPECT_EQ(Rows("SELECT * FROM \"Manufacturers\" ORDER BY rowid"), std::vector<std::string>{"1|Maker|300"});
    EXPECT_EQ(Rows("SELECT * FROM \"Device Types\" ORDER BY rowid"), std::vector<std::string>{"1|TV|300"});
    EXPECT_EQ(Rows("SELECT * FROM \"Devices\" ORDER BY rowid"), std::vector<std::string>{"1000|1|1|0|M1|300"});
    EXPECT_EQ(Rows("SELECT * FROM \"IR Codes\" ORDER BY rowid"),
              std::vector<std::string>{"1000|4|1|POWER|text POWER|0x0000|106|1|0|1 2 |300"});
    EXPECT_EQ(state.FunctionIDCounter, 1);

    // Type and maker are found whatever their case, so the new model gets DeviceID 1001 but shares
    // the owners with id 1.
    SaveIRCode(state, host, Record("POWER", 4, 8), "M2", "tv", "MAKER");
    EXPECT_EQ(Rows("SELECT DeviceID, DeviceTypeid, ManufacturerID FROM \"Devices\" ORDER BY rowid"),
              (std::vector<std::string>{"1000|1|1", "1001|1|1"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Manufacturers\""), std::vector<std::string>{"1"});
}

TEST_F(Db, ModelsAreOneDeviceWhateverTheirCase) {
    SaveIRCode(state, host, Record("A", 1, 1), "ABC", "TV", "Maker");
    // The model already exists, so its code joins device 1000. The other type and maker are
    // ignored, and no row is created for them.
    SaveIRCode(state, host, Record("B", 1, 2), "abc", "VCR", "Other");
    EXPECT_EQ(Rows("SELECT DeviceID, Model, DeviceTypeid FROM \"Devices\" ORDER BY rowid"),
              std::vector<std::string>{"1000|ABC|1"});
    EXPECT_EQ(Rows("SELECT DeviceID FROM \"IR Codes\" ORDER BY rowid"), (std::vector<std::string>{"1000", "1000"}));
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Device Types\""), std::vector<std::string>{"1"});
}

TEST_F(Db, ASecondRunAddsRowsUnlessTheCounterMeetsTheFunction) {
    // The match compares the FunctionID column, which holds the counter.
    for (int run = 0; run < 2; ++run) {
        // Starting the counter over imitates a new run on the same data base.
        state.FunctionIDCounter = 0;
        SaveIRCode(state, host, Record("K1", 4, 1), "M1", "TV", "Maker");
        SaveIRCode(state, host, Record("K2", 4, 9), "M1", "TV", "Maker");
    }
    // K1 (function 1) met its own row (counter 1) and was updated; K2 was added.
    EXPECT_EQ(Rows("SELECT Label, FunctionID FROM \"IR Codes\" ORDER BY rowid"),
              (std::vector<std::string>{"K1|1", "K2|2", "K2|2"}));
}

TEST_F(Db, TheCounterStopsTheRunBefore32768) {
    // The first save takes the last number, 32767; the second would need 32768 and must throw
    // without adding a row.
    state.FunctionIDCounter = 32766;
    SaveIRCode(state, host, Record("A", 1, 1), "M1", "TV", "Maker");
    EXPECT_THROW(SaveIRCode(state, host, Record("B", 1, 2), "M1", "TV", "Maker"), CapacityError);
    EXPECT_EQ(Rows("SELECT count(*) FROM \"IR Codes\""), std::vector<std::string>{"1"});
}

TEST_F(Db, SavesSeeTheRowsThatOtherCommandsChanged) {
    // The look-ups are prepared once per open database; their answers are not kept.
    SaveIRCode(state, host, Record("A", 1, 1), "M1", "TV", "Maker");
    // The list shows upper case names, so the delete has to find "Maker" from "MAKER".
    state.F.DvcMfglist.Text = "MAKER";
    DeleteManufacturer(state, host);
    SaveIRCode(state, host, Record("A", 1, 1), "m1", "VCR", "Other");
    // The emptied tables number from the start again, so Other gets id 1 and m1 gets 1000. The
    // type TV outlived the delete, which makes VCR number 2, and the counter was not reset, so the
    // code has FunctionID 2.
    EXPECT_EQ(Rows("SELECT * FROM \"Manufacturers\" ORDER BY rowid"), std::vector<std::string>{"1|Other|300"});
    EXPECT_EQ(Rows("SELECT * FROM \"Devices\" ORDER BY rowid"), std::vector<std::string>{"1000|2|1|0|m1|300"});
    EXPECT_EQ(Rows("SELECT DeviceID, FunctionID FROM \"IR Codes\" ORDER BY rowid"), std::vector<std::string>{"1000|2"});

    // A save that fails on the way leaves nothing behind and the next one works.
    state.FunctionIDCounter = 32767;
    // The counter is at its limit, so this save fails on numbering the code, with a model and a
    // maker that are both new.
    EXPECT_THROW(SaveIRCode(state, host, Record("B", 1, 2), "New model", "TV", "Third"), CapacityError);
    state.FunctionIDCounter = 0;
    SaveIRCode(state, host, Record("C", 1, 3), "New model", "TV", "Third");
    EXPECT_EQ(Rows("SELECT DeviceID, Model FROM \"Devices\" ORDER BY rowid"),
              (std::vector<std::string>{"1000|m1", "1001|New model"}));
    EXPECT_EQ(Rows("SELECT DeviceID, Label, FunctionID FROM \"IR Codes\" ORDER BY rowid"),
              (std::vector<std::string>{"1000|A|2", "1001|C|1"}));

    // Closed and opened again, the same look-ups work on the new handle.
    CloseCodeDatabase(state);
    OpenCodeDatabase(state, path);
    // The model is found on the new handle whatever its case, so the code lands on device 1001.
    SaveIRCode(state, host, Record("D", 1, 4), "NEW MODEL", "TV", "Third");
    EXPECT_EQ(Rows("SELECT DeviceID, Label FROM \"IR Codes\" ORDER BY rowid"),
              (std::vector<std::string>{"1000|A", "1001|C", "1001|D"}));
}

TEST_F(Db, TheJournalIsFoldedIntoTheFileAsRowsAreSaved) {
    // A look-up left holding a read would keep the journal from starting over.
    for (int k = 1; k <= 3000; ++k) SaveIRCode(state, host, Record("K" + std::to_string(k), 1, k), "M1", "TV", "M");
    // SQLite reuses the write-ahead log from its start once its pages are in the main file and no
    // reader needs them. The bound of 2 MiB shows that this happens during the saves, before any
    // close.
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), 2u << 20);
    CloseCodeDatabase(state);
    // The last connection to close folds in what is left and removes the log.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

TEST_F(Db, ListsShowTheNamesInUpperCase) {
    SaveIRCode(state, host, Record("A", 1, 1), "m1", "tv", "maker");
    SaveIRCode(state, host, Record("A", 1, 1), "m2", "vcr", "other");
    FillDatabaseLists(state);
    EXPECT_EQ(state.F.DvcMfglist.List, (std::vector<std::string>{"MAKER", "OTHER"}));
    EXPECT_EQ(state.F.DvcTypeList.List, (std::vector<std::string>{"TV", "VCR"}));
    EXPECT_EQ(state.F.DvcModelList.List, (std::vector<std::string>{"M1", "M2"}));
    // The lists hold upper case, but the owner's names come back as they were stored: "M2" finds
    // m2 and shows "vcr" and "other".
    state.F.DvcModelList.Text = "M2";
    ShowModelOwner(state);
    EXPECT_EQ(state.F.DvcTypeList.Text, "vcr");
    EXPECT_EQ(state.F.DvcMfglist.Text, "other");
}

TEST_F(Db, DeletesTakeTheirDependantsWithThem) {
    // Two makers and three types across four models, so each delete below takes some rows and must
    // leave others.
    SaveIRCode(state, host, Record("A", 1, 1), "Mixed Case", "TV", "Maker");
    SaveIRCode(state, host, Record("B", 1, 2), "second", "VCR", "Maker");
    SaveIRCode(state, host, Record("C", 1, 3), "third", "TV", "Other");
    SaveIRCode(state, host, Record("D", 1, 4), "lonely", "Fan", "Other");

    state.F.DvcMfglist.Text = "maker";
    DeleteManufacturer(state, host);
    EXPECT_EQ(Rows("SELECT name FROM \"Manufacturers\" ORDER BY rowid"), std::vector<std::string>{"Other"});
    // Deleting Maker takes its devices "Mixed Case" and "second", and with them the codes A and B.
    // The types are left alone.
    EXPECT_EQ(Rows("SELECT Model FROM \"Devices\" ORDER BY rowid"), (std::vector<std::string>{"third", "lonely"}));
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\" ORDER BY rowid"), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(state.F.DvcMfglist.List, std::vector<std::string>{"OTHER"});

    // Of the two devices left just "third" is a TV, so it goes with its code C.
    state.F.DvcTypeList.Text = "TV";
    DeleteDeviceType(state, host);
    EXPECT_EQ(Rows("SELECT Model FROM \"Devices\" ORDER BY rowid"), std::vector<std::string>{"lonely"});
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\" ORDER BY rowid"), std::vector<std::string>{"D"});

    state.F.DvcModelList.Text = "LONELY";
    DeleteDevices(state, host, 0);
    EXPECT_TRUE(Rows("SELECT * FROM \"Devices\" ORDER BY rowid").empty());
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\" ORDER BY rowid").empty());

    state.F.DvcMfglist.Text = "nobody";
    // A stale entry shows that the list is filled anew even when the name matches nothing: X
    // disappears, while the one row in the table stays.
    state.F.DvcMfglist.List = {"X"};
    DeleteManufacturer(state, host);
    EXPECT_TRUE(state.F.DvcMfglist.List.empty());
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Manufacturers\""), std::vector<std::string>{"1"});

    state.F.DvcModelList.Text = "";
    DeleteDevices(state, host, 0);
    // The comparison covers the whole list, so the deletes before this one must have given no
    // message.
    EXPECT_EQ(host.messages, std::vector<std::string>{"No Device selected, Request Cancelled"});
}

TEST_F(Db, AModelWithoutCodesDeletesOnlyItsRow) {
    GetDeviceID(*state.CodeDatabase, host, "Bare", "TV", "Maker", false);
    SaveIRCode(state, host, Record("A", 1, 1), "Other", "TV", "Maker");
    DeleteDevice(state, "bare");
    EXPECT_EQ(Rows("SELECT Model FROM \"Devices\" ORDER BY rowid"), std::vector<std::string>{"Other"});
    EXPECT_EQ(Rows("SELECT count(*) FROM \"IR Codes\""), std::vector<std::string>{"1"});
    EXPECT_EQ(GetDeviceID(*state.CodeDatabase, host, "nothing", "", "", true), 0);
}

TEST_F(Db, ValuesReachTheDatabaseAsTheyAre) {
    // Holds both kinds of quote, so it would end a string or a quoted name if it were pasted into
    // a statement. It is used for the label, the model, the type and the maker at once.
    const std::string tricky = "O'Brien\"; DROP TABLE \"IR Codes\"; --";
    SaveIRCode(state, host, Record(tricky, 1, 1), tricky, tricky, tricky);
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\" ORDER BY rowid"), std::vector<std::string>{tricky});
    EXPECT_EQ(Rows("SELECT Model FROM \"Devices\" ORDER BY rowid"), std::vector<std::string>{tricky});
}

TEST_F(Db, TheDatabaseIsHeldForThisProgramAlone) {
    ProgramState other;
    try {
        // The fixture's state still has the file open, so this must throw; FAIL reports the case
        // where it does not.
        OpenCodeDatabase(other, path);
        FAIL() << "opened twice";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "The data base is in use by another program");
    }
    EXPECT_FALSE(other.DatabaseOpen);
    CloseCodeDatabase(state);
    // Once the first holder closes, the same state that was refused can open the file.
    OpenCodeDatabase(other, path);
    EXPECT_TRUE(other.DatabaseOpen);
}

TEST_F(Db, BadFilesGiveAClearMessageAndStayAsTheyWere) {
    // Without this the case with another password would fail because the file is in use, not
    // because of the password.
    CloseCodeDatabase(state);
    const std::string text = dir.Write("text.mdb", "this is not a database at all, just text of some length\n");
    const std::string damaged = dir.Path("damaged.mdb");
    std::filesystem::copy_file(path, damaged);
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // The file is opened for reading and writing without truncation, so the bytes before
        // offset 100 stay and the 2000 after them are overwritten.
        f.seekp(100);
        f << std::string(2000, 'x');
    }
    const struct {
        const char* name;
        std::string file;
        const char* password;
    } cases[] = {
        {"not a database", text, nullptr},
        {"another password", path, "another password"},
        {"damaged", damaged, nullptr},
        {"missing", dir.Path("missing.mdb"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing file counts as 0, which skips the size check below.
        const auto before = std::filesystem::exists(c.file) ? std::filesystem::file_size(c.file) : 0;
        if (c.password) setenv("CORVALE_DB_PASSWORD", c.password, 1);
        ProgramState s;
        EXPECT_THROW(OpenCodeDatabase(s, c.file), DatabaseError);
        // The variable belongs to the whole process, so it is removed before the next case.
        // EXPECT_THROW does not leave the loop, so this line is reached after a failure too.
        unsetenv("CORVALE_DB_PASSWORD");
        EXPECT_FALSE(s.DatabaseOpen);
        if (before) {
            EXPECT_EQ(std::filesystem::file_size(c.file), before);
        }
    }
}

// An empty file is refused at the open, a damaged page when it is read:
// either way the file is left as it was.
TEST_F(Db, DamageIsFoundBeforeAnythingIsWritten) {
    // Enough rows for the file to have pages well past the first.
    for (int k = 1; k <= 300; ++k) SaveIRCode(state, host, Record("K" + std::to_string(k), 1, k), "M1", "TV", "M");
    CloseCodeDatabase(state);
    auto flipped = [&](const std::string& name) {
        const std::string file = dir.Path(name);
        std::filesystem::copy_file(path, file);
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        const auto at = static_cast<std::streamoff>(std::filesystem::file_size(file) / 2);
        f.seekg(at);
        const char byte = static_cast<char>(f.get() ^ 0x10);
        f.seekp(at);
        f.put(byte);
        return file;
    };
    const std::string empty = dir.Write("empty.mdb", "");
    EXPECT_EQ(OpenError(empty), "The data base " + empty + " is damaged");
    EXPECT_EQ(Bytes(empty), "");
    EXPECT_FALSE(std::filesystem::exists(empty + "-wal"));
    EXPECT_EQ(OpenError(path), "");

    // Deleting the model reads every page of its codes; the deletion is undone.
    const std::string middle = flipped("middle.mdb");
    const std::string before = Bytes(middle);
    OpenCodeDatabase(state, middle);
    state.F.DvcModelList.Text = "M1";
    try {
        DeleteDevices(state, host, 0);
        ADD_FAILURE() << "the damage was not found";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "The data base " + middle + " is damaged");
    }
    CloseCodeDatabase(state);
    EXPECT_TRUE(Bytes(middle) == before) << "the file changed";
}

// A data base of this password without the tables or columns the program
// uses is refused at the open, as it is.
TEST_F(Db, ADatabaseWithoutTheTablesOfThisProgramIsRefused) {
    CloseCodeDatabase(state);
    const struct {
        const char* schema;
        const char* message;  // after "The data base FILE "
    } cases[] = {
        {"CREATE TABLE t (a)", "has no table \"Manufacturers\""},
        {"CREATE TABLE \"Manufacturers\" (id, name, RecordType); CREATE TABLE \"Device Types\" (DeviceTypeid, "
         "name, RecordType); CREATE TABLE \"Devices\" (DeviceID, DeviceTypeid, ManufacturerID, IManufacturerID, Model, "
         "RecordType); CREATE TABLE \"IR Codes\" (DeviceID, ButtonID, FunctionID, Label, FullText, Details, Carrier, "
         "OnceCounter, IRcode, RecordType)",
         "has no column RepeatCounter in its table \"IR Codes\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string file = dir.Path("other" + std::to_string(++n) + ".mdb");
        ASSERT_EQ(
            sqlite3_exec(Database::Open(file, DatabasePassword(), true)->Handle(), c.schema, nullptr, nullptr, nullptr),
            SQLITE_OK);
        const std::string before = Bytes(file);
        EXPECT_EQ(OpenError(file), "The data base " + file + " " + c.message);
        EXPECT_TRUE(Bytes(file) == before) << "the file changed";
    }
}

TEST_F(Db, AnEmptyPasswordSettingIsRefused) {
    CloseCodeDatabase(state);
    // Set but empty is a state of its own, different from not set at all.
    setenv("CORVALE_DB_PASSWORD", "", 1);
    // The message is kept and checked after unsetenv, so the setting is gone before any
    // expectation is judged.
    const std::string message = OpenError(path);
    unsetenv("CORVALE_DB_PASSWORD");
    EXPECT_EQ(message, "The setting CORVALE_DB_PASSWORD is empty: give it the data base password, or remove it");
    EXPECT_EQ(OpenError(path), "");  // unset: the built-in default
}

// Whether a program run through `as` (a command prefix, empty for this
// process's own user) may write into `folder`: true or false, or nullopt when
// the probe could not run at all.
std::optional<bool> WritesInto(const std::string& as, const std::string& folder) {
    const std::string probe = as + "sh -c '( : >\"$1/probe\" ) 2>/dev/null && exit 10; exit 11' sh '" + folder + "'";
    const int raw = std::system(probe.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status != 10 && status != 11) return std::nullopt;
    return status == 10;
}

TEST(DbReadOnly, AReadOnlyFileOrFolderIsNamedAsSuch) {
    namespace fs = std::filesystem;
    const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Root (or a process allowed to pass permissions by) writes into a
    // read-only place: tried, the program runs as another user then, and
    // where that cannot be had either there is no read-only place to show.
    std::string as;
    {
        test::TempDir dir;
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const std::string locked = dir.MakeFolder("locked");
        fs::permissions(locked, readOnlyFolder);
        if (WritesInto(as, locked).value_or(true)) {
            as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
            const std::optional<bool> other = WritesInto(as, locked);
            const std::string probe = as + "'" + CORVALE_BINARY + "' --help >/dev/null 2>&1";
            if (!other.has_value() || std::system(probe.c_str()) != 0)
                GTEST_SKIP() << "permissions do not stop this user's writes, and the program cannot be run as "
                                "another user (setpriv), so no read-only place can be made";
            if (*other) GTEST_SKIP() << "permissions do not stop writes here, not even another user's";
        }
        fs::permissions(locked, fs::perms::all);
    }
    const struct {
        const char* name;
        fs::perms folder, file;
        const char* message;
    } cases[] = {
        {"read-only file", fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         "is read-only"},
        {"read-only folder", readOnlyFolder, fs::perms::all, "is in a read-only folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const std::string folder = dir.MakeFolder("place");
        const std::string db = folder + "/codes.mdb";
        fs::copy_file(CORVALE_TEMPLATE, db);
        fs::permissions(db, c.file);
        fs::permissions(folder, c.folder);
        const std::string before = Bytes(db);
        const auto result = test::RunCorvale(
            "pronto --library '" + std::string(CORVALE_SOURCE_DIR) + "/Device Library' --db '" + db + "' 'NEC TV'", as);
        fs::permissions(folder, fs::perms::all);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "The data base " + db + " " + c.message + "\n");
        EXPECT_TRUE(Bytes(db) == before) << "the file changed";
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(Db, TheFileCannotBeReadWithoutThePassword) {
    SaveIRCode(state, host, Record("SECRET KEY", 1, 1), "M1", "TV", "Maker");
    CloseCodeDatabase(state);
    // The tool is started without a key, and its error output is merged into the pipe so that the
    // message can be read. It has to be installed: a shell message about a missing command does
    // not contain the text expected.
    const std::string command = "sqlcipher '" + path + "' 'SELECT count(*) FROM sqlite_master' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    // One byte less than the buffer, which starts zeroed, so the text stays terminated for the
    // failure message.
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    EXPECT_NE(std::string(buffer, n).find("not a database"), std::string::npos) << buffer;
    std::ifstream raw(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    // In a plain SQLite file both the label and the table name would stand as readable text.
    EXPECT_EQ(bytes.find("SECRET KEY"), std::string::npos);
    EXPECT_EQ(bytes.find("Manufacturers"), std::string::npos);
}

TEST(DbCrash, AKilledRunKeepsEveryRowWrittenBeforeIt) {
    test::TempDir dir;
    const std::string db = dir.Path("killed.mdb");
    // A long Auto Generate run, killed while it writes.
    const std::string command =
        std::string("'") + CORVALE_BINARY + "' pronto --library '" + CORVALE_SOURCE_DIR + "/Device Library' --db '" +
        db +
        "' --new --format 'FLIPPER NECEXT' --device-code 1 --functions 0-30000 --manufacturer M "
        "--model X --type T > '" +
        dir.Path("out") +
        "' 2>&1 & pid=$!; "
        // Killed once it has written some rows (its output comes in blocks).
        "for i in $(seq 600); do [ -s '" +
        dir.Path("out") +
        "' ] && break; sleep 0.05; done; "
        "kill -9 $pid; wait $pid 2>/dev/null; true";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ProgramState state;
    OpenCodeDatabase(state, db);
    Statement check = state.CodeDatabase->Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
    Statement count =
        state.CodeDatabase->Prepare("SELECT count(*), min(FunctionID), max(FunctionID) FROM \"IR Codes\"");
    ASSERT_TRUE(count.Step());
    EXPECT_GT(count.Integer(0), 0);
    EXPECT_LT(count.Integer(0), 30001);  // it was stopped on the way
    // Rows are whole and numbered without gaps.
    EXPECT_EQ(count.Integer(1), 1);
    EXPECT_EQ(count.Integer(2), count.Integer(0));
}

}  // namespace
}  // namespace corvale
