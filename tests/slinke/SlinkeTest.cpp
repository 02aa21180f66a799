#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "generate/Expand.h"
#include "shell/InputSelection.h"
#include "shell/runs/SlinkeRun.h"
#include "slinke/Slinke.h"
#include "tests/support/Golden.h"
#include "tests/support/Library.h"
#include "tests/support/Render.h"

namespace corvale {
namespace {

// Binary mode keeps CR LF pairs and NUL bytes as stored, which the exact comparisons need.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Slinke : test::LibraryTest {
    void SetUp() override {
        test::LibraryTest::SetUp();
        state.ProgramFolder = dir.MakeFolder("program");
    }
    void Sequence(std::vector<int32_t> durations) {
        state.CurrentSequence = BurstSequence{};
        for (size_t i = 0; i < durations.size(); ++i) state.CurrentSequence.Durations[i + 1] = durations[i];
        state.CurrentSequence.Length = static_cast<int16_t>(durations.size());
    }
    // A protocol with the given form, loaded, with D and F the current codes.
    void Protocol(const std::string& form, const std::string& order = "LSB", std::vector<std::string> lines = {}) {
        std::string content = "PROTOCOL=P\r\nBITORDER=" + order + "\r\nFORM=" + form + "\r\n";
        for (const auto& line : lines) content += line + "\r\n";
        dir.Write("Device Library/p.irp", content);
        ASSERT_TRUE(LoadProtocol(state, host, "P"));
    }
    std::optional<std::string> Encode(const std::string& form, int32_t device, int32_t function, int64_t& total) {
        state.Codes.CurrentDevice = device;
        state.Codes.CurrentFunction = function;
        const ProtocolLibrary library = LibraryOf(state);
        Expansion x{state.ProtocolDef, state.Codes, library, {}, {}};
        return EncodeCdjForm(x, host, header, form, total);
    }
    std::string Bits(const std::string& form, int32_t device, int32_t function) {
        int64_t total = 0;
        return Encode(form, device, function, total).value_or("(failed)");
    }
    CdjHeader header{"38000.00", "1", "560 560", "560 1690", "", ""};
};

TEST_F(Slinke, RawKeyLines) {
    std::string text;
    Sequence({9000, -4500, 560});
    AddRawKeyLine(state, host, text, "POWER");
    Sequence({});
    AddRawKeyLine(state, host, text, "EMPTY");
    EXPECT_EQ(text, "\r\n9000 -4500 560 :POWER\r\n\r\n:EMPTY\r\n");
    EXPECT_EQ(state.F.slinkkeyname.Text, "EMPTY");
    EXPECT_EQ(state.F.SlinkEntryCount.Text, "2");
}

TEST_F(Slinke, CdjBitStrings) {
    Protocol("D:8,F:8", "LSB", {"DEFINE R = [1 -1]", "DEFINE E = ^1000"});
    const struct {
        const char* form;
        const char* bits;
    } lsb[] = {
        {"D:8,F:8", "1000000001000000"},
        {"~D:8", "01111111"},  // 254, least significant bit first
        {"5:3", "101"},
        {"7:2", "11"},                        // filled greedily from the top bit
        {"D:0,F", ""},                        // no bits without a count
        {"D:8,R", "10000000"},                // raw data may end the form
        {"D:8,E", "10000000"},                // and so may an extent
        {"[16 -8],D:4,[1 ^108000]", "1000"},  // raw items at the ends stand in start and stop
        {"UNKNOWN:4", "0000"},
        {"D:8,UNKNOWN:4",
         "10000000"
         "1000"},                        // the previous value, once more
        {"D:4,,F:4", "10000100"},        // a blank item adds nothing
        {"D:4,~UNKNOWN:4", "10000111"},  // the previous value complemented
        {"D:4,R:3", "1000100"},          // a last raw-data label takes the previous value
    };
    for (const auto& c : lsb) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(Bits(c.form, 1, 2), c.bits);
    }
    EXPECT_TRUE(host.messages.empty());
    Protocol("D:8,F:8", "MSB", {"DEFINE N = -5"});
    EXPECT_EQ(Bits("D:8,F:8", 1, 2), "0000000100000010");
    EXPECT_EQ(Bits("~D:8", 1, 2), "11111110");
    // A negative value gives zeros; each bit adds the time of its "on off" text.
    int64_t total = 100;
    EXPECT_EQ(Encode("N:3,1:2", 1, 2, total), "00001");
    EXPECT_EQ(total, 100 + 4 * 1120 + 2250);
}

