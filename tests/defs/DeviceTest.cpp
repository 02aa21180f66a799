#include <gtest/gtest.h>

#include "defs/Device.h"
#include "tests/support/Library.h"

namespace corvale {
namespace {

// Two protocols tell the sources of a count apart: NEC1 sets REPEAT=2, so its codes without a
// count get 2, while NOREP sets none and they get 1.
struct Devices : test::LibraryTest {
    void SetUp() override {
        // The base set-up comes first, since the files below are written into the library it
        // prepares.
        test::LibraryTest::SetUp();
        File("nec.irp",
             {"PROTOCOL=NEC1", "FREQUENCY=38000", "REPEAT=2", "FORM=D:8,F:8", "TIMEBASE=560", "ONE=1,3", "ZERO=1,1"});
        File("norep.irp", {"PROTOCOL=NOREP", "FORM=D:8,F:8"});
        // Runs after both files exist, so that the format list holds NEC1 and NOREP before a
        // device is loaded.
        ListProtocols();
    }
    // A device file with the given header lines and key lines.
    void Device(const std::string& name, std::vector<std::string> header, std::vector<std::string> keys) {
        std::string content;
        for (const auto& line : header) content += line + "\r\n";
        content += "[KEYCODES]\r\n";
        for (const auto& line : keys) content += line + "\r\n";
        dir.Write("Device Library/" + name + ".dvc", content);
    }
    // Keys count from 1, as slot 0 of the table is a placeholder and a device without keys leaves
    // a size of 1. An index past the end is reported, then at() throws.
    const KeyEntry& Key(size_t k) {
        EXPECT_LT(k, state.KeyTable.size());
        return state.KeyTable.at(k);
    }
};

struct CodeRow {
    std::string protocol;
    int32_t device, function;
    int16_t count;
};

void ExpectCodes(std::span<const KeyCode> codes, const std::vector<CodeRow>& rows) {
    // The sizes must agree before the loop indexes both lists. A failed assertion leaves this
    // helper only; the calling test continues.
    ASSERT_EQ(codes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(codes[i].Protocol, rows[i].protocol);
        EXPECT_EQ(codes[i].DeviceCode, rows[i].device);
        EXPECT_EQ(codes[i].FunctionCode, rows[i].function);
        EXPECT_EQ(codes[i].Count, rows[i].count);
    }
}

// Values are stored in upper case. The comment, the MODEL line without "=" and the unknown keyword
// are passed over without a message.
TEST_F(Devices, ReadsTheHeaderIntoTheWindow) {
    Device("tv",
           {"' a comment", "MANUFACTURER=Sony", "DEVICE=tv", "MODEL", "MODEL=rx100", "FORMAT=nec1", "CERTIFIED=A;B;C",
            "SOMETHING=else"},
           {});
    LoadDeviceFile(state, host, "TV");
    EXPECT_EQ(state.F.MFG.Text, "SONY");
    EXPECT_EQ(state.F.Device.Text, "TV");
    EXPECT_EQ(state.F.Model.Text, "RX100");
    // Each semicolon of the CERTIFIED value becomes a line break in the text box.
    EXPECT_EQ(state.F.txtcertify.Text, "A\r\nB\r\nC");
    EXPECT_EQ(state.ProtocolDef.ProtocolName, "NEC1");
    EXPECT_EQ(state.F.format.Text, "NEC1");
    EXPECT_EQ(state.KeyTable.size(), 1u);
    EXPECT_TRUE(host.messages.empty());
}

// In a key line ";" parts the once codes from the repeat codes, "/" parts the codes of one
// sequence and "," the fields of one code. One field is a function, with the device taken from the
// header; two are device and function; a third is the count. A fourth has no effect here.
TEST_F(Devices, ReadsKeyLinesIntoCodes) {
    Device("tv", {"FORMAT=NEC1", "DEVICECODE=5"},
           {"POWER = 12", "VOL+ = 1,16;1,17", "KEY = 3,4,2/3,5", "KEY2 = RC5:0,12/(RC6):0,13",
            "KEY3 = 12, E=1, X=2; 13", "NOCODES", "ZERO COUNT = 1,2,0;", "THIRD = 1,2,3,4"});
    LoadDeviceFile(state, host, "tv");
    ASSERT_EQ(state.KeyTable.size(), 9u);
    EXPECT_EQ(Key(1).Label, "POWER");
    ExpectCodes(Key(1).OnceCodes(), {{"NEC1", 5, 12, 2}});
    ExpectCodes(Key(1).RepeatCodes(), {});
    EXPECT_FALSE(Key(1).HasRepeat());
    ExpectCodes(Key(2).OnceCodes(), {{"NEC1", 1, 16, 2}});
    ExpectCodes(Key(2).RepeatCodes(), {{"NEC1", 1, 17, 2}});
    EXPECT_TRUE(Key(2).HasRepeat());
    ExpectCodes(Key(3).OnceCodes(), {{"NEC1", 3, 4, 2}, {"NEC1", 3, 5, 2}});
    // A prefix names the protocol of a single code, with or without parentheses. The count still
    // comes from the NEC1 protocol of the header, hence 2.
    ExpectCodes(Key(4).OnceCodes(), {{"RC5", 0, 12, 2}, {"RC6", 0, 13, 2}});
    ExpectCodes(Key(5).OnceCodes(), {{"NEC1", 5, 12, 2}});
    ExpectCodes(Key(5).RepeatCodes(), {{"NEC1", 5, 13, 2}});
    // Assignments are taken out before the codes are split, otherwise E=1 would be read as a
    // further field of the code.
    EXPECT_EQ(Key(5).DefineCount, 2);
    EXPECT_EQ(Key(5).KeyDefines, (std::vector<std::string>{"E=1", "X=2"}));
    EXPECT_EQ(Key(6).Label, "NOCODES");
    ExpectCodes(Key(6).OnceCodes(), {});
    // A count of 0 is treated like a missing one and takes the 2 of the protocol.
    ExpectCodes(Key(7).OnceCodes(), {{"NEC1", 1, 2, 2}});
    ExpectCodes(Key(8).OnceCodes(), {{"NEC1", 1, 2, 3}});
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Devices, AMegabyteKeyLineIsReadWhole) {
    // Reading such a line once took seconds, growing with its square.
    std::string codes, defines;
    // The text ends in "/", which must not add an empty code: exactly 200000 are expected. The
    // device runs through 0 to 99, so the last two are 98 and 99.
    for (int i = 0; i < 200000; ++i) codes += std::to_string(i % 100) + ",7/";
    for (int i = 0; i < 20000; ++i) defines += ", E=" + std::to_string(i);
    Device("long", {"FORMAT=NEC1", "CERTIFIED=" + std::string(300000, ';')}, {"KEY = 1,2" + defines + ";" + codes});
    LoadDeviceFile(state, host, "long");
    ASSERT_EQ(state.KeyTable.size(), 2u);
    EXPECT_EQ(Key(1).DefineCount, 20000);
    EXPECT_EQ(Key(1).KeyDefines.back(), "E=19999");
    ASSERT_EQ(Key(1).RepeatCodes().size(), 200000u);
    ExpectCodes(Key(1).RepeatCodes().subspan(199998), {{"NEC1", 98, 7, 2}, {"NEC1", 99, 7, 2}});
    // 300000 semicolons give 299999 line breaks of two characters each.
    EXPECT_EQ(state.F.txtcertify.Text.size(), 2 * 299999u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Devices, NumberBasesAndByteOrder) {
    Device("hex", {"FORMAT=NOREP", "NUMBERBASE=hex", "BIGENDIAN=true", "DEVICECODE=1F"},
           {"A = 1F", "B = 1F,2", "C = 1F,2,10", "D = 1234", "E = FF", "F = 0x10,10", "G = 10,300"});
    LoadDeviceFile(state, host, "hex");
    ExpectCodes(Key(1).OnceCodes(), {{"NOREP", 31, 31, 1}});
    ExpectCodes(Key(2).OnceCodes(), {{"NOREP", 31, 2, 1}});
    ExpectCodes(Key(3).OnceCodes(), {{"NOREP", 31, 2, 10}});
    ExpectCodes(Key(4).OnceCodes(), {{"NOREP", 31, 0x3412, 1}});
    ExpectCodes(Key(5).OnceCodes(), {{"NOREP", 31, 0xFF, 1}});
    ExpectCodes(Key(6).OnceCodes(), {{"NOREP", 16, 16, 1}});
    // Decimal digits alone are still hexadecimal here.
    ExpectCodes(Key(7).OnceCodes(), {{"NOREP", 16, 0x0003, 1}});

    Device("dec", {"FORMAT=NOREP", "BIGENDIAN=true"}, {"A = 0X1F,12", "B = 300,0012", "C = 1234567890,5"});
    LoadDeviceFile(state, host, "dec");
    ExpectCodes(Key(1).OnceCodes(), {{"NOREP", 31, 12, 1}});
    ExpectCodes(Key(2).OnceCodes(), {{"NOREP", 0x2C01, 12, 1}});
    ExpectCodes(Key(3).OnceCodes(), {{"NOREP", SwapCodeBytes(1234567890, true), 5, 1}});
}

// The result is the value shifted down by eight bits plus its lowest byte times 256. For 0x123456
// that is 0x1234 + 0x5600, so a third byte does not keep its place. Values up to 255, negative
// ones and calls with false come back unchanged.
TEST_F(Devices, SwapCodeBytesExchangesTheLowTwoBytes) {
    EXPECT_EQ(SwapCodeBytes(0x1234, true), 0x3412);
    EXPECT_EQ(SwapCodeBytes(0x1234, false), 0x1234);
    EXPECT_EQ(SwapCodeBytes(255, true), 255);
    EXPECT_EQ(SwapCodeBytes(-5, true), -5);
    EXPECT_EQ(SwapCodeBytes(0x123456, true), 0x1234 + 0x5600);
    EXPECT_EQ(SwapCodeBytes(0x7FFFFFFF, true), 0x7FFFFF + 0xFF00);
}

// Each switch is a hexadecimal digit whose bits are spread over the code, the first over the low
// four bits and the second over the high four. For A/3, A gives 8 + 1 and 3 gives 64 + 32,
// together 105. The x counts as 0. A "*" gives code 0 and records which switch varies and where
// the other one is set.
TEST_F(Devices, SwitchSettingsGiveTheDeviceCode) {
    const struct {
        const char* first;
        const char* second;
        int16_t code;
        bool varies;
        int16_t varying, firstSwitch, secondSwitch;
    } cases[] = {
        {"1", "1", 66, false, 0, 0, 0}, {"F", "F", 255, false, 0, 0, 0}, {"f", "f", 255, false, 0, 0, 0},
        {"2", "0", 8, false, 0, 0, 0},  {"0", "2", 32, false, 0, 0, 0},  {"A", "3", 105, false, 0, 0, 0},
        {"x", "1", 64, false, 0, 0, 0}, {"*", "3", 0, true, 1, 0, 3},    {"7", "*", 0, true, 2, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        // A new state for each row, so a varying switch of one row cannot show up in the next.
        SwitchState switches;
        EXPECT_EQ(DeviceCodeFromSwitches(switches, host, c.first, c.second), c.code);
        EXPECT_EQ(switches.SwitchVaries, c.varies);
        EXPECT_EQ(switches.VaryingSwitch, c.varying);
        EXPECT_EQ(switches.FirstSwitch, c.firstSwitch);
        EXPECT_EQ(switches.SecondSwitch, c.secondSwitch);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Devices, AVaryingSwitchIsRememberedUntilTheNextDevice) {
    Device("x", {"FORMAT=NOREP", "DEVICECODE=*/3"}, {"A = 1"});
    LoadDeviceFile(state, host, "x");
    EXPECT_TRUE(state.Switches.SwitchVaries);
    EXPECT_EQ(state.Switches.VaryingSwitch, 1);
    EXPECT_EQ(state.Switches.SecondSwitch, 3);
    // While a switch varies, the loaded codes carry device 0.
    ExpectCodes(Key(1).OnceCodes(), {{"NOREP", 0, 1, 1}});
    Device("y", {"FORMAT=NOREP", "DEVICECODE=7"}, {"A = 1"});
    LoadDeviceFile(state, host, "y");
    EXPECT_FALSE(state.Switches.SwitchVaries);
    ExpectCodes(Key(1).OnceCodes(), {{"NOREP", 7, 1, 1}});
}

TEST_F(Devices, BothSwitchesVaryingAbortsTheLoad) {
    Device("bad", {"MANUFACTURER=Acme", "MODEL=M", "DEVICE=TV", "FORMAT=NEC1", "DEVICECODE=*/*"}, {"A = 1"});
    // A selection is made beforehand so that the abort can be seen to undo it.
    state.F.Lex.List = {"BAD"};
    state.F.Lex.ListIndex = 0;
    LoadDeviceFile(state, host, "bad");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Varying both switch settings will produce 256 device sets, "
                                                      "Not Permitted\nLoading of device File aborted"});
    // The abort comes after the header has filled the window, so the selections and the text
    // fields have to be emptied again.
    EXPECT_EQ(state.F.Lex.ListIndex, -1);
    EXPECT_EQ(state.F.format.ListIndex, -1);
    EXPECT_EQ(state.F.format.Text, "");
    EXPECT_EQ(state.F.MFG.Text, "");
    EXPECT_EQ(state.F.Model.Text, "");
    EXPECT_EQ(state.F.Device.Text, "");
    EXPECT_EQ(state.KeyTable.size(), 1u);
}

// The first raw device puts RAW at the head of the format list, and the second finds it there, so
// the list keeps three entries. The text of a raw key is stored as written and yields no codes.
TEST_F(Devices, RawDevicesKeepTheirTextAndReuseTheRawEntry) {
    Device("raw1", {"FORMAT=raw"}, {"POWER = 900 -450 56 -56", "EMPTY ="});
    LoadDeviceFile(state, host, "raw1");
    EXPECT_EQ(state.F.format.List, (std::vector<std::string>{"RAW", "NEC1", "NOREP"}));
    EXPECT_EQ(state.F.format.Text, "RAW");
    EXPECT_EQ(Key(1).RawData, "900 -450 56 -56");
    EXPECT_EQ(Key(2).RawData, "");
    ExpectCodes(Key(1).OnceCodes(), {});
    Device("raw2", {"FORMAT=RAW"}, {"A = 1"});
    LoadDeviceFile(state, host, "raw2");
    EXPECT_EQ(state.F.format.List.size(), 3u);
    EXPECT_EQ(state.F.format.ListIndex, 0);
}

TEST_F(Devices, ProblemsAreReportedAndReadingGoesOn) {
    const struct {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> keys;
        std::vector<std::string> messages;
        size_t codesOfKey1;
    } cases[] = {
        {"unknown format", {"FORMAT=XYZ"}, {"A = 1"}, {"Format XYZ is not in Device Library"}, 1},
        {"bad define", {"FORMAT=NEC1", "DEFINE=X 5"}, {"A = 1"}, {"Badly formed DEFINES directive, 'X 5'"}, 1},
        {"hexadecimal above 7FFFFFFF",
         {"FORMAT=NEC1", "NUMBERBASE=HEX"},
         {"A = 80000000/1"},
         {"Overflow in line 4 of p.dvc: 80000000"},
         1},
        {"device code overflow",
         {"FORMAT=NEC1", "DEVICECODE=1E12"},
         {"A = 1"},
         {"Overflow in line 2 of p.dvc: DEVICECODE=1E12"},
         1},
        {"fixed switch not a number",
         {"FORMAT=NEC1", "DEVICECODE=*/A"},
         {"A = 1"},
         {"The switch setting A is not a number in line 2 of p.dvc: DEVICECODE=*/A"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        Device("p", c.header, c.keys);
        LoadDeviceFile(state, host, "P");
        EXPECT_EQ(host.messages, c.messages);
        ASSERT_EQ(state.KeyTable.size(), 2u);
        EXPECT_EQ(Key(1).OnceCodes().size(), c.codesOfKey1);
    }
}

// A raw list cut short (a truncated file, a lost "]") would give the key an
// empty code, unnoticed: it is told and the key is left out.
TEST_F(Devices, AKeyWhoseRawListIsNotClosedIsLeftOut) {
    const struct {
        const char* line;
        const char* label;
    } cases[] = {
        {"VOL = 2, O=[9000 -4500 560", "VOL"},
        {"K3 = 4,5,[100", "K3"},
        {"MUTE = 3, O=[9000 -4500], R=[560 -560", "MUTE"},
        {"CH = 4, O=[9000 [-4500]", "CH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        host.messages.clear();
        Device("p", {"FORMAT=NEC1"}, {"POWER = 1, O=[9000 -4500 560], R=[]", c.line, "LAST = 5"});
        LoadDeviceFile(state, host, "P");
        EXPECT_EQ(host.messages, std::vector<std::string>{std::string("The raw data of key ") + c.label +
                                                          " is not closed with \"]\"; the key is left out in line 4 "
                                                          "of p.dvc: " +
                                                          c.line});
        ASSERT_EQ(state.KeyTable.size(), 3u);
        EXPECT_EQ(Key(1).Label, "POWER");
        EXPECT_EQ(Key(1).KeyDefines, (std::vector<std::string>{"O=[9000 -4500 560]", "R=[]"}));
        EXPECT_EQ(Key(2).Label, "LAST");
    }
    // The last line of the file, without its line end.
    host.messages.clear();
    dir.Write("Device Library/p.dvc", "FORMAT=NEC1\r\n[KEYCODES]\r\nPOWER = 1\r\nVOL = 2, O=[9000 -4500 560");
    LoadDeviceFile(state, host, "P");
    EXPECT_EQ(host.messages, std::vector<std::string>{"The raw data of key VOL is not closed with \"]\"; the key is "
                                                      "left out in line 4 of p.dvc: VOL = 2, O=[9000 -4500 560"});
    EXPECT_EQ(state.KeyTable.size(), 2u);
}

// A code that cannot be sent as often as its count says is told, and its
// key is left out: what remained of it (a repeat frame alone) is not the key.
TEST_F(Devices, AKeyWithACountItCannotSendIsLeftOut) {
    const struct {
        const char* name;
        std::vector<std::string> header;
        const char* line;
        std::vector<std::string> messages;
    } cases[] = {
        {"count above 32767", {"FORMAT=NEC1"}, "A = 1,2,40000/3", {"Overflow in line 3 of p.dvc: 1,2,40000"}},
        {"count beyond a Long", {"FORMAT=NEC1"}, "A = 1,2,1E12;3", {"Overflow in line 3 of p.dvc: 1,2,1E12"}},
        {"count above 32767 in the repeat part",
         {"FORMAT=NEC1"},
         "A = 3;1,2,32768",
         {"Overflow in line 3 of p.dvc: 1,2,32768"}},
        {"negative count",
         {"FORMAT=NEC1"},
         "POWER = 1,2,-2/3;1,4,-1",
         {"The code of key POWER has a negative count (-2) and is skipped in line 3 of p.dvc: 1,2,-2",
          "The code of key POWER has a negative count (-1) and is skipped in line 3 of p.dvc: 1,4,-1"}},
        {"negative count of the once part alone",
         {"FORMAT=NEC1"},
         "POWER = 1,2,-2;1,4",
         {"The code of key POWER has a negative count (-2) and is skipped in line 3 of p.dvc: 1,2,-2"}},
        {"negative repeat of the protocol",
         {"FORMAT=NEC1", "REPEAT=-3"},
         "A = 1/2,5,1",
         {"The code of key A has a negative count (-3) and is skipped in line 4 of p.dvc: 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        Device("p", c.header, {c.line, "LAST = 5,6,1"});
        LoadDeviceFile(state, host, "P");
        EXPECT_EQ(host.messages, c.messages);
        ASSERT_EQ(state.KeyTable.size(), 2u);
        EXPECT_EQ(Key(1).Label, "LAST");
    }
    // The largest count is a key's like any other.
    host.messages.clear();
    Device("p", {"FORMAT=NEC1"}, {"A = 1,2,32767"});
    LoadDeviceFile(state, host, "P");
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(state.KeyTable.size(), 2u);
    ExpectCodes(Key(1).OnceCodes(), {{"NEC1", 1, 2, 32767}});
}

// With no protocol loaded the count falls back to 1. A prefix in the key line still sets the name,
// but it does not bring in the REPEAT=2 of NEC1.
TEST_F(Devices, UnknownFormatLeavesTheCodesWithoutProtocol) {
    Device("p", {"FORMAT=XYZ"}, {"A = 1/NEC1:2"});
    LoadDeviceFile(state, host, "p");
    ExpectCodes(Key(1).OnceCodes(), {{"", 0, 1, 1}, {"NEC1", 0, 2, 1}});
}

// The FORMAT line loads the protocol with a new define table, so it must come before the settings
// meant to change it. Later defines replace those of the protocol without a duplicate message, as
// D does here. ONE=2,4 is scaled by the protocol's time base of 560 to 1120 and 2240, and ZERO
// keeps its value.
TEST_F(Devices, DeviceFileSettingsAdjustTheProtocolInForce) {
    // Header lines split at "=" only: "DEFINE D = 9" would be the keyword DEFINED.
    Device("p",
           {"DEFINE=X AS 1", "FORMAT=NEC1", "DEFINE=D AS 9", "DEFAULT=NEWLABEL=3", "DEFINE Y = 2", "FREQUENCY=40000",
            "ONE=2,4", "FORM=Q:8"},
           {});
    LoadDeviceFile(state, host, "p");
    EXPECT_EQ(Define("X"), nullptr);  // wiped by the FORMAT line
    EXPECT_EQ(Define("D")->Value, 9);
    EXPECT_EQ(Define("NEWLABEL")->Value, 3);
    EXPECT_EQ(Define("Y"), nullptr);
    EXPECT_EQ(Define("Q"), nullptr);  // a form set here declares nothing
    EXPECT_EQ(state.ProtocolDef.Frequency, 40000);
    EXPECT_EQ(state.ProtocolDef.OneOn, 1120);
    EXPECT_EQ(state.ProtocolDef.OneOff, 2240);
    EXPECT_EQ(state.ProtocolDef.ZeroOn, 560);
    EXPECT_TRUE(host.messages.empty());
}

// The window and the key table are emptied before the file is looked for, so a failed load does
// not leave the previous device on show.
TEST_F(Devices, MissingFilesLoadNothingSilently) {
    state.F.MFG.Text = "OLD";
    LoadDeviceFile(state, host, "none");
    EXPECT_EQ(state.F.MFG.Text, "");
    EXPECT_EQ(state.KeyTable.size(), 1u);
    LoadDeviceFile(state, host, "");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Devices, FoundWhateverTheCaseOfTheFileName) {
    Device("philips tv", {"MANUFACTURER=Philips"}, {});
    LoadDeviceFile(state, host, "PHILIPS TV");
    EXPECT_EQ(state.F.MFG.Text, "PHILIPS");
}

// The string is changed in place: assignments move to the entry and the remaining codes are joined
// again without blanks, "12, E=1, X=2; 13" becoming "12;13".
TEST_F(Devices, ExtractKeyDefinesKeepsTheCodesInOrder) {
    const struct {
        const char* codes;
        const char* kept;
        std::vector<std::string> defines;
    } cases[] = {
        {"12, E=1, X=2; 13", "12;13", {"E=1", "X=2"}},
        {"3,4,2/3,5", "3,4,2/3,5", {}},
        {"A=1", "", {"A=1"}},
        {"1;E=2", "1;E=2", {}},  // only the once part holds assignments
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        KeyEntry entry;
        std::string codes = c.codes;
        ExtractKeyDefines(codes, entry);
        EXPECT_EQ(codes, c.kept);
        EXPECT_EQ(entry.KeyDefines, c.defines);
        EXPECT_EQ(entry.DefineCount, static_cast<int16_t>(c.defines.size()));
    }
}

}  // namespace
}  // namespace corvale
