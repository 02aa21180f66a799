#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "adi/AdiEncoder.h"
#include "adi/LirFile.h"
#include "defs/Subroutines.h"
#include "details/Details.h"
#include "shell/InputSelection.h"
#include "shell/runs/AdiRun.h"
#include "shell/runs/ExportRun.h"
#include "shell/runs/LirEditor.h"
#include "tests/support/Library.h"
#include "tests/support/Render.h"

namespace corvale {
namespace {

// The code ends at the first zero byte. A full record has no zero, and then the end of the array
// stops the loop.
std::vector<int> Bytes(const std::array<uint8_t, 200>& bytes) {
    std::vector<int> out;
    for (uint8_t b : bytes) {
        if (b == 0) break;
        out.push_back(b);
    }
    return out;
}

// 560 is 14 units and fits one byte, while -40000 is 1000 units and is spread over eight. The last
// rows mark a step among short gaps: down to -78 they give 130, the same byte as a zero duration,
// and from -79 on they give 1.
TEST(AdiEncoder, CodeBytesInFortyMicrosecondUnits) {
    const struct {
        int32_t duration;
        std::vector<int> bytes;
    } cases[] = {
        {560, {144}},       {-560, {11}},   {1690, {173}},      {-1690, {39}},
        {9000, {254, 229}}, {-4500, {109}}, {5000, {254, 129}}, {-40000, {126, 126, 126, 126, 126, 126, 126, 115}},
        {0, {130}},         {-40, {130}},   {-1, {130}},        {-78, {130}},
        {-79, {1}},         {-80, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        // Left without initial values, so the comparison holds only if the encoder also clears the
        // bytes behind the code.
        std::array<uint8_t, 200> bytes;
        ASSERT_TRUE(EncodeAdiDurations(&c.duration, 1, bytes));
        EXPECT_EQ(Bytes(bytes), c.bytes);
    }
    // 200 one-byte durations fill the record; one more byte does not fit.
    std::vector<int32_t> durations(200, 560);
    std::array<uint8_t, 200> bytes;
    EXPECT_TRUE(EncodeAdiDurations(durations.data(), 200, bytes));
    // 9000 takes two bytes, as in the table above, so the same 200 durations now need 201.
    durations[0] = 9000;
    EXPECT_FALSE(EncodeAdiDurations(durations.data(), 200, bytes));
    // 2000000000 is 50 million units, far beyond what 200 bytes hold, though it is a single
    // duration.
    const int32_t huge = 2000000000;
    EXPECT_FALSE(EncodeAdiDurations(&huge, 1, bytes));
}

// From 56000 down to 30000 the divisor grows from 81 to 153, but 17000 gives 14 and not a larger
// number still; the last case pins that.
TEST(AdiEncoder, CarrierDivisors) {
    const struct {
        int32_t frequency;
        int divisor;
    } cases[] = {{36000, 127}, {38000, 120}, {40000, 114}, {56000, 81}, {30000, 153}, {17000, 14}};
    for (const auto& c : cases) EXPECT_EQ(AdiCarrierDivisor(c.frequency), c.divisor) << c.frequency;
}

// The base class must be set up first, as the lines after it use its dir and state. The names and
// the frequency set here show up again in the expected descriptions and in the divisor 120.
struct Adi : test::LibraryTest {
    void SetUp() override {
        test::LibraryTest::SetUp();
        state.ProgramFolder = dir.MakeFolder("program");
        state.F.MFG.Text = "Acme Corp";
        state.F.Model.Text = "tv 1";
        state.ProtocolDef.Frequency = 38000;
        ShowAdiOptions(state);
    }
    // Fills slots from 1 with on and off in turn: a count of 4 gives 560, -560, 560, -560.
    // Starting from an empty sequence keeps the durations of an earlier, longer one out.
    void Sequence(int count, int32_t duration = 560) {
        BurstSequence& s = state.CurrentSequence;
        s = BurstSequence{};
        for (int i = 1; i <= count; ++i) s.Durations[i] = i % 2 ? duration : -duration;
        s.Length = s.OnceLength = static_cast<int16_t>(count);
    }
    LirRecord Record(const std::string& description, uint8_t divisor = 1) {
        LirRecord r;
        r.CarrierDivisor = divisor;
        r.CodeBytes[0] = 144;
        r.Reserved[5] = 7;
        // Padded and then cut, so the description has exactly 32 characters whether the text given
        // is shorter or longer.
        r.Description = (description + std::string(32, ' ')).substr(0, 32);
        return r;
    }
    // Puts an unused record in slot 0, so that current counts from 1 as LirRecordNumber does.
    void SetRecords(std::vector<LirRecord> records, int16_t current) {
        state.LirRecords.assign(1, LirRecord{});
        for (auto& r : records) state.LirRecords.push_back(r);
        state.LirRecordNumber = current;
    }
};

TEST_F(Adi, TheRecordOfAKey) {
    Sequence(4);
    state.AdiKeyAction = 2;
    EncodeAdiKey(state, host, "Vol Up", "NEC1");
    const LirRecord& r = AdiRecord(state);
    EXPECT_EQ(r.CarrierDivisor, 120);
    EXPECT_EQ(r.Description, "ACMECORP/TV1:VOLUP" + std::string(14, ' '));
    EXPECT_EQ(Bytes(r.CodeBytes), (std::vector<int>{144, 11, 144, 11}));
    EXPECT_EQ(state.F.AdiNewKey.Text, "Vol Up");
    EXPECT_EQ(state.LirRecords.size(), 2u);  // All Keys: added without asking
    state.F.MFG.Text = "A very long manufacturer name";
    EncodeAdiKey(state, host, "KEY", "NEC1");
    EXPECT_EQ(AdiRecord(state).Description, "AVERYLONGMANUFACTURERNAME/TV1:KE");
}

TEST_F(Adi, AddAndReplaceKeepTheLastKeysRecordWhenAnotherOutputIsChosenAndLeft) {
    Sequence(4);
    state.AdiKeyAction = 2;
    EncodeAdiKey(state, host, "Power", "NEC1");
    SelectOutput(state, 0);
    SelectOutput(state, 3);
    EmptyLirSet(state);
    CmdADIadd_Click(state, host);
    cmdADIrpl_Click(state, host);
    ASSERT_EQ(state.LirRecords.size(), 2u);
    EXPECT_EQ(state.LirRecords[1].Description, "ACMECORP/TV1:POWER" + std::string(14, ' '));
    EXPECT_EQ(Bytes(state.LirRecords[1].CodeBytes), (std::vector<int>{144, 11, 144, 11}));
}

// The limit is on bytes and not on durations: 200 short ones just fit, 201 do not, and neither do
// 101 long ones. The size stays 2 after the first key, which shows that the refused keys added
// nothing.
TEST_F(Adi, TooComplexKeysAndMissingCarriersGetNoRecord) {
    state.AdiKeyAction = 2;
    Sequence(200);
    EncodeAdiKey(state, host, "K200", "NEC1");
    EXPECT_EQ(state.LirRecords.size(), 2u);
    Sequence(201);
    EncodeAdiKey(state, host, "K201", "NEC1");
    Sequence(101, 9000);  // two bytes each: 202 bytes
    EncodeAdiKey(state, host, "LONG", "NEC1");
    EXPECT_EQ(host.messages, (std::vector<std::string>{"This IR Command is too complex for the ADI format",
                                                       "This IR Command is too complex for the ADI format"}));
    state.ProtocolDef.Frequency = 0;
    Sequence(4);
    EncodeAdiKey(state, host, "NOCARRIER", "RAWISH");
    // The text of this message is left open, except that it must name the key concerned.
    EXPECT_NE(host.messages.back().find("NOCARRIER"), std::string::npos);
    EXPECT_EQ(state.LirRecords.size(), 2u);
}

TEST_F(Adi, TheEncoderWaitsForTheUsersAnswer) {
    Sequence(2);
    const struct {
        const char* name;
        void (*button)(ProgramState&, Host&);
        size_t records;
        int16_t action;
    } cases[] = {
        {"Add adds the key once", CmdADIadd_Click, 1, 1},
        {"Next Key adds nothing", cmdADInxtKey_Click, 0, 1},
        {"All Keys adds it", cmdadiall_Click, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyLirSet(state);
        state.AdiKeyAction = 0;
        std::string waiting;
        host.actions.push_back([this, &c, &waiting] {
            waiting = state.F.lblAdiWaiting.Caption;
            c.button(state, host);
        });
        EncodeAdiKey(state, host, "KEY", "NEC1");
        EXPECT_EQ(state.LirRecords.size() - 1, c.records);
        EXPECT_EQ(state.AdiKeyAction, c.action);
        // The frame says what the run waits for, and stops saying it once answered.
        EXPECT_EQ(waiting, "Waiting: Add, Next Key or All Keys for KEY");
        EXPECT_EQ(state.F.lblAdiWaiting.Caption, "");
    }
    // A run stopped while waiting clears the line too.
    state.AdiKeyAction = 0;
    host.actions.push_back([this] { state.StopRequested = true; });
    EncodeAdiKey(state, host, "KEY", "NEC1");
    EXPECT_EQ(state.F.lblAdiWaiting.Caption, "");
}

// The text is split at the colon into device and key. An empty record has nothing to split, and
// both fields then show question marks.
TEST_F(Adi, ShowRecordSplitsTheDescription) {
    SetRecords({Record("ABC/TV1:POWER"), LirRecord{}}, 1);
    ShowLirRecord(state);
    EXPECT_EQ(state.F.ADIFileDevice.Text, "ABC/TV1");
    EXPECT_EQ(state.F.AdiFileKey.Text, "POWER");
    state.LirRecordNumber = 2;
    ShowLirRecord(state);
    EXPECT_EQ(state.F.ADIFileDevice.Text, "??????????");
    EXPECT_EQ(state.F.AdiFileKey.Text, "??????????");
}

// The current number stays where it is, so the record after the deleted one moves under it:
// deleting 2 of 3 leaves R3 as the new 2. Only when the last record goes does the number step
// back, and with no record left it is 0.
TEST_F(Adi, DeletingRecords) {
    const struct {
        const char* name;
        int records;
        int16_t current;
        int16_t after;
        std::vector<std::string> left;
    } cases[] = {
        {"the only record", 1, 1, 0, {}},
        {"the last of three", 3, 3, 2, {"R1", "R2"}},
        {"the first of three", 3, 1, 1, {"R2", "R3"}},
        {"the middle of three", 3, 2, 2, {"R1", "R3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LirRecord> records;
        for (int i = 1; i <= c.records; ++i) records.push_back(Record("D:R" + std::to_string(i)));
        SetRecords(records, c.current);
        state.LirModified = false;
        DeleteLirRecord(state);
        EXPECT_EQ(state.LirRecordNumber, c.after);
        std::vector<std::string> left;
        for (size_t i = 1; i < state.LirRecords.size(); ++i)
            left.push_back(state.LirRecords[i].Description.substr(2, 2));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(state.F.adiFsize.Caption, std::to_string(c.left.size()));
        EXPECT_TRUE(state.LirModified);
    }
}

// Del cannot be undone: it names the record on show and deletes it only on Yes.
TEST_F(Adi, DelAsksBeforeDeletingTheRecordOnShow) {
    const struct {
        const char* name;
        MsgAnswer answer;
        size_t left;
    } cases[] = {{"Yes deletes it", MsgAnswer::Yes, 1}, {"No keeps it", MsgAnswer::No, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecords({Record("ABC/TV1:POWER"), Record("ABC/TV1:MUTE")}, 2);
        state.LirModified = false;
        host.messages.clear();
        host.answers.push_back(c.answer);
        cmdadiDelete_Click(state, host);
        EXPECT_EQ(host.messages, (std::vector<std::string>{"Delete record 2, ABC/TV1:MUTE?"}));
        EXPECT_EQ(state.LirRecords.size() - 1, c.left);
        EXPECT_EQ(state.LirModified, c.answer == MsgAnswer::Yes);
    }
    // A record of no description is named by its number.
    SetRecords({LirRecord{}}, 1);
    host.messages.clear();
    host.answers.push_back(MsgAnswer::No);
    cmdadiDelete_Click(state, host);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Delete record 1?"}));
    EXPECT_EQ(state.LirRecords.size(), 2u);
}

TEST_F(Adi, MovingAndReplacing) {
    SetRecords({Record("D:A"), Record("D:B")}, 1);
    PriorLirRecord(state);
    EXPECT_EQ(state.LirRecordNumber, 1);
    NextLirRecord(state);
    EXPECT_EQ(state.LirRecordNumber, 2);
    EXPECT_EQ(state.F.ADIRecnmb.Text, "2");
    NextLirRecord(state);
    EXPECT_EQ(state.LirRecordNumber, 2);

    AdiRecord(state) = Record("D:NEW");
    state.LirModified = false;
    cmdADIrpl_Click(state, host);
    EXPECT_EQ(state.LirRecords.size(), 3u);
    EXPECT_EQ(state.LirRecords[2].Description.substr(0, 5), "D:NEW");
    EXPECT_EQ(state.F.AdiFileKey.Text, "NEW");
    EXPECT_TRUE(state.LirModified);

    // On an empty set the record becomes record 1.
    EmptyLirSet(state);
    state.LirRecordNumber = 0;
    cmdADIrpl_Click(state, host);
    EXPECT_EQ(state.LirRecords.size(), 2u);
    EXPECT_EQ(state.LirRecordNumber, 1);
}

TEST_F(Adi, FilesOpenAndSaveByteForByte) {
    std::string bytes;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>((i * 7 + r * 3) % 256);
    const std::string two = dir.Write("two.lir", bytes);
    const std::string more = dir.Write("more.lir", bytes + std::string(88, 'x'));
    const std::string tiny = dir.Write("tiny.lir", std::string(100, 'x'));

    for (const std::string& file : {two, more}) {
        SCOPED_TRACE(file);
        host.files.push_back(file);
        cmdADIOpen_Click(state, host);
        EXPECT_EQ(state.LirRecords.size(), 3u);
        EXPECT_EQ(state.F.adiFsize.Caption, "2");
        EXPECT_EQ(state.LirRecordNumber, 1);
        EXPECT_FALSE(state.LirModified);
        EXPECT_TRUE(state.F.cmdADIxqt.Enabled && state.F.cmdADIsave.Enabled && state.F.CmdADIadd.Enabled);
        EXPECT_FALSE(state.F.cmdadiall.Enabled || state.F.cmdADInxtKey.Enabled);
        // Another set can be started or opened at any time outside a run.
        EXPECT_TRUE(state.F.cmdAdiNew.Enabled && state.F.cmdADIOpen.Enabled);
    }
    // Saving over the file asks first; Yes writes the two records back as they were.
    host.answers.push_back(MsgAnswer::Yes);
    state.LirModified = true;
    state.F.status.Text = "0 records added; 2 records in " + more + ", not saved yet";
    cmdADIsave_Click(state, host);
    EXPECT_EQ(host.messages.back(), more + " Already exists\r\nDo you wish to write Over it?");
    EXPECT_EQ(state.F.status.Text, "2 records saved to " + more);
    std::ifstream in(more, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
    EXPECT_FALSE(state.LirModified);

    host.answers.push_back(MsgAnswer::Cancel);
    DeleteLirRecord(state);
    cmdADIsave_Click(state, host);
    EXPECT_EQ(std::filesystem::file_size(more), 512u);

    // The deletion is not saved: Open asks first, and Cancel keeps the set.
    const std::string unsaved = "The ADI records have changes that are not saved.\r\nSave them first?";
    host.files.push_back(tiny);
    host.answers.push_back(MsgAnswer::Cancel);
    cmdADIOpen_Click(state, host);
    EXPECT_EQ(host.messages.back(), unsaved);
    EXPECT_EQ(state.LirRecords.size(), 2u);
    host.answers.push_back(MsgAnswer::No);
    cmdADIOpen_Click(state, host);
    EXPECT_EQ(state.LirRecords.size(), 1u);
    EXPECT_EQ(state.F.ADIFileDevice.Text, "??????????");

    host.files.push_back(std::nullopt);
    cmdADIOpen_Click(state, host);
    EXPECT_EQ(host.messages.back(), "Cancel was selected.");
}

// Bytes after the last whole record are told when the file is opened; the
// records before them are the set.
TEST_F(Adi, OpenTellsOfBytesAfterTheLastWholeRecord) {
    const std::string record = LirBytes(Record("D:K"));
    const struct {
        const char* name;
        std::string bytes;
        size_t records;
        const char* message;  // after the file's name
    } cases[] = {
        {"whole.lir", record + record, 2, nullptr},
        {"more.lir", record + record + std::string(88, 'x'), 2,
         " ends in 88 bytes, less than a record of 256: they are not read, and a save of the set leaves them out"},
        {"one.lir", record + "x", 1,
         " ends in 1 byte, less than a record of 256: it is not read, and a save of the set leaves it out"},
        {"tiny.lir", std::string(255, 'x'), 0,
         " ends in 255 bytes, less than a record of 256: they are not read, and a save of the set leaves them out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.Write(c.name, c.bytes);
        host.messages.clear();
        host.files.push_back(file);
        cmdADIOpen_Click(state, host);
        EXPECT_EQ(host.messages, c.message ? std::vector<std::string>{"The ADI file " + file + c.message}
                                           : std::vector<std::string>{});
        ASSERT_EQ(state.LirRecords.size(), c.records + 1);
        for (size_t i = 1; i <= c.records; ++i) EXPECT_EQ(state.LirRecords[i], Record("D:K"));
        EXPECT_EQ(state.F.ADIFileName.Text, file);
        EXPECT_FALSE(state.LirModified);
    }
}

TEST_F(Adi, ANewSetIsSavedUnderTheNameChosen) {
    cmdAdiNew_Click(state, host);
    EXPECT_EQ(state.F.ADIFileName.Text, "NEW");
    AdiRecord(state) = Record("D:K");
    CmdADIadd_Click(state, host);
    host.files.push_back(dir.Path("program/ADI Library/new.lir"));
    cmdADIsave_Click(state, host);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].InitialName, dir.Path("program/ADI Library/*.lir"));
    EXPECT_EQ(std::filesystem::file_size(dir.Path("program/ADI Library/new.lir")), 256u);
    EXPECT_EQ(state.F.ADIFileName.Text, dir.Path("program/ADI Library/new.lir"));

    // A name typed that does not exist yet is written without a question.
    state.F.ADIFileName.Text = dir.Path("typed.lir");
    cmdADIsave_Click(state, host);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("typed.lir")));
    EXPECT_TRUE(host.messages.empty());
}

// LirModified must stay true after a failed save, because it is what makes Open, New and Done ask
// before the records are lost.
TEST_F(Adi, AFailedSaveSaysWhereAndKeepsWhatWasThere) {
    SetRecords({Record("D:A")}, 1);
    // A folder where the file should go cannot be replaced; a missing
    // folder cannot take the file.
    const std::string folder = dir.MakeFolder("taken.lir");
    dir.Write("taken.lir/inside", "kept");
    for (const std::string& target : {folder, dir.Path("missing/x.lir")}) {
        SCOPED_TRACE(target);
        host.messages.clear();
        state.F.ADIFileName.Text = target;
        state.LirModified = true;
        cmdADIsave_Click(state, host);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find(target), std::string::npos) << host.messages[0];
        EXPECT_TRUE(state.LirModified);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("taken.lir/inside")));
    // Counts the entries directly in the test folder, so a temporary file left beside the target
    // would raise the number.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);  // no partial file left
}

TEST_F(Adi, OnlyRegularFilesWithNoMoreRecordsThanCanBeNumberedOpen) {
    ASSERT_EQ(::mkfifo(dir.Path("fifo.lir").c_str(), 0600), 0);
    // Sparse: the size alone says how many records the file holds.
    const std::string most = dir.Write("most.lir", "");
    const std::string more = dir.Write("more.lir", "");
    std::filesystem::resize_file(most, kMostLirRecords * kLirRecordSize + 255);
    std::filesystem::resize_file(more, (kMostLirRecords + 1) * kLirRecordSize);
    const struct {
        const char* name;
        std::string file, message;
    } refused[] = {
        {"a FIFO", dir.Path("fifo.lir"), "it is not a regular file"},
        {"a device", "/dev/zero", "it is not a regular file"},
        {"a folder", dir.MakeFolder("folder.lir"), "it is not a regular file"},
        {"one record more than can be numbered", more,
         "The ADI file " + more + " holds 32768 records, more than the 32767 the editor can number"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        SetRecords({Record("D:A")}, 1);
        state.F.ADIFileName.Text = "NEW";
        host.messages.clear();
        host.files.push_back(c.file);
        cmdADIOpen_Click(state, host);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find(c.message), std::string::npos) << host.messages[0];
        EXPECT_NE(host.messages[0].find(c.file), std::string::npos) << host.messages[0];
        // Nothing of the set in memory is lost.
        EXPECT_EQ(state.LirRecords.size(), 2u);
        EXPECT_EQ(state.F.ADIFileName.Text, "NEW");
        EXPECT_TRUE(state.F.cmdADIOpen.Enabled);
    }
    // Nor is one written over when its name is typed.
    host.messages.clear();
    state.F.ADIFileName.Text = dir.Path("fifo.lir");
    cmdADIsave_Click(state, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("it is not a regular file"), std::string::npos) << host.messages[0];
    EXPECT_EQ(std::filesystem::status(dir.Path("fifo.lir")).type(), std::filesystem::file_type::fifo);

    host.messages.clear();
    host.files.push_back(most);
    cmdADIOpen_Click(state, host);
    // The 255 bytes after the last record are no record, and are told.
    EXPECT_EQ(host.messages, std::vector<std::string>{LirLeftOverMessage(most, 255)});
    EXPECT_EQ(state.F.adiFsize.Caption, "32767");
    // A full set takes no more: the record would have no number.
    host.messages.clear();
    CmdADIadd_Click(state, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              "The ADI set holds 32767 records, as many as the editor can number; no more can be added");
    EXPECT_EQ(state.LirRecords.size(), kMostLirRecords + 1);
    EXPECT_EQ(state.LirRecordNumber, 1);
}

TEST_F(Adi, AKeyFileIsHeldFromOpenUntilAnotherSetIsChosen) {
    const std::string file = dir.Write("keys.lir", LirBytes(Record("D:A")));
    const std::string inUse = "The ADI file " + file + " is in use by another program";
    ProgramState second;
    test::ScriptedHost secondHost;
    ShowAdiOptions(second);
    auto secondOpens = [&] {
        secondHost.messages.clear();
        // Its own records not saved are let go when it asks about them.
        const bool asks = second.LirModified;
        if (asks) secondHost.answers.push_back(MsgAnswer::No);
        secondHost.files.push_back(file);
        cmdADIOpen_Click(second, secondHost);
        if (asks && !secondHost.messages.empty()) secondHost.messages.erase(secondHost.messages.begin());
        return secondHost.messages.empty();
    };

    host.files.push_back(file);
    cmdADIOpen_Click(state, host);
    ASSERT_TRUE(host.messages.empty()) << host.messages[0];
    // Opening the file it holds again is no conflict.
    host.files.push_back(file);
    cmdADIOpen_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];

    EXPECT_FALSE(secondOpens());
    EXPECT_EQ(secondHost.messages, (std::vector<std::string>{inUse}));
    EXPECT_EQ(second.F.ADIFileName.Text, "");
    EXPECT_EQ(second.LirRecords.size(), 1u);

    // Nor can the second program save its own set over the file.
    cmdAdiNew_Click(second, secondHost);
    AdiRecord(second) = Record("E:B");
    CmdADIadd_Click(second, secondHost);
    second.F.ADIFileName.Text = file;
    secondHost.messages.clear();
    secondHost.answers.push_back(MsgAnswer::Yes);
    cmdADIsave_Click(second, secondHost);
    EXPECT_EQ(secondHost.messages.back(), inUse);
    EXPECT_EQ(std::filesystem::file_size(file), 256u);

    // The holder saves; the file written is held as the old one was.
    AdiRecord(state) = Record("D:B");
    CmdADIadd_Click(state, host);
    host.answers.push_back(MsgAnswer::Yes);
    cmdADIsave_Click(state, host);
    EXPECT_EQ(std::filesystem::file_size(file), 512u);
    EXPECT_FALSE(secondOpens());

    // A new set, or another file, lets the file go.
    cmdAdiNew_Click(state, host);
    EXPECT_TRUE(secondOpens()) << secondHost.messages[0];
    EXPECT_EQ(second.LirRecords.size(), 3u);
    host.messages.clear();
    host.files.push_back(file);
    cmdADIOpen_Click(state, host);
    EXPECT_EQ(host.messages, (std::vector<std::string>{inUse}));
    const std::string other = dir.Write("other.lir", "");
    secondHost.files.push_back(other);
    cmdADIOpen_Click(second, secondHost);
    host.messages.clear();
    host.files.push_back(file);
    cmdADIOpen_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

// Cancel keeps the program open and No ends it without saving. Yes saves first: done.lir does not
// exist yet, so there is no second question and one answer is enough.
TEST_F(Adi, DoneAsksBeforeLosingChanges) {
    const struct {
        MsgAnswer answer;
        bool ended;
    } cases[] = {{MsgAnswer::Cancel, false}, {MsgAnswer::No, true}};
    for (const auto& c : cases) {
        state.Ended = false;
        state.LirModified = true;
        host.answers.push_back(c.answer);
        cmdADIdone_Click(state, host);
        EXPECT_EQ(state.Ended, c.ended);
    }
    state.Ended = false;
    state.LirModified = true;
    state.F.ADIFileName.Text = dir.Path("done.lir");
    host.answers.push_back(MsgAnswer::Yes);
    cmdADIdone_Click(state, host);
    EXPECT_TRUE(state.Ended);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("done.lir")));
}

// Yes to saving the changes on the way out is the one question: the file the
// set came from is written without asking again whether to write over it.
TEST_F(Adi, DoneThenYesSavesTheOpenedFileAskingOnce) {
    const std::string file = dir.Write("keys.lir", LirBytes(Record("D:A")));
    host.files.push_back(file);
    cmdADIOpen_Click(state, host);
    AdiRecord(state) = Record("D:B");
    CmdADIadd_Click(state, host);
    host.messages.clear();
    host.answers.push_back(MsgAnswer::Yes);
    cmdADIdone_Click(state, host);
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"The ADI records have changes that are not saved.\r\nSave them first?"}));
    EXPECT_TRUE(state.Ended);
    EXPECT_EQ(std::filesystem::file_size(file), 512u);
}