// The keys' times are summed past 32 bits; one key's own bits may not pass
// them: that key is named and no file is to be written.
TEST_F(Slinke, AKeyWhoseBitsTakeMoreThanALongIsNamed) {
    std::string form = "D:31";  // 1,100 fields of 31 bits, each bit 65,534 us
    for (int i = 1; i < 1100; ++i) form += ",D:31";
    Protocol(form);
    header.One = header.Zero = "32767 32767";
    KeyTable keys(1);
    for (const char* label : {"SHORT", "LONG"}) {
        KeyEntry key;
        key.Label = label;
        key.Codes.push_back({"P", 1, 0, 1});
        key.OnceCount = 1;
        keys.push_back(key);
    }
    keys[1].Codes[0].Protocol = "OTHER";  // not in the library: told and passed over
    const ProtocolLibrary library = LibraryOf(state);
    Expansion x{state.ProtocolDef, state.Codes, library, {}, {}};
    const CdjKeyLines lines = BuildCdjKeyLines(x, keys, header, host, {});
    EXPECT_TRUE(lines.Failed);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Protocol OTHER Not in Device Library",
                                                       "The bits of key LONG take 2234709400 us; the Nirvis CDJ format "
                                                       "can not handle more than 2147483647 us a key"}));
}

TEST_F(Slinke, RawDataOrTimingInsideAFormFails) {
    Protocol("D:8", "LSB", {"DEFINE R = [1 -1]", "DEFINE E = ^1000"});
    const struct {
        const char* form;
        const char* message;
    } cases[] = {
        {"R,D:8", "Nirvis CDJ format can not handle embedded raw data"},
        {"E,D:8", "Nirvis CDJ format can not handle embedded timing"},
        {"D:8,[1 -1],D:8", "Nirvis CDJ format can not handle embedded raw data"},
        // The ends are the first and the last item as written, blank or not.
        {",[1 -1],D:8", "Nirvis CDJ format can not handle embedded raw data"},
        {"D:8,[1 -1],,", "Nirvis CDJ format can not handle embedded raw data"},
        {"D:8,E:2,,", "Nirvis CDJ format can not handle embedded timing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        host.messages.clear();
        int64_t total = 0;
        EXPECT_EQ(Encode(c.form, 1, 2, total), std::nullopt);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    }
}

TEST_F(Slinke, StopExtentsBecomeTheGapThatCompletesTheFrame) {
    const struct {
        const char* start;
        const char* stop;
        int32_t average;
        const char* resolved;
        bool message;
    } cases[] = {
        {"9000 4500", "560 ^108000", 30000, "560 -64500", false},
        {"9000 -4500", "560 ^108000", 30000, "560 -64500", false},
        {"9000 4500", "560 -1000", 30000, "560 -1000", false},
        {"", "", 30000, "", false},
        {"9000 4500", "560 ^20000", 30000, "560 0", true},  // shorter than the frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        host.messages.clear();
        EXPECT_EQ(ResolveStopExtent(c.start, c.stop, c.average, host), c.resolved);
        EXPECT_EQ(host.messages.size(), c.message ? 1u : 0u);
    }
}

// A duration of 10000 or more in size, pulse or gap, is followed by a line break and an empty
// line, while 9999 is not. Values are padded to four digits, so 560 is listed as 0560.
TEST_F(Slinke, TheDetailsListingBreaksAfterLongDurations) {
    Sequence({560, -4500, 10000, -10000, 9999});
    const auto listing = MakeSlinkeRawTarget(state)->Listing(false);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->Text, "0560 -4500 10000 \r\n\r\n-10000 \r\n\r\n9999 ");
    EXPECT_FALSE(listing->Counts);
}

// The base SetUp points the library path at its temporary folder, so the bundled path must be set
// after it and before the lists are read.
struct SlinkeRun : Slinke {
    void SetUp() override {
        Slinke::SetUp();
        state.DeviceLibraryPath = test::BundledLibrary();
        ListProtocolFiles(state);
        ListDeviceFiles(state);
    }
    // Output 1 gives raw durations and 2 the CDJ form. The device name must match the list
    // exactly: a missing one gives an index just past the last entry.
    void Choose(const std::string& device, int output) {
        state.F.Output.List = {"Philips Pronto", "Nirvis TX Only", "Nirvis Tx/Rx", "ADI Leopard"};
        state.F.Output.ListIndex = output;
        Output_Click(state, host);
        auto& lex = state.F.Lex;
        lex.ListIndex = static_cast<int>(std::find(lex.List.begin(), lex.List.end(), device) - lex.List.begin());
        Lex_Click(state, host);
    }
};

