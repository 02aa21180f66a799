#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/InputSelection.h"
#include "shell/runs/DatabaseCommands.h"
#include "shell/runs/ProntoRun.h"
#include "tests/support/Database.h"
#include "tests/support/Render.h"

namespace corvale {
namespace {

struct ProntoRun : test::DatabaseTest {
    // The base sets up state, host and the database, so it runs first. The protocol and device
    // lists are filled before the output is clicked, and the output list is cut to one entry so
    // that index 0 is the Pronto output.
    void SetUp() override {
        test::DatabaseTest::SetUp();
        state.DeviceLibraryPath = test::BundledLibrary();
        ListProtocolFiles(state);
        ListDeviceFiles(state);
        state.F.Output.List = {"Philips Pronto"};
        state.F.Output.ListIndex = 0;
        Output_Click(state, host);
    }
    // Selects by exact name and then clicks, as a user would. The device must be in the list: for
    // a name that is not there, find returns the end and ListIndex lands one past the last entry.
    void Choose(const std::string& device) {
        auto& lex = state.F.Lex;
        lex.ListIndex = static_cast<int>(std::find(lex.List.begin(), lex.List.end(), device) - lex.List.begin());
        Lex_Click(state, host);
    }
};

TEST_F(ProntoRun, ProcessChecksItsInputsInOrder) {
    const struct {
        const char* name;
        std::function<void(ProgramState&)> arrange;
        const char* message;
    } cases[] = {
        {"no device, no Auto Generate", [](ProgramState&) {},
         "No Device File has been selected,\nand not set to Auto Generate"},
        {"Auto Generate without a format",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(-1);
         },
         "Auto Generate Selected and No Format has been selected"},
        {"no database, whatever else is missing",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
             CloseCodeDatabase(s);
         },
         "No Data base has been selected, Please open a data Base"},
        {"no manufacturer",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
         },
         "Please Enter the name of the Manufacturer"},
        {"no model",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
             s.F.MFG.Text = "M";
         },
         "Please Enter the name of the Device Model"},
        {"no device type",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
             s.F.MFG.Text = s.F.Model.Text = "M";
         },
         "Please Enter the name of the Device Type"},
        {"a device code too wide",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
             s.F.MFG.Text = s.F.Model.Text = s.F.Device.Text = "M";
             s.F.DC.Text = "99999999999";
         },
         "The Device Code 99999999999 does not fit a 32-bit number; the run does not start"},
        {"a function code too wide",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
             s.F.MFG.Text = s.F.Model.Text = s.F.Device.Text = "M";
             s.F.LFC.Text = "40000";
         },
         "The Last Function Code 40000 is above 32767, the largest function code; the run does not start"},
        {"a function code of 16 bits",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             s.F.format.Select(0);
             s.F.MFG.Text = s.F.Model.Text = s.F.Device.Text = "M";
             s.F.LFC.Text = "65535";
         },
         "The Last Function Code 65535 is above 32767, the largest function code; the run does not start"},
        {"a range past the protocol's function field",
         [](ProgramState& s) {
             s.F.Autogen.Value = true;
             SelectFormat(s.F.format, "NEC1");
             s.F.MFG.Text = s.F.Model.Text = s.F.Device.Text = "M";
             s.F.FFC.Text = "250";
             s.F.LFC.Text = "256";
         },
         "The Last Function Code 256 does not fit the 8-bit function field of NEC1: the largest is 255; the run does "
         "not start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!state.DatabaseOpen) OpenCodeDatabase(state, path);
        host.messages.clear();
        F& f = state.F;
        f.Autogen.Value = false;
        f.Lex.ListIndex = -1;
        f.MFG.Text = f.Model.Text = f.Device.Text = f.DC.Text = f.FFC.Text = f.LFC.Text = "";
        // What the last run did is not left on show as if this one had done it.
        f.status.Text = "7 codes stored in codes.mdb";
        c.arrange(state);
        xqtcmd_Click(state, host);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(f.status.Text, "The run did not start");
        EXPECT_FALSE(f.cmdOpenFolder.Enabled);
        EXPECT_FALSE(host.waitPointer);
        EXPECT_TRUE(f.xqtcmd.Enabled);
    }
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
}

