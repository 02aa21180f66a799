#include <gtest/gtest.h>

#include "shell/Generation.h"
#include "tests/support/Library.h"

namespace corvale {
namespace {

struct Handed {
    int k;
    std::string label, fullText, format;
    int16_t once, repeat;
};

struct RunDriver : test::LibraryTest {
    std::vector<Handed> handed;

    // The protocols differ in the width of their field, so the length handed over tells which was
    // expanded: 8 durations for P, 4 for Q.
    void SetUp() override {
        test::LibraryTest::SetUp();
        File("p.irp", {"PROTOCOL=P", "ONE=1,3", "ZERO=1,1", "FORM=F:4"});
        File("q.irp", {"PROTOCOL=Q", "ONE=1,3", "ZERO=1,1", "FORM=F:2"});
        ListProtocols();
    }
    void Device(std::vector<std::string> lines) {
        std::string content;
        for (const auto& line : lines) content += line + "\r\n";
        dir.Write("Device Library/dev.dvc", content);
        LoadDeviceFile(state, host, "dev");
    }
    // The numbers are the device and the first and last function for Auto Generate; a run over the
    // keys of a device file leaves them at 0.
    void Run(int32_t device = 0, int16_t first = 0, int16_t last = 0) {
        GenerateCodes(state, host, state.F.format.Text, device, first, last,
                      [this](ProgramState& s, Host&, int k, const std::string& format) {
                          handed.push_back({k, s.IRCodeRecord.Label, s.IRCodeRecord.FullText, format,
                                            s.CurrentSequence.OnceLength, s.CurrentSequence.RepeatLength});
                          // The inputs and destinations of the run are locked meanwhile.
                          EXPECT_FALSE(s.F.Lex.Enabled || s.F.Autogen.Enabled || s.F.Output.Enabled ||
                                       s.F.format.Enabled || s.F.xqtcmd.Enabled || s.F.LoadDB.Enabled);
                      });
    }
};

TEST_F(RunDriver, HandsOverEveryKeyInOrder) {
    std::vector<std::string> lines{"MANUFACTURER=Maker", "MODEL=M1", "DEVICE=TV", "FORMAT=P", "[KEYCODES]"};
    for (int k = 1; k <= 12; ++k) lines.push_back("K" + std::to_string(k) + "=" + std::to_string(k));
    Device(lines);
    // This text and the 10 below are leftovers that the run has to clear.
    state.F.status.Text = "progress";
    state.SuffixAdjust = 10;
    Run();
    ASSERT_EQ(handed.size(), 12u);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(handed[k - 1].k, k);
        EXPECT_EQ(handed[k - 1].label, "K" + std::to_string(k));
        EXPECT_EQ(handed[k - 1].format, "P");
    }
    EXPECT_EQ(state.F.DvcMfglist.Text, "MAKER");
    EXPECT_EQ(state.F.DvcTypeList.Text, "TV");
    EXPECT_EQ(state.F.DvcModelList.Text, "M1");
    EXPECT_EQ(state.SuffixAdjust, 0);
    EXPECT_EQ(state.F.status.Text, "");
    EXPECT_TRUE(state.F.Lex.Enabled && state.F.xqtcmd.Enabled);
}

// Both ends of the range count: 7 to 8 gives two codes, while 5 to 3 gives none. Labels pad the
// function to three digits, after the sign.
TEST_F(RunDriver, AutoGenerateRanges) {
    Device({"MANUFACTURER=Maker", "MODEL=M1", "FORMAT=P"});
    state.F.Autogen.Value = true;
    Run(3, 5, 3);
    EXPECT_TRUE(handed.empty());

    Run(3, 7, 8);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].label, "Function: 007");
    EXPECT_EQ(handed[0].fullText, "MAKER-M1 (3,7)");
    EXPECT_EQ(handed[0].once, 8);  // "1 Time": all of it in the once part
    EXPECT_EQ(handed[0].repeat, 0);
    EXPECT_EQ(FunctionLabel(-7), "Function: -007");
    EXPECT_EQ(FunctionLabel(1234), "Function: 1234");

    handed.clear();
    // With this option the same 8 durations move from the once part to the repeat part.
    SelectOption(state.F.RPT, state.F.Ot);
    Run(3, 7, 7);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].once, 0);
    EXPECT_EQ(handed[0].repeat, 8);
}