TEST_F(SlinkeRun, GoldenFilesOfTwoDevicesInBothForms) {
    for (const char* device : {"NEC TV", "SAMSUNG TV"}) {
        for (int output : {1, 2}) {
            SCOPED_TRACE(std::string(device) + (output == 1 ? " raw" : " CDJ"));
            Choose(device, output);
            // A copy, not a reference: the run works on the forms in the state, so the later
            // comparison needs the values from before it.
            const ProtocolDef before = state.ProtocolDef;
            cmdSlinkXqt_Click(state, host);
            EXPECT_TRUE(host.messages.empty()) << host.messages[0];
            // Without this stop, a run that wrote nothing would reach ExpectGolden with an empty
            // text, and in update mode that text would replace the golden file.
            ASSERT_FALSE(state.SlinkFilePath.empty());
            EXPECT_EQ(state.ProtocolDef.OnceForm, before.OnceForm);  // the forms come back
            EXPECT_EQ(state.ProtocolDef.RepeatForm, before.RepeatForm);
            // The same files as the command line's, in tests/cli/GoldenTest.cpp.
            test::ExpectGolden(ReadFile(state.SlinkFilePath),
                               "slinke/" + std::string(device) + (output == 1 ? ".cde" : ".cdj.cde"));
        }
    }
}

TEST_F(SlinkeRun, TheCdjHeaderIsTheOptionsAsTheUserLeftThem) {
    Choose("NEC TV", 2);
    ASSERT_EQ(state.F.txtStop.Text, "564 ^108000");
    F& f = state.F;
    f.txtcarrier.Text = "40000.00";
    f.TxtZero.Text = "1000 1000";
    f.TxtOne.Text = "1000 -1000";
    f.TxtStart.Text = "9000 -4500";
    cmdSlinkXqt_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    // 32 bits of 2000 us a key and the start's 13500 us leave a gap of 30500.
    const std::string text = ReadFile(state.SlinkFilePath);
    EXPECT_NE(text.find("\r\ncarrier=40000.00\r\nrepeat=1\r\npause=\r\nzero=1000 1000\r\none=1000 -1000\r\n"
                        "start=9000 -4500\r\nstop=564 -30500\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(f.txtStop.Text, "564 -30500");
}

TEST_F(SlinkeRun, ACdjPassThatFailsWritesNothingAndKeepsTheOptions) {
    Choose("PHILIPS DVD", 2);
    const std::string stop = state.F.txtStop.Text;
    cmdSlinkXqt_Click(state, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Nirvis CDJ format can not handle embedded raw data"});
    EXPECT_TRUE(state.SlinkFilePath.empty());
    EXPECT_EQ(state.F.txtStop.Text, stop);
    EXPECT_EQ(state.F.SlinkEntryCount.Text, "1");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("program/Slinke Library/PHILIPS-RC6 DEMO.cde")));
}

TEST_F(SlinkeRun, DescriptionFileNameAndHeader) {
    Choose("PHILIPS TV", 1);
    state.F.txtdescr.Text = " A/B:C ";
    cmdSlinkXqt_Click(state, host);
    // Slash and colon are dropped from the file name but stay in the Desc line, where instead the
    // outer blanks are trimmed.
    EXPECT_EQ(state.SlinkFilePath, dir.Path("program/Slinke Library/ ABC .cde"));
    const std::string text = ReadFile(state.SlinkFilePath);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Desc=A/B:C(RC5)");
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");

    // An empty description is the manufacturer and the model.
    Choose("NEC TV", 1);
    // The run writes the description it builds back to the field. The 16 characters compared end
    // in the carriage return, so a suffix after the model would show.
    state.F.txtdescr.Text = "";
    cmdSlinkXqt_Click(state, host);
    EXPECT_EQ(state.F.txtdescr.Text, "NEC-DEMO 1");
    EXPECT_EQ(ReadFile(state.SlinkFilePath).substr(0, 16), "Desc=NEC-DEMO 1\r");
}

TEST_F(Slinke, NamesWithCharactersNoFileNameHoldsAreMendedAsReported) {
    using namespace std::string_literals;
    std::filesystem::copy_file(std::filesystem::path(test::BundledLibrary()) / "nec1.irp",
                               dir.Path("Device Library/nec1.irp"));
    // A NUL would end the name the file system is given: the file made
    // would be another than the one reported.
    dir.Write("Device Library/odd.dvc",
              "MANUFACTURER=Ac\0me\r\nMODEL=T\tV/1\x7f\x01X\r\nFORMAT=NEC1\r\n"s
              "DEVICECODE=4\r\n[KEYCODES]\r\nPOWER=8\r\n");
    ListProtocolFiles(state);
    ListDeviceFiles(state);
    state.F.Output.List = {"Philips Pronto", "Nirvis TX Only", "Nirvis Tx/Rx", "ADI Leopard"};
    state.F.Output.ListIndex = 1;
    Output_Click(state, host);
    state.F.Lex.ListIndex = 0;
    Lex_Click(state, host);
    ASSERT_EQ(state.F.MFG.Text, "AC\0ME"s);
    cmdSlinkXqt_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    const std::string folder = dir.Path("program/Slinke Library");
    EXPECT_EQ(state.SlinkFilePath, folder + "/ACME-TV1X.cde");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"ACME-TV1X.cde"}));
    // The description keeps what the device file says.
    EXPECT_EQ(ReadFile(state.SlinkFilePath).substr(0, 21), "Desc=AC\0ME-T\tV/1\x7f\x01X\r\n"s);
}