// Open starts where Save writes a new set, then in the folder of the set
// opened or saved last.
TEST_F(Adi, OpenStartsWhereTheSetsAre) {
    auto openStartsIn = [&] {
        host.dialogs.clear();
        host.files.push_back(std::nullopt);
        cmdADIOpen_Click(state, host);
        return host.dialogs.empty() ? std::string() : host.dialogs.back().InitialName;
    };
    const std::string library = JoinPath(state.ProgramFolder, "ADI Library");
    cmdAdiNew_Click(state, host);
    AdiRecord(state) = Record("D:A");
    CmdADIadd_Click(state, host);
    host.files.push_back(JoinPath(library, "saved.lir"));
    cmdADIsave_Click(state, host);
    ASSERT_TRUE(std::filesystem::exists(JoinPath(library, "saved.lir")));
    EXPECT_EQ(openStartsIn(), JoinPath(library, "*.lir"));
    cmdAdiNew_Click(state, host);
    EXPECT_EQ(openStartsIn(), JoinPath(library, "*.lir"));

    const std::string elsewhere = dir.MakeFolder("elsewhere");
    host.files.push_back(dir.Write("elsewhere/keys.lir", LirBytes(Record("D:A"))));
    cmdADIOpen_Click(state, host);
    EXPECT_EQ(openStartsIn(), JoinPath(elsewhere, "*.lir"));
}