TEST(FunctionField, ItsWidthIsReadFromTheFormsWhereItCanBe) {
    const struct {
        const char* name;
        const char* once;
        const char* repeat;
        int width;
    } cases[] = {
        {"an 8-bit field and its complement", "[16 -8],D:8,~D:8,F:8,~F:8,[1 ^108000]", "[16 -4 1 ^108000]", 8},
        {"the widest of the two forms", "D:5,F:6", "D:5,F:7", 7},
        {"no function field", "D:8", "", 0},
        {"a field with an offset", "D:8,F:4:2", "", 0},
        {"an expression", "D:8,F+1:8", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProtocolDef protocol;
        protocol.OnceForm = c.once;
        protocol.RepeatForm = c.repeat;
        EXPECT_EQ(FunctionFieldWidth(protocol), c.width);
    }
}

TEST_F(ProntoRun, ARunStoppedAtTheRowLimitSaysWhatItStored) {
    F& f = state.F;
    f.Autogen.Value = true;
    SelectFormat(f.format, "FLIPPER NECEXT");
    f.MFG.Text = f.Model.Text = f.Device.Text = "M";
    f.DC.Text = "1";
    f.FFC.Text = "0";
    f.LFC.Text = "32767";
    xqtcmd_Click(state, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"The FunctionID counter would pass 32767 rows; the run stops"});
    // Not the last key shown, as if the run were still at it.
    EXPECT_EQ(f.status.Text, "Stopped: 32767 codes stored in codes.mdb");
    EXPECT_EQ(Rows("SELECT count(*) FROM \"IR Codes\""), std::vector<std::string>{"32767"});
}

TEST_F(ProntoRun, ADeviceRunStoresEveryKey) {
    Choose("NEC TV");
    xqtcmd_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(Rows("SELECT count(*), min(FunctionID), max(FunctionID) FROM \"IR Codes\""),
              std::vector<std::string>{"7|1|7"});
    EXPECT_EQ(Rows("SELECT Label, ButtonID, Details, Carrier, OnceCounter, RepeatCounter FROM \"IR Codes\" "
                   "ORDER BY rowid LIMIT 1"),
              std::vector<std::string>{"POWER|4|0x0000|106|34|2"});
    EXPECT_EQ(state.F.DvcModelList.List, std::vector<std::string>{"DEMO 1"});
    // The model just written is selected in the three lists.
    for (const ComboBox* box : {&state.F.DvcMfglist, &state.F.DvcTypeList, &state.F.DvcModelList})
        EXPECT_EQ(box->ListIndex, 0);
    EXPECT_EQ(state.F.DvcMfglist.Text, "NEC");
    EXPECT_EQ(state.F.DvcTypeList.Text, "TV");
    EXPECT_EQ(state.F.DvcModelList.Text, "DEMO 1");
    // The status line says what was done, and Open Folder shows where.
    EXPECT_EQ(state.F.status.Text, "7 codes stored in codes.mdb");
    EXPECT_EQ(state.F.ResultFolder, dir.Path());
    EXPECT_TRUE(state.F.cmdOpenFolder.Enabled);
    EXPECT_FALSE(state.F.cmdStop.Enabled);
    EXPECT_TRUE(state.F.xqtcmd.Enabled);

    // The same device again adds a second set of rows, unasked as the command line runs it.
    xqtcmd_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(Rows("SELECT count(*) FROM \"IR Codes\""), std::vector<std::string>{"14"});
}