// The two refusals gather in one message list. With Autogen set the missing device no longer
// matters, but a format must be selected.
TEST_F(SlinkeRun, ProcessRefusesWithoutInput) {
    Choose("NEC TV", 1);
    state.F.Lex.ListIndex = -1;
    cmdSlinkXqt_Click(state, host);
    state.F.Autogen.Value = true;
    state.F.format.Select(-1);
    cmdSlinkXqt_Click(state, host);
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"No Device File has been selected,\nand not set to Auto Generate",
                                        "Auto Generate Selected and No Format has been selected"}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("program/Slinke Library")));
}

TEST_F(SlinkeRun, RawDevicesAndAutoGenerate) {
    Choose("RAW DEMO", 1);
    cmdSlinkXqt_Click(state, host);
    const std::string text = ReadFile(state.SlinkFilePath);
    EXPECT_NE(text.find("\r\n1300 -400 1300 -400 400 -1200 1300 -400 400 -1200 400 -1200 400 -7600 :POWER\r\n"),
              std::string::npos);

    Choose("NEC TV", 1);
    state.F.Autogen.Value = true;
    SelectFormat(state.F.format, "NEC1");
    state.F.DC.Text = "3";
    state.F.FFC.Text = "7";
    state.F.LFC.Text = "8";
    state.F.txtdescr.Text = "auto";
    cmdSlinkXqt_Click(state, host);
    const std::string autoText = ReadFile(state.SlinkFilePath);
    EXPECT_NE(autoText.find(":Function: 007\r\n"), std::string::npos);
    EXPECT_NE(autoText.find(":Function: 008\r\n"), std::string::npos);
}

TEST_F(SlinkeRun, AnUnreadableOrEmptyRangeWritesNothing) {
    const struct {
        const char *first, *last, *message;
    } cases[] = {
        {"1", "abc", "The Last Function Code abc is not a number; the run does not start"},
        {"abc", "5", "The First Function Code abc is not a number; the run does not start"},
        {"9", "3", "The Last Function Code 3 is below the First Function Code 9; the run does not start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Choose("NEC TV", 1);
        // Puts a file at the path this description leads to, so that a refused run that still
        // opened it for writing would show in the text read below.
        const std::string old = dir.Write("program/Slinke Library/auto.cde", "the codes of before");
        state.F.Autogen.Value = true;
        SelectFormat(state.F.format, "NEC1");
        state.F.DC.Text = "3";
        state.F.FFC.Text = c.first;
        state.F.LFC.Text = c.last;
        state.F.txtdescr.Text = "auto";
        host.messages.clear();
        cmdSlinkXqt_Click(state, host);
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(ReadFile(old), "the codes of before");
        EXPECT_TRUE(state.SlinkFilePath.empty());
    }
    // Hexadecimal and blank-padded numbers are read as before.
    state.F.FFC.Text = "0x10";
    state.F.LFC.Text = " 17 ";
    host.messages.clear();
    cmdSlinkXqt_Click(state, host);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_NE(ReadFile(state.SlinkFilePath).find(":Function: 017\r\n"), std::string::npos);
}

TEST_F(SlinkeRun, ClosingTheProgramDuringARunWritesNoHalfFile) {
    Choose("NEC TV", 1);
    state.F.Check1.Value = true;
    // The empty action uses up the first pump, so the program closes in the next one, with the run
    // already under way.
    host.actions.push_back([] {});  // the pump of the first key line
    host.actions.push_back([this] { F_QueryUnload(state, host); });
    cmdSlinkXqt_Click(state, host);
    EXPECT_TRUE(state.Ended);
    EXPECT_TRUE(state.SlinkFilePath.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("program/Slinke Library/NEC-DEMO 1.cde")));
}

TEST_F(SlinkeRun, AFileThatCannotBeWrittenSaysWhere) {
    Choose("NEC TV", 1);
    // A plain file takes the folder's name, so creating the folder cannot succeed; the run must
    // report one message and leave that file untouched.
    dir.Write("program/Slinke Library", "a file where the folder should be");
    cmdSlinkXqt_Click(state, host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Slinke Library"), std::string::npos) << host.messages[0];
    EXPECT_EQ(ReadFile(dir.Path("program/Slinke Library")), "a file where the folder should be");
    EXPECT_FALSE(state.ProtocolDef.RepeatForm.empty());  // the forms came back all the same
}

}  // namespace
}  // namespace corvale