// Follows the order a user would: the files are listed, the output is chosen, then the device, and
// last a new set is started for the run to fill. The Output list has a single entry, so index 0 is
// the ADI target.
struct AdiRun : test::LibraryTest {
    void SetUp() override {
        test::LibraryTest::SetUp();
        state.ProgramFolder = dir.MakeFolder("program");
        state.DeviceLibraryPath = test::BundledLibrary();
        ListProtocolFiles(state);
        ListDeviceFiles(state);
        state.F.Output.List = {"ADI Leopard"};
        state.F.Output.ListIndex = 0;
        Output_Click(state, host);
        auto& lex = state.F.Lex;
        lex.ListIndex = static_cast<int>(std::find(lex.List.begin(), lex.List.end(), "SONY TV") - lex.List.begin());
        Lex_Click(state, host);
        cmdAdiNew_Click(state, host);
    }
    // Presses the button when the encoder asks for an answer for `key`.
    struct Answer {
        AdiRun* test;
        std::string key;
        void (*button)(ProgramState&, Host&);
        void operator()() const {
            // The action can come up before the encoder waits, or while it waits for another key.
            // It then goes back to the front of the queue, so that answers queued later cannot
            // overtake it.
            if (test->state.AdiKeyAction != 0 || test->state.F.AdiNewKey.Text != key) {
                test->host.actions.push_front(*this);
                return;
            }
            button(test->state, test->host);
        }
    };
    // Calls must follow the order of the keys in the run, since an answer for a later key would
    // hold up those behind it.
    void WhenAsked(const std::string& key, void (*button)(ProgramState&, Host&)) {
        host.actions.push_back(Answer{this, key, button});
    }
};

