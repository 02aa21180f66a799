#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "generate/Expand.h"
#include "generate/FormBits.h"
#include "shell/Generation.h"
#include "tests/support/Library.h"
#include "tests/support/Render.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

// Durations are stored from index 1. With OnceLength 8 and RepeatLength 2 the once part is slots 1
// to 8 and the repeat part slots 9 and 10.
Durations Once(const BurstSequence& s) {
    return Durations(s.Durations.begin() + 1, s.Durations.begin() + 1 + s.OnceLength);
}
Durations Repeat(const BurstSequence& s) {
    return Durations(s.Durations.begin() + 1 + s.OnceLength, s.Durations.begin() + 1 + s.OnceLength + s.RepeatLength);
}

// Bits as burst pairs: ONE = 1,-3 and ZERO = 1,-1 (time base 1) read easily.
Durations Bits(const std::string& bits) {
    Durations out;
    for (char b : bits) {
        out.push_back(1);
        out.push_back(b == '1' ? -3 : -1);
    }
    return out;
}

Durations Join(std::initializer_list<Durations> parts) {
    Durations out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct Expansion : test::LibraryTest {
    // A protocol with the given form and lines, loaded as the protocol in force.
    void Protocol(const std::string& form, std::vector<std::string> lines = {}, const std::string& name = "T") {
        std::string content = "PROTOCOL=" + name + "\r\nONE=1,3\r\nZERO=1,1\r\nFORM=" + form + "\r\n";
        for (const auto& line : lines) content += line + "\r\n";
        dir.Write("Device Library/" + name + ".irp", content);
        ASSERT_TRUE(LoadProtocol(state, host, name));
    }
    Durations Form(const std::string& form, int32_t device, int32_t function, int16_t passes = 1) {
        state.Codes.CurrentDevice = device;
        state.Codes.CurrentFunction = function;
        BurstSequence target;
        const ProtocolLibrary library = LibraryOf(state);
        // The options are worked out from the state at each call, so a test can change
        // state.OutputTarget between two calls.
        corvale::Expansion x{state.ProtocolDef, state.Codes, library, ExpansionOptionsFor(state), ""};
        int16_t length = ExpandForm(x, host, form, target, passes);
        EXPECT_EQ(length, target.Length);
        return Durations(target.Durations.begin() + 1, target.Durations.begin() + 1 + length);
    }
    // A device of the protocol in force with the given key lines, loaded.
    void Keys(std::vector<std::string> keys, std::vector<std::string> header = {}) {
        std::string content = "MANUFACTURER=Maker\r\nMODEL=Model1\r\nFORMAT=" + state.ProtocolDef.ProtocolName + "\r\n";
        for (const auto& line : header) content += line + "\r\n";
        content += "[KEYCODES]\r\n";
        for (const auto& line : keys) content += line + "\r\n";
        dir.Write("Device Library/dev.dvc", content);
        LoadDeviceFile(state, host, "dev");
        // Copied by hand because Key goes straight to ExpandKey, without GenerateCodes.
        state.F.DvcMfglist.Text = state.F.MFG.Text;
    }
    void Key(int k) {
        ClearCurrentCode(state);
        ExpandKey(state, host, k);
    }
};

// A minus sign inverts the bits instead of negating the number: 21 is 00010101 and goes out as
// 11101010 in MSB order, where a true -21 would be 11101011. BITORDER leaves the order of the
// fields alone.
TEST_F(Expansion, FieldsInBothBitOrders) {
    Protocol("D:8,F:8,-F:8");
    EXPECT_EQ(Form("D:8,F:8,-F:8", 4, 21), Bits("00100000"
                                                "10101000"
                                                "01010111"));
    Protocol("D:8,F:8,-F:8", {"BITORDER=MSB"});
    EXPECT_EQ(Form("D:8,F:8,-F:8", 4, 21), Bits("00000100"
                                                "00010101"
                                                "11101010"));
}

// F:6:2 takes bits 2 to 7 of F, F:-8 sends them against the protocol's
// order; the signal and the CDJ form's bit strings agree.
TEST_F(Expansion, FieldsWithAShiftAndAReversedOrder) {
    const struct {
        const char* order;
        const char* form;
        int32_t function;
        const char* bits;  // in the order sent
    } cases[] = {
        {"LSB", "F:6:2", 0xB4, "101101"},          // 0xB4 >> 2 = 45
        {"MSB", "F:6:2", 0xB4, "101101"},          // 45, most significant first
        {"LSB", "F:-8", 0x01, "00000001"},         // reversed: the top bit first
        {"MSB", "F:-8", 0x01, "10000000"},         // reversed: the low bit first
        {"MSB", "F:-4:4", 0x3C, "1100"},           // 3, low bit first
        {"LSB", "~F:4:4", 0x3C, "0011"},           // the four bits taken, complemented: 12
        {"LSB", "F:4:40", -1, "1111"},             // a negative value has ones above its top bit
        {"LSB", "F:8:0", 0x81, "10000001"},        // a shift of 0 is the field as written
        {"LSB", "F:4:0,F:4:4", 0x5A, "01011010"},  // the low nibble, then the high one
        {"MSB", "F:4:4,~F:-4", 0x5A, "01011010"},  // the high nibble, then the low one complemented, reversed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.form);
        Protocol(c.form, {std::string("BITORDER=") + c.order});
        EXPECT_EQ(Form(c.form, 0, c.function), Bits(c.bits));
        state.Codes.CurrentFunction = c.function;
        const ProtocolLibrary library = LibraryOf(state);
        corvale::Expansion x{state.ProtocolDef, state.Codes, library, ExpansionOptionsFor(state), ""};
        std::string strings;
        EXPECT_EQ(FormBitFields(x, host, c.form, [&](const std::string& bits) { strings += bits; }), BitFormEnd::Whole);
        EXPECT_EQ(strings, c.bits);
    }
    EXPECT_TRUE(host.messages.empty());
}

// Fields take up to 64 bits of a value; the CDJ form's bit strings, which
// hold 32, refuse a wider value by name.
TEST_F(Expansion, FieldsOfUpToSixtyFourBits) {
    auto bits = [](uint64_t value, int n, bool msbFirst) {
        std::string out;
        for (int i = 0; i < n; ++i) out += ((value >> (msbFirst ? n - 1 - i : i)) & 1) ? '1' : '0';
        return out;
    };
    const struct {
        const char* order;
        const char* form;
        std::string sent;
    } cases[] = {
        {"LSB", "X:48", bits(0x123456789ABC, 48, false)},
        {"MSB", "X:48", bits(0x123456789ABC, 48, true)},
        {"MSB", "~X:48", bits(~uint64_t{0x123456789ABC} & 0xFFFFFFFFFFFF, 48, true)},
        {"LSB", "X:16:32", bits(0x1234, 16, false)},
        {"LSB", "Z:64", std::string(64, '1')},  // ~0, all 64 bits
        {"MSB", "Y:64", "1" + std::string(63, '0')},
        {"LSB", "D:40", bits(uint64_t{0xFFFFFFFF} << 8 | 0xFF, 40, false)},  // a negative code's ones
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.form);
        Protocol(c.form, {std::string("BITORDER=") + c.order, "DEFINE X = 0X123456789ABC", "DEFINE Z = ~0-2",
                          "DEFINE Y = 0-9223372036854775807-1"});
        EXPECT_EQ(Form(c.form, -1, 0), Bits(c.sent));
    }
    EXPECT_TRUE(host.messages.empty());
    const ProtocolLibrary library = LibraryOf(state);
    corvale::Expansion x{state.ProtocolDef, state.Codes, library, ExpansionOptionsFor(state), ""};
    try {
        FormBitFields(x, host, "X:48", [](const std::string&) {});
        FAIL() << "no error";
    } catch (const CapacityError& e) {
        EXPECT_STREQ(e.what(), "The value 20015998343868 of the field X does not fit the 32 bits this output takes");
    }
}