// The stored rows copied as Pronto hex are the lines the Pronto hex export
// writes for the same keys; a row no short code holds is told and left out.
TEST_F(ProntoRun, StoredCodesCopyAsTheProntoHexExportWritesThem) {
    auto golden = [](const std::string& name) {
        std::ifstream in(std::string(CORVALE_SOURCE_DIR) + "/tests/fixtures/export/pronto-hex/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::string> leftOut;
    Choose("NEC TV");
    xqtcmd_Click(state, host);
    ASSERT_EQ(state.F.DBCodes.Rows.size(), 7u);
    EXPECT_EQ(StoredCodesAsProntoHex(state, leftOut), golden("nec tv.txt"));
    EXPECT_TRUE(leftOut.empty());

    // Selected rows alone, in the table's order.
    state.F.DBCodes.Selected = {2, 0};
    const std::string all = golden("nec tv.txt");
    const size_t second = all.find('\n') + 1, third = all.find('\n', second) + 1;
    EXPECT_EQ(StoredCodesAsProntoHex(state, leftOut),
              all.substr(0, second) + all.substr(third, all.find('\n', third) + 1 - third));

    // An RC5 row is its short code; the export writes TEXT, whose held frame
    // differs, in the learned form, which the row does not hold.
    Choose("PHILIPS TV");
    xqtcmd_Click(state, host);
    const std::string philips = golden("philips tv.txt");
    const std::string shortOnes = philips.substr(0, philips.find("TEXT: "));
    const std::string rc5 =
        shortOnes + "TEXT: 5000 0073 0000 0001 0000 003C\nTEXT OFF: 5000 0073 0000 0001 0000 003D\n";
    EXPECT_EQ(StoredCodesAsProntoHex(state, leftOut), rc5);
    EXPECT_TRUE(leftOut.empty());

    // A row of two RC5 codes, and a damaged one, are told and left out.
    IRCodeRecord pair;
    pair.Label = "BOTH";
    pair.FullText = "PHILIPS-TV (0,1)-(0,2)";
    pair.Details = "0x5001";
    pair.IRcode = "00 01 00 02";
    IRCodeRecord damaged;
    damaged.Label = "ODD";
    damaged.Details = "0x0000";
    damaged.Carrier = 106;
    damaged.OnceCounter = 2;
    damaged.IRcode = "10 20";
    for (const IRCodeRecord* record : {&pair, &damaged})
        SaveIRCode(state, host, *record, state.F.DvcModelList.Text, "TV", "PHILIPS");
    ShowModelCodes(state);
    EXPECT_EQ(StoredCodesAsProntoHex(state, leftOut), rc5);
    EXPECT_EQ(leftOut, (std::vector<std::string>{
                           "The stored code of BOTH is not copied: it holds 2 RC5 or RC6 codes, which no short "
                           "Pronto code holds",
                           "The stored code of ODD is not copied: its code has not the 4 words its counts give"}));
}

TEST_F(ProntoRun, RC5KeysUseTheirCompactForm) {
    Choose("PHILIPS TV");
    xqtcmd_Click(state, host);
    EXPECT_EQ(Rows("SELECT Label, ButtonID, FunctionID, Details, IRcode FROM \"IR Codes\" ORDER BY rowid LIMIT 1"),
              std::vector<std::string>{"POWER|12|1|0x5000|00 12"});
}

TEST_F(ProntoRun, ASwitchSetRunStoresSixteenModels) {
    Choose("XANTECH RC68");
    // An assertion that ends the test, because the sixteen models below make sense only if the
    // chosen device has a switch that varies.
    ASSERT_TRUE(state.Switches.SwitchVaries);
    xqtcmd_Click(state, host);
    std::vector<std::string> models;
    // One switch runs through the sixteen hex digits while the other stays at 3, giving RC68-0/3
    // to RC68-F/3 in that order.
    for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
        models.push_back(std::string("RC68-") + digit + "/3");
    std::vector<std::string> stored;
    for (const auto& row : Rows("SELECT Model FROM \"Devices\" ORDER BY rowid")) stored.push_back(row);
    EXPECT_EQ(stored, models);
    // The list index counts from 0, so 15 is the last of the sixteen models, the one written last.
    EXPECT_EQ(state.F.DvcModelList.ListIndex, 15);
    EXPECT_EQ(state.F.DvcModelList.Text, "RC68-F/3");
    // RC68-A/3 holds device code 105 (A and 3), and FunctionIDs run on from set to set.
    EXPECT_EQ(Rows("SELECT DISTINCT c.ButtonID FROM \"IR Codes\" c JOIN \"Devices\" d ON c.DeviceID = d.DeviceID "
                   "WHERE d.Model = 'RC68-A/3'"),
              std::vector<std::string>{"105"});
    // Sixteen models with four keys each make 64 rows. FunctionIDs reach 64 because the count is
    // not restarted for each model.
    EXPECT_EQ(Rows("SELECT count(*), min(FunctionID), max(FunctionID) FROM \"IR Codes\""),
              std::vector<std::string>{"64|1|64"});
    // The form and the key table stay at the last set after the run, so the device code is the one
    // for F, 15 + 96 = 111.
    EXPECT_EQ(state.F.Model.Text, "RC68-F/3");
    EXPECT_EQ(state.KeyTable[1].Codes[0].DeviceCode, 15 + 96);
}

TEST_F(ProntoRun, AFixedXantechSettingIsAnOrdinaryRun) {
    Choose("XANTECH RC68 A3");
    xqtcmd_Click(state, host);
    // With the switches fixed by the device name, one model is stored instead of sixteen. Its name
    // and ButtonID are the same as those the full set run stores for that setting.
    EXPECT_EQ(Rows("SELECT Model FROM \"Devices\""), std::vector<std::string>{"RC68-A/3"});
    EXPECT_EQ(Rows("SELECT DISTINCT ButtonID FROM \"IR Codes\""), std::vector<std::string>{"105"});
}

TEST_F(ProntoRun, OpenAndClose) {
    // The same button opens and closes: with a database open it closes it, otherwise it asks for a
    // file.
    LoadDB_Click(state, host);  // close the fixture's database
    EXPECT_FALSE(state.DatabaseOpen);
    EXPECT_EQ(state.F.LoadDB.Caption, "Open");
    EXPECT_EQ(state.F.dbname.Text, "");
    EXPECT_FALSE(state.F.DBmfgDEL.Enabled || state.F.DBtypDEL.Enabled || state.F.DBdvcDel.Enabled);

    host.files.push_back(std::nullopt);  // cancelled
    LoadDB_Click(state, host);
    EXPECT_FALSE(state.DatabaseOpen);
    // Ends the test if no dialog was shown, since the next lines read dialogs[0].
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].Filter, "MDB Files (*.mdb)|*.mdb");
    EXPECT_EQ(host.dialogs[0].InitialName, dir.Path("program/Generated Corvales/*.mdb"));

    host.files.push_back(path);
    LoadDB_Click(state, host);
    EXPECT_TRUE(state.DatabaseOpen);
    EXPECT_EQ(state.F.LoadDB.Caption, "Close");
    EXPECT_EQ(state.F.dbname.Text, path);
    EXPECT_TRUE(state.F.DBmfgDEL.Enabled && state.F.DBtypDEL.Enabled && state.F.DBdvcDel.Enabled);
    EXPECT_TRUE(host.messages.empty());

    // Closes the good database first, because a click while one is open would not ask for a file.
    // The junk file then gives one message, and the button stays at Open.
    LoadDB_Click(state, host);
    host.files.push_back(dir.Write("junk.mdb", "junk"));
    LoadDB_Click(state, host);
    EXPECT_FALSE(state.DatabaseOpen);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(state.F.LoadDB.Caption, "Open");
}