// The device has eight keys. Skipping MUTE leaves seven records, and from VOL+ on no more answers
// are needed, as All Keys holds for the rest of the run.
TEST_F(AdiRun, AllKeysAddsTheCurrentAndEveryFollowingKey) {
    WhenAsked("POWER", CmdADIadd_Click);
    WhenAsked("MUTE", cmdADInxtKey_Click);
    WhenAsked("VOL+", cmdadiall_Click);
    cmdADIxqt_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    // POWER added, MUTE skipped, VOL+ and the five after it added.
    std::vector<std::string> keys;
    for (size_t i = 1; i < state.LirRecords.size(); ++i) {
        const std::string& d = state.LirRecords[i].Description;
        keys.push_back(Trim(d.substr(d.find(':') + 1)));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"POWER", "VOL+", "VOL-", "CH+", "CH-", "DISPLAY", "SLEEP"}));
    // "Recognize" sends each code once: one Sony frame of 26 durations,
    // its final gap taking six bytes.
    EXPECT_EQ(Bytes(state.LirRecords[1].CodeBytes).size(), 25u + 6u);
    // After the run the set cannot be filled by another run straight away; the test starts a new
    // set first.
    EXPECT_FALSE(state.F.cmdADIxqt.Enabled);
    EXPECT_TRUE(state.F.cmdADInxtKey.Enabled && state.F.cmdadiall.Enabled && state.F.CmdADIadd.Enabled);

    // A new run asks again; the records of the first are let go.
    host.answers.push_back(MsgAnswer::No);
    cmdAdiNew_Click(state, host);
    WhenAsked("POWER", cmdADInxtKey_Click);
    WhenAsked("MUTE", cmdadiall_Click);
    cmdADIxqt_Click(state, host);
    // POWER is left out and the seven keys from MUTE on are added, which with the unused slot
    // makes 8.
    EXPECT_EQ(state.LirRecords.size(), 8u);
}