// A protocol of four symbols sends its fields two bits a symbol, the groups
// in its bit order; the CDJ form, which has two symbols, refuses it.
TEST_F(Expansion, FieldsOfMultiBitSymbols) {
    // Symbol k is a mark of 1 and a space of k + 1.
    auto symbols = [](std::initializer_list<int> numbers) {
        Durations out;
        for (int k : numbers) {
            out.push_back(1);
            out.push_back(-(k + 1));
        }
        return out;
    };
    const struct {
        const char* order;
        const char* form;
        Durations sent;
    } cases[] = {
        {"MSB", "F:8", symbols({2, 3, 0, 1})},                                           // 0xB1 = 10 11 00 01
        {"LSB", "F:8", symbols({1, 0, 3, 2})},  {"MSB", "~F:8", symbols({1, 0, 3, 2})},  // 0x4E
        {"MSB", "F:-8", symbols({1, 0, 3, 2})},                                          // the groups reversed
        {"MSB", "F:4:4", symbols({2, 3})},                                               // 0xB
        {"MSB", "F:2,3:2", symbols({1, 3})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.form);
        Protocol(c.form, {std::string("BITORDER=") + c.order, "SYMBOLS=1,-1|1,-2|1,-3|1,-4"});
        EXPECT_EQ(Form(c.form, 0, 0xB1), c.sent);
    }
    EXPECT_TRUE(host.messages.empty());
    Protocol("F:3", {"SYMBOLS=1,-1|1,-2|1,-3|1,-4"});
    try {
        Form("F:3", 0, 1);
        FAIL() << "no error";
    } catch (const CapacityError& e) {
        EXPECT_STREQ(e.what(), "A field of 3 bits does not divide into symbols of 2 bits");
    }
    const ProtocolLibrary library = LibraryOf(state);
    corvale::Expansion x{state.ProtocolDef, state.Codes, library, ExpansionOptionsFor(state), ""};
    try {
        FormBitFields(x, host, "F:4", [](const std::string&) {});
        FAIL() << "no error";
    } catch (const CapacityError& e) {
        EXPECT_STREQ(e.what(), "The CDJ form has two bit symbols; T has 4");
    }
}