TEST_F(ProntoRun, NewKeepsTheOldFileAsBak) {
    SaveIRCode(state, host, Record("OLD", 1, 1), "M1", "TV", "Maker");
    NewDB_Click(state, host);  // a database is open: nothing happens
    EXPECT_TRUE(host.dialogs.empty());
    LoadDB_Click(state, host);

    // Names the file that already exists, so New has to move it aside before it writes the empty
    // one.
    host.files.push_back(path);
    NewDB_Click(state, host);
    EXPECT_TRUE(state.DatabaseOpen);
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("program/Generated Corvales")));
    // The backup takes the same name with the extension replaced, codes.mdb to codes.bak. The new
    // database is closed before the backup is opened in the same state.
    CloseCodeDatabase(state);
    OpenCodeDatabase(state, dir.Path("codes.bak"));
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\""), std::vector<std::string>{"OLD"});
}

// The backups and scratch files a New that did not finish would leave.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    // Looks only in the folder itself, not in its subfolders. The order of entries is unspecified,
    // so callers test only whether the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Matches anywhere in the name, so files such as codes.bak-wal are found too, and so are
        // folders.
        if (name.find(".bak") != std::string::npos || name.find(".new") != std::string::npos) names.push_back(name);
    }
    return names;
}

std::string Bytes(const std::string& file) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so a database that vanished differs from the non-empty bytes taken before.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ProntoRun, NewLeavesADatabaseInUseAlone) {
    // `state` holds the database as another program would while it writes.
    SaveIRCode(state, host, Record("OLD", 1, 1), "M1", "TV", "Maker");
    // A second state with no database open stands for the other program. It shares the program
    // folder, while `state` keeps its own database open throughout.
    ProgramState other;
    other.ProgramFolder = state.ProgramFolder;
    host.files.push_back(path);
    NewDB_Click(other, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"The data base is in use by another program"});
    EXPECT_FALSE(other.DatabaseOpen);
    EXPECT_TRUE(Leftovers(dir.Path()).empty());

    // The holder can still write after the refusal. Reopening by path then shows both rows, which
    // proves that its writes went to the file of that name and not to one moved away.
    SaveIRCode(state, host, Record("LATER", 1, 2), "M1", "TV", "Maker");
    CloseCodeDatabase(state);
    OpenCodeDatabase(state, path);
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\" ORDER BY rowid"), (std::vector<std::string>{"OLD", "LATER"}));
}