// The chosen format wins over the device's own: P would hand over 8 durations.
TEST_F(RunDriver, AutoGenerateExpandsTheChosenProtocol) {
    Device({"FORMAT=P"});
    state.F.Autogen.Value = true;
    SelectFormat(state.F.format, "Q");
    Run(0, 1, 1);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].once, 4);  // Q's two bits
    EXPECT_EQ(state.ProtocolDef.ProtocolName, "Q");
}

TEST_F(RunDriver, RawDevices) {
    Device({"FORMAT=RAW", "[KEYCODES]", "A = 900 -450 56 -56", "B = 1 2"});
    Run();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"Raw format only permitted for Slink Option, not for Pronto or ADI"});

    host.messages.clear();
    state.Output = OutputKind::SlinkeRaw;
    Run();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].once, 4);
    EXPECT_EQ(handed[0].repeat, 0);
    const auto& d = state.CurrentSequence.Durations;
    EXPECT_EQ(d[1], 1);  // the last key's values, as written
    EXPECT_EQ(d[2], 2);

    // Auto Generate cannot use the raw format.
    handed.clear();
    state.F.Autogen.Value = true;
    Run(0, 1, 2);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(host.messages.size(), 1u);
}

// Key 2 is B. Halves go to the even neighbour, so 2.5 gives 2 and -3.5 gives -4, and the word x
// gives 0. Asking for a key past the end returns false with a message.
TEST_F(RunDriver, LoadRawKeyReadsTheValuesAsWritten) {
    Device({"FORMAT=RAW", "[KEYCODES]", "A = 900 -450 56 -56", "B = 2.5 -3.5 x"});
    const ProtocolLibrary library = LibraryOf(state);
    Expansion x{state.ProtocolDef, state.Codes, library, {}, ""};
    RunInput run{x, state.KeyTable, "RAW", false, {}, false, false, true, state.Ended};
    Code code;
    ASSERT_TRUE(LoadRawKey(run, host, 2, code));
    const auto& s = code.Sequence;
    EXPECT_EQ(s.OnceLength, 3);
    EXPECT_EQ(s.Length, 3);
    EXPECT_EQ(s.Durations[1], 2);
    EXPECT_EQ(s.Durations[2], -4);
    EXPECT_EQ(s.Durations[3], 0);
    EXPECT_FALSE(LoadRawKey(run, host, 3, code));
    EXPECT_EQ(host.messages, std::vector<std::string>{"There is no key 3 of raw data in the device file"});
}

// The unload handler is called from within the callback for the first key, and the run stops
// before it hands over B.
TEST_F(RunDriver, ClosingTheWindowEndsTheRun) {
    Device({"FORMAT=P", "[KEYCODES]", "A=1", "B=2", "C=3"});
    GenerateCodes(state, host, "P", 0, 0, 0, [this](ProgramState& s, Host& h, int k, const std::string&) {
        handed.push_back({k, "", "", "", 0, 0});
        F_QueryUnload(s, h);
    });
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(RunDriver, ClearCurrentCodeEmptiesTheCode) {
    state.IRCodeRecord.Label = "X";
    state.IRCodeRecord.Carrier = 5;
    state.CurrentSequence.Length = 3;
    // Slot 1000 lies far beyond the Length of 3, so this shows that the clearing does not stop at
    // the part in use.
    state.CurrentSequence.Durations[1000] = 7;
    ClearCurrentCode(state);
    EXPECT_EQ(state.IRCodeRecord.Label, "");
    EXPECT_EQ(state.IRCodeRecord.Carrier, 0);
    EXPECT_EQ(state.CurrentSequence.Length, 0);
    EXPECT_EQ(state.CurrentSequence.Durations[1000], 0);
}

}  // namespace
}  // namespace corvale