TEST_F(AdiRun, AddAfterARunOfAnotherOutputStillAddsTheLastKeyGenerated) {
    WhenAsked("POWER", cmdadiall_Click);
    cmdADIxqt_Click(state, host);
    const LirRecord last = state.LirRecords.back();
    // An export run in between has its own target; the ADI record stays.
    SelectOutput(state, 4);
    ASSERT_TRUE(RunExport(state, host, AutoGenerateFieldsOf(state), *ExportFormatNamed("pronto-hex"), false));
    SelectOutput(state, 3);
    host.answers.push_back(MsgAnswer::No);
    cmdAdiNew_Click(state, host);
    CmdADIadd_Click(state, host);
    ASSERT_EQ(state.LirRecords.size(), 2u);
    EXPECT_EQ(state.LirRecords[1], last);
}

// With the details shown, the buttons of that view decide and no Add is needed: Skip drops POWER,
// Next keeps MUTE, and Finish keeps VOL+ and lets the rest through without stopping. Finish also
// clears the box, which the last line checks.
TEST_F(AdiRun, WithDetailsSkipLeavesAKeyOutAndNextKeepsIt) {
    state.F.Check1.Value = true;
    host.actions.push_back([this] { Skip_Click(state, host); });
    host.actions.push_back([this] { Next_Click(state, host); });
    host.actions.push_back([this] { Finish_Click(state, host); });
    cmdADIxqt_Click(state, host);
    EXPECT_EQ(state.LirRecords.size(), 1u + 7u);  // MUTE, VOL+ (Finish) and the five after it
    EXPECT_EQ(Trim(state.LirRecords[1].Description.substr(state.LirRecords[1].Description.find(':') + 1)), "MUTE");
    EXPECT_FALSE(state.F.Check1.Value);
}

// The same key takes 31 bytes when each code is sent once. Three frames make 93, still within the
// 200 bytes of a record.
TEST_F(AdiRun, TransmitSendsEveryCodeAsOftenAsItsCount) {
    SelectOption(state.F.ADIoptTX, state.F.ADIoptRX);
    WhenAsked("POWER", cmdadiall_Click);
    cmdADIxqt_Click(state, host);
    // The Sony code's three frames.
    EXPECT_EQ(Bytes(state.LirRecords[1].CodeBytes).size(), 3u * (25u + 6u));
}

}  // namespace
}  // namespace corvale