TEST_F(ProntoRun, NewThatCannotFinishLeavesTheOldDatabaseWhereItWas) {
    SaveIRCode(state, host, Record("OLD", 1, 1), "M1", "TV", "Maker");
    CloseCodeDatabase(state);
    const std::string before = Bytes(path);
    const std::string templatePath = dir.Path("program/Empty_Tamsel.mdb");
    const struct {
        const char* name;
        std::function<void()> arrange, undo;
        std::string message;
    } cases[] = {
        {"a template of another password",
         [&] {
             std::filesystem::rename(templatePath, templatePath + ".good");
             Database::Open(templatePath, "another password", true)->Execute("CREATE TABLE t (a)");
         },
         [&] { std::filesystem::rename(templatePath + ".good", templatePath); },
         "The Empty Data base template can not be used: The file is not a data base of this program, or its password "
         "is not the one set"},
        {"an empty password setting", [] { setenv("CORVALE_DB_PASSWORD", "", 1); },
         [] { unsetenv("CORVALE_DB_PASSWORD"); },
         "The setting CORVALE_DB_PASSWORD is empty: give it the data base password, or remove it"},
        {"a backup name taken by a folder", [&] { std::filesystem::create_directory(dir.Path("codes.bak")); },
         [&] { std::filesystem::remove(dir.Path("codes.bak")); },
         "Can not write the data base " + dir.Path("codes.bak") + ": Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        c.arrange();
        host.files.push_back(path);
        NewDB_Click(state, host);
        c.undo();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(state.DatabaseOpen);
        EXPECT_TRUE(Bytes(path) == before) << "the database changed";
        EXPECT_TRUE(Leftovers(dir.Path()).empty());
    }
    OpenCodeDatabase(state, path);
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\""), std::vector<std::string>{"OLD"});
}

// The program's folder may be read-only (its database folder cannot be made
// there) and the password in force other than the template's.
TEST_F(ProntoRun, NewMakesTheDatabaseBesideItsTargetWithThePasswordInForce) {
    SaveIRCode(state, host, Record("OLD", 1, 1), "M1", "TV", "Maker");
    CloseCodeDatabase(state);
    dir.Write("program/Generated Corvales", "a file where the folder would be");
    const struct {
        const char* password;  // none: the built-in one
        std::string target;
        std::vector<std::string> leftovers;
    } cases[] = {
        {nullptr, path, {"codes.bak"}},
        {"a password of its own", dir.Path("own.mdb"), {"codes.bak"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        if (c.password) setenv("CORVALE_DB_PASSWORD", c.password, 1);
        bool made = false;
        EXPECT_NO_THROW(made = NewCodeDatabase(state, host, c.target));
        unsetenv("CORVALE_DB_PASSWORD");
        ASSERT_TRUE(made);
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
        CloseCodeDatabase(state);
        const std::string inForce = c.password ? c.password : DatabasePassword();
        EXPECT_NO_THROW(Database::Open(c.target, inForce));
        if (c.password) {
            EXPECT_THROW(Database::Open(c.target, DatabasePassword()), DatabaseError);
        }
        EXPECT_EQ(Leftovers(dir.Path()), c.leftovers);
    }
    OpenCodeDatabase(state, dir.Path("codes.bak"));
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\""), std::vector<std::string>{"OLD"});
}