TEST_F(Expansion, AFieldStartingPastSixtyThreeBitsIsRefused) {
    Protocol("F:4:64");
    EXPECT_THROW(Form("F:4:64", 0, 1), CapacityError);
    Protocol("F:4:1.5");
    EXPECT_THROW(Form("F:4:1.5", 0, 1), CapacityError);
}

// A key of several codes is several presses: RC5's toggle changes from one
// to the next, starting at 0; what a held key repeats keeps its press's.
TEST_F(Expansion, TwoPressesDifferInTheToggleAHeldKeyDoesNot) {
    std::ifstream in(test::BundledLibrary() + "/rc5.irp", std::ios::binary);
    dir.Write("Device Library/rc5.irp", std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(LoadProtocol(state, host, "RC5"));
    // The frame with the toggle written as a number.
    auto frame = [&](const char* toggle) { return Form(std::string("[1],1:1,") + toggle + ":1,D:5,F:6,[0],E", 5, 2); };
    const Durations up = frame("0"), down = frame("1");
    ASSERT_NE(up, down);
    Keys({"ONE=5,2", "TWICE=5,2/5,2", "HELD=5,2;5,2", "THRICE=5,2/5,2/5,2;5,2,2", "TWO PROTOCOLS=(NEC1):1,1/5,2"},
         {"DEVICECODE=5"});
    dir.Write("Device Library/nec1.irp", "PROTOCOL=NEC1\r\nONE=1,3\r\nZERO=1,1\r\nFORM=D:2\r\n");
    const struct {
        int key;
        Durations once, repeat;
    } cases[] = {
        {1, up, up},  // the protocol's repeat form: the press held
        {2, Join({up, down}), down},
        {3, up, up},
        {4, Join({up, down, up}), Join({up, up})},
        {5, Join({Bits("10"), down}), down},  // a code of another protocol is a press too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(state.KeyTable[c.key].Label);
        Key(c.key);
        EXPECT_EQ(Once(state.CurrentSequence), c.once);
        EXPECT_EQ(Repeat(state.CurrentSequence), c.repeat);
    }
    EXPECT_TRUE(host.messages.empty());
    // An Auto Generate code is a first press, whatever the code before it.
    Key(2);
    state.F.Autogen.Value = true;
    Durations generated;
    GenerateCodes(state, host, "RC5", 5, 2, 2,
                  [&](ProgramState& s, Host&, int, const std::string&) { generated = Once(s.CurrentSequence); });
    EXPECT_EQ(generated, up);
}

TEST_F(Expansion, NumbersLabelsAndCounts) {
    Protocol("X", {"DEFINE E = D+1", "DEFINE N = 6", "DEFINE Z = 1/0"});
    const struct {
        const char* form;
        Durations out;
    } cases[] = {
        {"5:3", Bits("101")},
        {"5", {}},
        {"5:0", {}},
        {"~5:3", Bits("010")},
        {"N:3", Bits("011")},
        {"E:4", Bits("1010")},  // device 4 + 1
        {"UNKNOWN:8,R*,_,*,R_", {}},
        {"1:1, 0:1", Bits("10")},
        {"1:1,,0:1,", Bits("10")},  // blank items send nothing
        {"D:2.5", Bits("00")},      // 2.5 bits round to 2; the mask uses 2.5 in MSB order only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(Form(c.form, 4, 0), c.out);
    }
    EXPECT_TRUE(host.messages.empty());
    // A label whose expression fails sends 0 after the message.
    EXPECT_EQ(Form("Z:2", 0, 0), Bits("00"));
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(Expansion, AMegabyteFormIsReadAndExpandedWhole) {
    // Items that send nothing, half a million of them, around two fields.
    std::string items;
    // Neither the undefined X nor the underscore leaves a duration, so the result is 16 bits and
    // the two values of S, 34 durations in all.
    for (int i = 0; i < 500000; ++i) items += i % 2 ? ",_" : ",X";
    Protocol("D:8" + items + ",F:8", {"DEFINE S = [1" + std::string(1000000, ' ') + "-1]"});
    EXPECT_EQ(Define("S")->Text, "1 -1");
    EXPECT_EQ(Form(state.ProtocolDef.OnceForm + ",S", 4, 21), Join({Bits("00100000"
                                                                         "10101000"),
                                                                    {1, -1}}));
    EXPECT_TRUE(host.messages.empty());
}

// The bit 1,-3 has used up 4 of the 20 when E is reached, so a space of 16 is written over the -3.
// If the count did not restart with each pass, the later spaces would differ.
TEST_F(Expansion, PassesRepeatTheFormAndRestartTheFrame) {
    Protocol("X", {"DEFINE E = ^20"});
    // The form rule overwrites the trailing space, so each frame is 17 long.
    EXPECT_EQ(Form("1:1,E", 0, 0, 3), (Durations{1, -16, 1, -16, 1, -16}));
    EXPECT_EQ(Form("1:1,E", 0, 0, 0), Durations{});
}

// An extent of ^100 fills the frame up with a space. After 5,-7 the form rule has 100 - 12 = 88
// left and writes it over the -7; the raw rule gives 100 - 5 - 14 = 81. With nothing before it the
// extent is written whole, as -100.
TEST_F(Expansion, ExtentsByTheFormRuleAndTheRawRule) {
    Protocol("X", {"DEFINE E = ^100", "DEFINE M = [5]", "DEFINE S = [5 -7]"});
    const struct {
        const char* name;
        const char* form;
        Durations out;
    } cases[] = {
        {"form rule after a mark", "M,E", {5, -95}},
        {"form rule after a space: the space is overwritten", "S,E", {5, -88}},
        {"raw rule after a mark", "[5 ^100]", {5, -95}},
        {"raw rule after a space: shorter by twice the space", "[5 -7 ^100]", {5, -81}},
        {"raw rule with an extent label", "[5 E]", {5, -95}},
        {"extent first of all", "E,M", {-100, 5}},
        {"raw extent first of all", "[^100 5]", {-100, 5}},
        {"each extent restarts the count", "M,E,M,E", {5, -95, 5, -95}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Form(c.form, 0, 0), c.out);
    }
}

// At a time base of 56 the list 16 -8 is multiplied to 896 and -448, while 900 -450 56 comes out
// unchanged.
TEST_F(Expansion, RawItemsScaleByTheTimeBase) {
    Protocol("X", {"TIMEBASE=1"});
    EXPECT_EQ(Form("[900 -450]", 0, 0), (Durations{900, -450}));
    Protocol("X", {"TIMEBASE=56", "DEFINE N = 3", "DEFINE D2 AS DEVICE"});
    EXPECT_EQ(Form("[16 -8]", 0, 0), (Durations{896, -448}));
    EXPECT_EQ(Form("[900 -450 56]", 0, 0), (Durations{900, -450, 56}));
    // A number label and a code label are written as they stand.
    EXPECT_EQ(Form("[N D2]", 7, 0), (Durations{3, 7}));
}

TEST_F(Expansion, ACodeLabelWrittenInAnyCaseFollowsTheCurrentCodes) {
    Protocol("X", {"TIMEBASE=1", "DEFINE D AS DEVICE", "DEFINE E = D+1"});
    const Durations six = Form("E:4", 5, 0);
    EXPECT_EQ(six, Bits("0110"));
    for (const char* text : {"device", "Device"}) {
        SCOPED_TRACE(text);
        Protocol("X", {"TIMEBASE=1", std::string("DEFINE D AS ") + text, "DEFINE E = D+1"});
        EXPECT_EQ(Form("E:4", 5, 0), six);
    }
}

TEST_F(Expansion, RawDataProblemsLeaveAPlaceholder) {
    Protocol("X", {"DEFINE S = [1 -1]"});
    EXPECT_EQ(Form("[1 NOPE S -1]", 0, 0), (Durations{1, 0, -1}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Name NOPE Is not defined in the Defines Tables",
                                                       "Raw data may not be embedded in raw data"}));
}

// An expression's label in raw data has no duration: the code cannot be
// made, and the run stops naming the key and the protocol, as for a signal
// that does not fit.
TEST_F(Expansion, ARawLabelOfNoMeaningStopsTheRun) {
    Protocol("[16 W -8]", {"DEFINE W = 2+3", "DEFINE D AS DEVICE", "DEFINE V = D+1"});
    Keys({"FIRST = 1,1", "NAMED = 1,2,1/(OTHER):1,3", "LAST = 1,4"});
    dir.Write("Device Library/other.irp", "PROTOCOL=OTHER\r\nDEFINE D AS DEVICE\r\nDEFINE V = D+1\r\nFORM=[1 V]\r\n");
    state.Output = OutputKind::Pronto;
    const struct {
        const char* name;
        const char* form;
        const char* message;
        std::vector<std::string> made;  // the keys before it
    } cases[] = {
        {"an expression",
         "[16 W -8]",
         "Name W type=2 has no defined meaning in raw data of protocol T for the key FIRST; the run stops",
         {}},
        {"an expression of the codes",
         "[16 V -8]",
         "Name V type=3 has no defined meaning in raw data of protocol T for the key FIRST; the run stops",
         {}},
        {"in a code of another protocol",
         "[16 -8]",
         "Name V type=3 has no defined meaning in raw data of protocol OTHER for the key NAMED; the run stops",
         {"FIRST"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.ProtocolDef.OnceForm = c.form;
        std::vector<std::string> made;
        try {
            GenerateCodes(state, host, "T", 0, 0, 0,
                          CodeReceiver([&](int, Code& code) { made.push_back(code.Label); }));
            FAIL() << "no error";
        } catch (const CapacityError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(made, c.made);
        EXPECT_FALSE(state.RunCompleted);
        EXPECT_EQ(state.ProtocolDef.ProtocolName, "T");
    }
    state.ProtocolDef.OnceForm = "[16 W -8]";
    state.F.Autogen.Value = true;
    try {
        GenerateCodes(state, host, "T", 0, 7, 8);
        FAIL() << "no error";
    } catch (const CapacityError& e) {
        EXPECT_STREQ(e.what(),
                     "Name W type=2 has no defined meaning in raw data of protocol T for the key Function: 007; the "
                     "run stops");
    }
}

TEST_F(Expansion, ALongsSmallestDurationOverflowsTheElapsedTime) {
    // Its length has no 32-bit value: the frame's time overflows.
    Protocol("[1 -2147483648]", {"TIMEBASE=1"});
    EXPECT_THROW(Form("[1 -2147483648]", 0, 0), OverflowError);
    // 1 + 2147483646 is 2147483647, the largest 32-bit value, so this one just fits.
    EXPECT_EQ(Form("[1 -2147483646]", 0, 0), (Durations{1, -2147483646}));
}

TEST_F(Expansion, PulsePositionSignalsMergeTheirDurations) {
    Protocol("X", {"MODULATION=PPM", "DEFINE R = [-56 56 -56 -169 56]"});
    EXPECT_EQ(Form("R", 0, 0), (Durations{56, -225, 56}));
    state.Output = OutputKind::SlinkeRaw;
    EXPECT_EQ(Form("R", 0, 0), (Durations{-56, 56, -56, -169, 56}));
}

// The length is both input and result: the call shortens it to the merged count. Just one leading
// space is dropped, so -5,-6,7 keeps the -6.
TEST(MergeAdjacentDurations, JoinsNeighboursOfTheSameSign) {
    const struct {
        const char* name;
        Durations in;
        Durations out;
    } cases[] = {
        {"leading space dropped", {-56, 56, -56, -169, 56}, {56, -225, 56}},
        {"marks join", {10, 20, -5, 7}, {30, -5, 7}},
        {"a zero joins nothing", {10, 0, 10, -5}, {10, 0, 10, -5}},
        {"empty", {}, {}},
        {"a lone space", {-5}, {}},
        {"a lone mark", {5}, {5}},
        {"two leading spaces keep one", {-5, -6, 7}, {-6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BurstSequence s;
        std::copy(c.in.begin(), c.in.end(), s.Durations.begin() + 1);
        int16_t length = static_cast<int16_t>(c.in.size());
        MergeAdjacentDurations(s, length);
        EXPECT_EQ(Durations(s.Durations.begin() + 1, s.Durations.begin() + 1 + length), c.out);
        // The slots freed by merging must be 0, so that no old duration is left beyond the new
        // length.
        for (size_t j = length + 1; j <= c.in.size(); ++j) EXPECT_EQ(s.Durations[j], 0);
    }
}

// The form after the semicolon is the repeat form. Device 1 and function 2 give 10 and 01, eight
// durations, and the repeat form adds two, hence the Length of 10. A third number is a count, so
// 3,1,2 sends 1110 twice; a slash puts codes one after the other.
TEST_F(Expansion, KeysBuildOnceAndRepeatParts) {
    Protocol("D:2,F:2;1:1", {"REPEAT=1"});
    Keys({"A = 1,2", "B = 1,2;3,1", "C = 3,1,2", "D = 1,1/2,2"});
    Key(1);
    EXPECT_EQ(Once(state.CurrentSequence), Bits("1001"));
    EXPECT_EQ(Repeat(state.CurrentSequence), Bits("1"));  // the repeat form, once
    EXPECT_EQ(state.CurrentSequence.Length, 10);
    EXPECT_EQ(state.IRCodeRecord.Label, "A");
    EXPECT_EQ(state.IRCodeRecord.FullText, "MAKER-MODEL1 (1,2)");
    EXPECT_EQ(state.IRCodeRecord.ButtonID, 1);
    EXPECT_EQ(state.IRCodeRecord.FunctionID, 2);

    Key(2);
    EXPECT_EQ(Once(state.CurrentSequence), Bits("1001"));
    EXPECT_EQ(Repeat(state.CurrentSequence), Bits("1"));  // the repeat code 3,1 with the repeat form
    EXPECT_EQ(state.IRCodeRecord.FullText, "MAKER-MODEL1 (3,1)");

    Key(3);
    EXPECT_EQ(Once(state.CurrentSequence), Join({Bits("1110"), Bits("1110")}));
    Key(4);
    EXPECT_EQ(Once(state.CurrentSequence), Join({Bits("1010"), Bits("0101")}));
    EXPECT_EQ(state.IRCodeRecord.FullText, "MAKER-MODEL1 (1,1)-(2,2)");
}

TEST_F(Expansion, NoRepeatFormNoRepeatPart) {
    Protocol("D:2");
    Keys({"A = 1"});
    Key(1);
    EXPECT_EQ(state.CurrentSequence.RepeatLength, 0);
}

// E = 2 goes out as 01. The second key sets nothing and still sends 01, not the 10 of the
// protocol's E = 1.
TEST_F(Expansion, KeyAssignmentsStayForLaterKeys) {
    Protocol("E:2", {"DEFINE E = 1"});
    Keys({"A = 1, E=2", "B = 1"});
    Key(1);
    EXPECT_EQ(Once(state.CurrentSequence), Bits("01"));
    Key(2);
    EXPECT_EQ(Once(state.CurrentSequence), Bits("01"));
}

// One run walks the form's items for every key, so a key that makes a number
// label raw data, another raw text, or a number again must be seen each time.
TEST_F(Expansion, KeyAssignmentsChangeALabelsTypeWithinOneRun) {
    // While E is a number, E:2 sends two bits and the bare E nothing. As raw data both items write
    // it out, so 5 -6 comes twice.
    Protocol("E:2,E,1:1", {"DEFINE E = 1"});
    Keys({"A = 1", "B = 1, E=[5 -6]", "C = 1, E=[7 -8]", "D = 1, E=2", "F = 1"});
    const ProtocolLibrary library = LibraryOf(state);
    corvale::Expansion x{state.ProtocolDef, state.Codes, library, ExpansionOptionsFor(state), ""};
    const std::vector<Durations> expected = {
        Join({Bits("10"), Bits("1")}), Join({{5, -6, 5, -6}, Bits("1")}), Join({{7, -8, 7, -8}, Bits("1")}),
        Join({Bits("01"), Bits("1")}), Join({Bits("01"), Bits("1")}),
    };
    // Keys are numbered from 1. They share the one x, so the last key, which sets nothing, still
    // sends the 2 set by D.
    for (size_t k = 1; k < state.KeyTable.size(); ++k)
        EXPECT_EQ(Once(ExpandKey(x, state.KeyTable[k], host).Sequence), expected[k - 1]) << "key " << k;
}

// The codes are expanded in turn: 1 by T's form, 5 by the form 1:1 of OTHER, which ignores the
// number, and 2 by T's again. The missing protocol costs a message but not the rest of the key.
TEST_F(Expansion, ACodeOfAnotherProtocolUsesItsFormThenRestores) {
    Protocol("1:1", {}, "OTHER");
    Protocol("F:2");
    ListProtocols();
    Keys({"A = 1/OTHER:5/(MISSING):1/2"});
    Key(1);
    EXPECT_EQ(Once(state.CurrentSequence), Join({Bits("10"), Bits("1"), Bits("01")}));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Protocol MISSING Not in Device Library"});
    EXPECT_EQ(state.ProtocolDef.ProtocolName, "T");
    EXPECT_EQ(state.F.format.Text, "T");
}

TEST_F(Expansion, RecognizeForTheAdiOutputSendsEachCodeOnce) {
    Protocol("D:1");
    Keys({"A = 1,0,3"});
    state.Output = OutputKind::Adi;
    SelectOption(state.F.ADIoptRX, state.F.ADIoptTX);
    Key(1);
    EXPECT_EQ(Once(state.CurrentSequence), Bits("1"));
    EXPECT_EQ(state.KeyTable[1].Codes[0].Count, 1);
}

TEST_F(Expansion, ASignalThatDoesNotFitStopsTheRun) {
    Protocol("D:20,D:20,D:20,D:20,D:20,D:20,D:20,D:20,D:20,D:20,D:20,D:20,D:20");  // 260 pairs a pass
    Keys({"BIG = 1,1,2"});
    state.Output = OutputKind::Pronto;
    try {
        GenerateCodes(state, host, "T", 0, 0, 0);
        FAIL() << "no error";
    } catch (const CapacityError& e) {
        EXPECT_STREQ(e.what(), "The signal would pass 1000 durations for the key BIG; the run stops");
    }
    Protocol("D:65");
    Keys({"WIDE = 1"});
    try {
        GenerateCodes(state, host, "T", 0, 0, 0);
        FAIL() << "no error";
    } catch (const CapacityError& e) {
        EXPECT_STREQ(e.what(), "A field of 65 bits is more than 64 for the key WIDE; the run stops");
    }
    EXPECT_TRUE(state.F.Lex.Enabled);  // the controls are back
    EXPECT_TRUE(state.F.xqtcmd.Enabled);
}

}  // namespace
}  // namespace corvale
