#include <gtest/gtest.h>

#include <filesystem>

#include "defs/Protocol.h"
#include "tests/support/Library.h"

namespace corvale {
namespace {

using Protocols = test::LibraryTest;

// Case and blanks do not count in a name, so "Nec 1" is found as NEC1, but the hyphen of NEC-X
// does. The name must match whole: NEC finds nothing. A PROTOCOL line may use a blank in place of
// "=".
TEST_F(Protocols, FindsAFileByAnyOfItsNameLinesNormalised) {
    File("a.irp", {"' two names in one file", "PROTOCOL=Nec 1", "FREQUENCY=38000", "Protocol NEC-X", "FORM=D:8"});
    File("b.irp", {"PROTOCOL=Other", "FREQUENCY=40000", "FORM=F:8"});
    const struct {
        const char* name;
        bool found;
        int32_t frequency;
    } cases[] = {
        {"NEC1", true, 38000},  {"nec 1", true, 38000}, {"nec-x", true, 38000},
        {"OTHER", true, 40000}, {"NEC", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed search keeps the old record, so without this reset the last row would see the
        // frequency of the row before it.
        state.ProtocolDef = ProtocolDef{};
        EXPECT_EQ(LoadProtocol(state, host, c.name), c.found);
        EXPECT_EQ(state.ProtocolDef.Frequency, c.frequency);
    }
    // The file is read whole: the last PROTOCOL line names the protocol.
    ASSERT_TRUE(LoadProtocol(state, host, "NEC1"));
    EXPECT_EQ(state.ProtocolDef.ProtocolName, "NEC-X");
    EXPECT_TRUE(host.messages.empty());
}

// Both the record and the define table must survive, so the old protocol stays usable after a
// mistyped name.
TEST_F(Protocols, AFailedSearchLeavesTheProtocolInForce) {
    File("a.irp", {"PROTOCOL=A", "FREQUENCY=36000", "FORM=X:8", "DEFINE X = 5"});
    ASSERT_TRUE(LoadProtocol(state, host, "A"));
    EXPECT_FALSE(LoadProtocol(state, host, "B"));
    EXPECT_EQ(state.ProtocolDef.ProtocolName, "A");
    EXPECT_EQ(state.ProtocolDef.Frequency, 36000);
    ASSERT_NE(Define("X"), nullptr);
}

// Keywords are accepted in either case, with "=" or a blank after them, and the unit after 38000
// is dropped. NAME, DEVICE, FUNCTION, CERTIFIED and the line without a keyword are passed over
// silently.
TEST_F(Protocols, ReadsEveryKeywordIntoTheRecord) {
    File("p.irp",
         {"PROTOCOL = test one", "MODULATION=bi-phase", "FIRSTBIT = msb", "FREQUENCY=38000 Hz", "REPEAT 3",
          "TIMEBASE=560", "ONE=1,3", "zero = 1, 1", "FORM=s,d:8,f:8;r,e", "DEFINE S = [16 -8]", "DEFAULT E = ^108000",
          "TOLERANCE=10", "INTERMESSAGE=5", "NAME=x", "DEVICE=1", "FUNCTION=2", "CERTIFIED=yes", "=ignored"});
    ASSERT_TRUE(LoadProtocol(state, host, "TEST ONE"));
    const ProtocolDef& p = state.ProtocolDef;
    EXPECT_EQ(p.ProtocolName, "TEST ONE");
    EXPECT_EQ(p.Modulation, "BI-PHASE");
    EXPECT_EQ(p.BitOrder, "MSB");
    EXPECT_EQ(p.Frequency, 38000);
    EXPECT_EQ(p.RepeatCount, 3);
    EXPECT_EQ(p.TimeBase, 560);
    EXPECT_EQ(p.OneOn, 560);
    EXPECT_EQ(p.OneOff, 1680);
    EXPECT_EQ(p.ZeroOn, 560);
    EXPECT_EQ(p.ZeroOff, 560);
    EXPECT_EQ(p.OnceForm, "S,D:8,F:8");
    EXPECT_EQ(p.RepeatForm, "R,E");
    // The raw times are multiplied by the time base set earlier in the file: 16 * 560 = 8960.
    EXPECT_EQ(Define("S")->Text, "8960 -4480");
    EXPECT_EQ(Define("E")->Type, Extent);
    // Labels of the forms that nothing defines stand for 0; D and F for the codes.
    EXPECT_EQ(Define("R")->Type, Number);
    EXPECT_EQ(Define("D")->Text, "DEVICE");
    EXPECT_EQ(Define("D")->Type, Variable);
    EXPECT_EQ(Define("F")->Text, "FUNCTION");
    EXPECT_TRUE(host.messages.empty());
}

// Later semicolons stay in the repeat form, so "A;B;C" gives "A" and "B;C". Either part may be
// empty.
TEST_F(Protocols, FormsSplitAtTheFirstSemicolon) {
    const struct {
        const char* line;
        const char* once;
        const char* repeat;
    } cases[] = {
        {"FORM=d:8,f:8", "D:8,F:8", ""},
        {"FORM=A;B;C", "A", "B;C"},
        {"FORM=;R", "", "R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each round rewrites the same file, so the load must notice the change and not answer
        // from what it read before.
        File("p.irp", {"PROTOCOL=P", c.line});
        ASSERT_TRUE(LoadProtocol(state, host, "P"));
        EXPECT_EQ(state.ProtocolDef.OnceForm, c.once);
        EXPECT_EQ(state.ProtocolDef.RepeatForm, c.repeat);
    }
}

TEST_F(Protocols, ReportsEveryProblemInItsOwnWords) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> messages;
        const char* lookup = "P";
    } cases[] = {
        {"unknown modulation",
         {"PROTOCOL=P", "FORM=D:8", "MODULATION=Bi Phase"},
         {"Modulation Paramaeter BIPHASE is Not recognized, PWM assumed"}},
        {"unknown bit order",
         {"PROTOCOL=P", "FORM=D:8", "BITORDER=first"},
         {"Bit Order Paramaeter FIRST is Not recognized, LSB assumed"}},
        {"FORMAT is no command of the reader",
         {"FORMAT=XYZ", "PROTOCOL=P", "FORM=D:8"},
         {"Bad Command in Protocol File FORMAT=XYZ"},
         "XYZ"},
        {"unknown keyword",
         {"PROTOCOL=P", "FORM=D:8", "COLOUR = red ' comment"},
         {"Bad Command in Protocol File COLOUR = red "}},
        {"no form", {"PROTOCOL=P"}, {"No form has beeen specified for P Protocol"}},
        {"duplicate define",
         {"PROTOCOL=P", "FORM=D:8", "DEFINE D AS DEVICE", "DEFINE D = 5"},
         {"Duplicate Definition for label D"}},
        {"overflow", {"PROTOCOL=P", "FORM=D:8", "FREQUENCY=1E20"}, {"Overflow in line 3 of p.irp: FREQUENCY=1E20"}},
        {"extent without number",
         {"PROTOCOL=P", "FORM=D:8", "DEFINE E = ^"},
         {"The extent of label E has no number after \"^\" in line 3 of p.irp: DEFINE E = ^"}},
        {"domain without a range",
         {"PROTOCOL=P", "FORM=D:8", "DOMAIN D=255"},
         {"A domain is written DOMAIN label=first..last, as DOMAIN F=0..127 in line 3 of p.irp: DOMAIN D=255"}},
        {"domain without a label",
         {"PROTOCOL=P", "FORM=D:8", "DOMAIN =0..3"},
         {"A domain is written DOMAIN label=first..last, as DOMAIN F=0..127 in line 3 of p.irp: DOMAIN =0..3"}},
        {"domain of no number",
         {"PROTOCOL=P", "FORM=D:8", "DOMAIN D=0..0xFF"},
         {"A domain is written DOMAIN label=first..last, as DOMAIN F=0..127 in line 3 of p.irp: DOMAIN D=0..0xFF"}},
        {"three symbols",
         {"PROTOCOL=P", "FORM=D:8", "SYMBOLS=1,-1|1,-2|1,-3"},
         {"SYMBOLS is written as 2, 4, 8 ... up to 256 pairs of durations between \"|\", as "
          "SYMBOLS=1,-1|1,-3|1,-5|1,-7 in line 3 of p.irp: SYMBOLS=1,-1|1,-2|1,-3"}},
        {"a symbol of three durations",
         {"PROTOCOL=P", "FORM=D:8", "SYMBOLS=1,-1|1,-2,3"},
         {"SYMBOLS is written as 2, 4, 8 ... up to 256 pairs of durations between \"|\", as "
          "SYMBOLS=1,-1|1,-3|1,-5|1,-7 in line 3 of p.irp: SYMBOLS=1,-1|1,-2,3"}},
        {"domain ending below its start",
         {"PROTOCOL=P", "FORM=D:8", "DOMAIN D=5..4"},
         {"The domain D=5..4 ends below its start in line 3 of p.irp: DOMAIN D=5..4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        std::string content;
        for (const auto& line : c.lines) content += line + "\r\n";
        dir.Write("Device Library/p.irp", content);
        ASSERT_TRUE(LoadProtocol(state, host, c.lookup));
        EXPECT_EQ(host.messages, c.messages);
    }
    EXPECT_EQ(state.ProtocolDef.Modulation, "PWM");
}

TEST_F(Protocols, DomainsAreReadPerLabel) {
    File("p.irp", {"PROTOCOL=P", "FORM=D:8,S:8,F:8", "DOMAIN d = 0..255", "DOMAIN F=-3..+40", "DOMAIN D=1..2",
                   "DOMAIN S=0..4294967295"});
    ASSERT_TRUE(LoadProtocol(state, host, "P"));
    EXPECT_TRUE(host.messages.empty());
    const std::vector<ParameterDomain>& d = state.ProtocolDef.Domains;
    ASSERT_EQ(d.size(), 3u);
    // A second line for a label replaces the first.
    EXPECT_EQ(DomainText(d[0]), "D=1..2");
    EXPECT_EQ(DomainText(d[1]), "F=-3..40");
    EXPECT_EQ(DomainText(d[2]), "S=0..4294967295");
    // Without a line the protocol has no domain.
    File("q.irp", {"PROTOCOL=Q", "FORM=D:8"});
    ASSERT_TRUE(LoadProtocol(state, host, "Q"));
    EXPECT_TRUE(state.ProtocolDef.Domains.empty());
}

TEST_F(Protocols, SymbolsScaleByTheTimeBase) {
    File("p.irp", {"PROTOCOL=P", "TIMEBASE=100", "FORM=D:8", "SYMBOLS = 1,-1 | 1,3 | 250,-2 | -2,2"});
    ASSERT_TRUE(LoadProtocol(state, host, "P"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(state.ProtocolDef.Symbols, (std::vector<int32_t>{100, -100, 100, 300, 250, -200, -200, 200}));
}

// Small factors are multiplied by the time base: 0.5 and 2.5 at 100 give 50 and 250. The pair
// 1200,600 at 600 is kept as microseconds. Without a time base, or with a negative one, the factor
// is 1, and a ZERO line that is missing leaves both its times at 0.
TEST_F(Protocols, TimeBaseScalesTheBitTimes) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int16_t timeBase;
        int32_t oneOn, oneOff, zeroOn, zeroOff;
    } cases[] = {
        {"889 with one unit each", {"TIMEBASE=889", "ONE=1,1", "ZERO=1,1"}, 889, 889, 889, 889, 889},
        {"no time base", {"ONE=1,3", "ZERO=2,2"}, 1, 1, 3, 2, 2},
        {"factors already in microseconds", {"TIMEBASE=600", "ONE=1200,600", "ZERO=1,1"}, 600, 1200, 600, 600, 600},
        {"fractions of the time base", {"TIMEBASE=100", "ONE=0.5,2.5"}, 100, 50, 250, 0, 0},
        {"a negative time base counts as one", {"TIMEBASE=-5", "ONE=3,4"}, 1, 3, 4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = "PROTOCOL=T\r\nFORM=D:8\r\n";
        for (const auto& line : c.lines) content += line + "\r\n";
        dir.Write("Device Library/t.irp", content);
        ASSERT_TRUE(LoadProtocol(state, host, "T"));
        const ProtocolDef& p = state.ProtocolDef;
        EXPECT_EQ(p.TimeBase, c.timeBase);
        EXPECT_EQ(p.OneOn, c.oneOn);
        EXPECT_EQ(p.OneOff, c.oneOff);
        EXPECT_EQ(p.ZeroOn, c.zeroOn);
        EXPECT_EQ(p.ZeroOff, c.zeroOff);
    }
}

// A label is what remains of a form item once a leading sign and the ":8" width are removed, so
// -X:8 declares X. A "~" stays part of the label. Plain numbers, "_", "*" and names ending in
// either of these declare nothing.
TEST_F(Protocols, FormLabelsAreDeclared) {
    File("p.irp", {"PROTOCOL=P", "FORM=-X:8,+Y:2,5:3,~Z:4,_,*,R*,R_,[16 -8],W;Q:1,D:8", "DEFINE Q = 7"});
    ASSERT_TRUE(LoadProtocol(state, host, "P"));
    for (const char* label : {"X", "Y", "W", "~Z", "[16 -8]"}) {
        SCOPED_TRACE(label);
        ASSERT_NE(Define(label), nullptr);
        EXPECT_EQ(Define(label)->Type, Number);
        EXPECT_EQ(Define(label)->Value, 0);
    }
    for (const char* label : {"5", "_", "*", "R*", "R_", "-X"}) EXPECT_EQ(Define(label), nullptr) << label;
    // An explicit define wins over the implied 0, although the form stands before it in the file.
    EXPECT_EQ(Define("Q")->Value, 7);
    EXPECT_EQ(Define("D")->Type, Variable);
}

TEST_F(Protocols, SelectsTheProtocolInTheFormatList) {
    File("a.irp", {"PROTOCOL=Alpha", "FORM=D:8"});
    File("b.irp", {"PROTOCOL=Beta 2", "FORM=D:8"});
    ListProtocols();
    ASSERT_EQ(state.F.format.List, (std::vector<std::string>{"ALPHA", "BETA 2"}));
    // The list shows "BETA 2" with its blank, so the entry has to be matched by the same
    // normalised name as the file.
    ASSERT_TRUE(LoadProtocol(state, host, "beta2"));
    EXPECT_EQ(state.F.format.Text, "BETA 2");
    // An unknown name leaves the selection where it was.
    SelectFormat(state.F.format, "nothing");
    EXPECT_EQ(state.F.format.ListIndex, 1);
}

// The format list read afresh (as after an import) with as many names as
// before, one of them new: the entry is still found.
TEST_F(Protocols, SelectsTheProtocolInAFormatListReadAgain) {
    File("a.irp", {"PROTOCOL=A", "FORM=D:8"});
    File("b.irp", {"PROTOCOL=B", "FORM=D:8"});
    ListProtocols();
    ASSERT_TRUE(LoadProtocol(state, host, "B"));
    EXPECT_EQ(state.F.format.ListIndex, 1);
    File("a.irp", {"PROTOCOL=C", "FORM=D:8"});
    ListProtocols();
    ASSERT_TRUE(LoadProtocol(state, host, "C"));
    EXPECT_EQ(state.F.format.ListIndex, 0);
    EXPECT_EQ(state.F.format.Text, "C");
}

TEST_F(Protocols, TheIndexFollowsChangesToTheFolder) {
    File("a.irp", {"PROTOCOL=A", "FREQUENCY=1", "FORM=D:8"});
    ASSERT_TRUE(LoadProtocol(state, host, "A"));
    // This miss must not be remembered, since B is added next and has to be found.
    EXPECT_FALSE(LoadProtocol(state, host, "B"));

    File("b.irp", {"PROTOCOL=B", "FREQUENCY=2", "FORM=D:8"});  // added
    ASSERT_TRUE(LoadProtocol(state, host, "B"));
    EXPECT_EQ(state.ProtocolDef.Frequency, 2);

    File("a.irp", {"PROTOCOL=C", "FREQUENCY=3", "FORM=D:8"});  // changed
    // Names that a rewritten file no longer carries have to leave the index, or A would still lead
    // to this file.
    EXPECT_FALSE(LoadProtocol(state, host, "A"));
    ASSERT_TRUE(LoadProtocol(state, host, "C"));
    EXPECT_EQ(state.ProtocolDef.Frequency, 3);

    std::filesystem::remove(dir.Path("Device Library/b.irp"));  // removed
    EXPECT_FALSE(LoadProtocol(state, host, "B"));

    // The first file in name order wins when two carry the same name.
    File("0.irp", {"PROTOCOL=C", "FREQUENCY=4", "FORM=D:8"});
    // 0.irp sorts before a.irp, which also carries C, so the frequency is now 4 and no longer 3.
    ASSERT_TRUE(LoadProtocol(state, host, "C"));
    EXPECT_EQ(state.ProtocolDef.Frequency, 4);
}

// A command's index is read once: without a watch it never reads the folder
// again, even when a file is added or removed.
TEST_F(Protocols, AnIndexWithoutAWatchKeepsTheFolderAsFirstRead) {
    // Set before the first lookup, because that lookup fixes what the index knows.
    state.ProtocolFiles.WatchForChanges(false);
    File("a.irp", {"PROTOCOL=A", "FREQUENCY=1", "FORM=D:8"});
    ASSERT_TRUE(LoadProtocol(state, host, "A"));
    File("b.irp", {"PROTOCOL=B", "FREQUENCY=2", "FORM=D:8"});
    EXPECT_FALSE(LoadProtocol(state, host, "B"));
    EXPECT_TRUE(LoadProtocol(state, host, "A"));
}

TEST_F(Protocols, JunkFilesGiveMessagesAndNeverStopTheRead) {
    std::string junk = "PROTOCOL=J\r\nFORM=D:8\r\n";
    junk += std::string("\0\x01\xff\"=\"\r", 7);
    junk += std::string(100000, 'A') + "\n";
    junk += "DEFINE \"unbalanced = 3\n";
    junk += "TIMEBASE=99999999\n";
    dir.Write("Device Library/j.irp", junk);
    ASSERT_TRUE(LoadProtocol(state, host, "J"));
    // Two bad commands and the overflow; the unbalanced quote defines a label.
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].rfind("Bad Command in Protocol File ", 0), 0u);
    EXPECT_EQ(host.messages[1].rfind("Bad Command in Protocol File AAAA", 0), 0u) << host.messages[1].substr(0, 60);
    EXPECT_EQ(host.messages[2], "Overflow in line 6 of j.irp: TIMEBASE=99999999");
    // The form read before the junk is still in place.
    EXPECT_EQ(state.ProtocolDef.OnceForm, "D:8");
}

}  // namespace
}  // namespace corvale