// What a New killed on the way leaves of the same target goes at the next
// New; the scratch file of a New under way, and another target's, stay.
TEST_F(ProntoRun, NewRemovesWhatAKilledNewOfTheSameTargetLeft) {
    CloseCodeDatabase(state);
    const std::vector<std::string> killed = {"codes.mdb.new-a1B2c3",         "codes.mdb.new-a1B2c3-wal",
                                             "codes.mdb.new-a1B2c3-shm",     "codes.bak.new-Zz9Yy8",
                                             "codes.bak.new-Zz9Yy8-journal", "codes.bak.new-Q0Q0Q0-wal"};
    const std::vector<std::string> kept = {"codes.mdb.new-L1v3N0", "other.mdb.new-a1B2c3", "codes.mdb.new-a1B2c3.txt",
                                           "codes.bak"};
    for (const auto& name : killed) dir.Write(name, "left");
    for (const auto& name : kept) dir.Write(name, "kept");
    // A New under way (in another program) holds its scratch file locked.
    const int live = ::open(dir.Path("codes.mdb.new-L1v3N0").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(NewCodeDatabase(state, host, dir.Path("codes.mdb")));
    ::close(live);
    for (const auto& name : killed) EXPECT_FALSE(std::filesystem::exists(dir.Path(name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path(name))) << name;
}

TEST_F(ProntoRun, NewBacksUpWhatAKilledRunLeftInItsJournal) {
    SaveIRCode(state, host, Record("OLD", 1, 1), "M1", "TV", "Maker");
    // The files as a killed run leaves them: the rows are in the journal yet.
    const std::string killed = dir.Path("killed.mdb");
    // The journal exists only while the database is open, so the copies are made before the close.
    // Both are needed, and the journal's name must be the new file name plus "-wal" to belong to
    // it.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    std::filesystem::copy_file(path, killed);
    std::filesystem::copy_file(path + "-wal", killed + "-wal");
    CloseCodeDatabase(state);

    EXPECT_TRUE(NewCodeDatabase(state, host, killed));
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
    CloseCodeDatabase(state);
    EXPECT_FALSE(std::filesystem::exists(killed + "-wal"));
    // The backup has no journal beside it, so the OLD row found below must have been brought into
    // killed.bak itself.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("killed.bak-wal")));
    OpenCodeDatabase(state, dir.Path("killed.bak"));
    EXPECT_EQ(Rows("SELECT Label FROM \"IR Codes\""), std::vector<std::string>{"OLD"});
    CloseCodeDatabase(state);
    // Opened once more to show that the old journal was not applied to the new file, which would
    // bring OLD back.
    OpenCodeDatabase(state, killed);
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
}

TEST_F(ProntoRun, NewWithoutTheTemplate) {
    // Closes the fixture's database, since New does nothing while one is open.
    LoadDB_Click(state, host);
    std::filesystem::remove(dir.Path("program/Empty_Tamsel.mdb"));
    host.files.push_back(dir.Path("fresh.mdb"));
    NewDB_Click(state, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Could not locate Empty Data base template"});
    EXPECT_FALSE(state.DatabaseOpen);
}

TEST_F(ProntoRun, DeleteButtonsAskFirst) {
    SaveIRCode(state, host, Record("A", 1, 1), "M1", "TV", "Maker");
    FillDatabaseLists(state);
    F& f = state.F;

    f.DvcMfglist.Text = "";
    DBmfgDEL_Click(state, host);
    EXPECT_EQ(host.messages.back(), "No Manufacturer selected, Request Cancelled");

    f.DvcMfglist.Text = "MAKER";
    // No must leave the device in place, which the count of 1 confirms.
    host.answers.push_back(MsgAnswer::No);
    DBmfgDEL_Click(state, host);
    EXPECT_EQ(host.messages.back(), "This will delete all devices of this Manufacturer, Proceed?");
    EXPECT_EQ(Rows("SELECT count(*) FROM \"Devices\""), std::vector<std::string>{"1"});

    host.messages.clear();
    // Unlike an empty manufacturer, an empty type brings neither a question nor a message.
    f.DvcTypeList.Text = "";
    DBtypDEL_Click(state, host);
    EXPECT_TRUE(host.messages.empty());

    f.DvcTypeList.Text = "TV";
    host.answers.push_back(MsgAnswer::Yes);
    DBtypDEL_Click(state, host);
    EXPECT_EQ(host.messages.back(), "This will delete all devices of this type, Proceed?");
    EXPECT_TRUE(Rows("SELECT * FROM \"Devices\"").empty());
    // Deleting devices takes their codes along, so no rows are left pointing to a device that is
    // gone.
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());

    SaveIRCode(state, host, Record("A", 1, 1), "M2", "TV", "Maker");
    // The model was stored as M2. The deletion further down works with m2, so the match ignores
    // case.
    f.DvcModelList.Text = "m2";
    host.messages.clear();
    // A model is asked about too; No keeps it.
    host.answers.push_back(MsgAnswer::No);
    DBdvcDel_Click(state, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"This will delete this model and all its codes, Proceed?"});
    EXPECT_EQ(Rows("SELECT * FROM \"Devices\"").size(), 1u);
    host.answers.push_back(MsgAnswer::Yes);
    DBdvcDel_Click(state, host);
    EXPECT_TRUE(Rows("SELECT * FROM \"Devices\"").empty());
    EXPECT_TRUE(Rows("SELECT * FROM \"IR Codes\"").empty());
    // No model chosen: nothing is asked, the deletion tells why.
    f.DvcModelList.Text = "";
    host.messages.clear();
    DBdvcDel_Click(state, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"No Device selected, Request Cancelled"});
}

TEST_F(ProntoRun, ChoosingAModelShowsItsOwners) {
    SaveIRCode(state, host, Record("A", 1, 1), "M1", "Tv", "Maker");
    // Only the model's text is set. The handler looks up the type and manufacturer from it and
    // returns them as stored, so Tv keeps its small v.
    state.F.DvcModelList.Text = "M1";
    DvcModelList_Click(state, host);
    EXPECT_EQ(state.F.DvcTypeList.Text, "Tv");
    EXPECT_EQ(state.F.DvcMfglist.Text, "Maker");
}

// A run leaves the three lists on what the file holds: the model it wrote,
// or, when it wrote nothing, the model shown before; not the device's names.
TEST_F(ProntoRun, AfterARunTheListsShowWhatTheFileHolds) {
    F& f = state.F;
    Choose("SONY TV");
    xqtcmd_Click(state, host);
    Choose("NEC TV");
    xqtcmd_Click(state, host);
    ASSERT_TRUE(host.messages.empty()) << host.messages[0];
    auto shown = [&] {
        return std::vector<std::string>{f.DvcMfglist.Text, f.DvcTypeList.Text, f.DvcModelList.Text,
                                        std::to_string(f.DBCodes.Rows.size())};
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"NEC", "TV", "DEMO 1", "7"}));
    f.DvcModelList.Select(0);
    DvcModelList_Click(state, host);
    const std::vector<std::string> sony{"SONY", "TV", "RM-DEMO", "8"};
    ASSERT_EQ(shown(), sony);
    // A run refused on the way writes nothing and leaves the model shown.
    Choose("SAMSUNG TV");
    state.MissingFormat = "GONE";
    RunProntoDatabase(state, host, {});
    EXPECT_EQ(state.CodesWritten, 0);
    EXPECT_EQ(shown(), sony);
    EXPECT_EQ(f.DvcModelList.ListIndex, 0);
}

}  // namespace
}  // namespace corvale
