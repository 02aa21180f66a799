#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "shell/InputSelection.h"
#include "tests/support/Library.h"

namespace corvale {
namespace {

struct InputSelection : test::LibraryTest {
    void SetUp() override {
        test::LibraryTest::SetUp();
        // With a time base of 560, ONE=1,3 becomes 560 1680 and the leading [16 -8] becomes 8960
        // -4480. The closing Z:1 goes through two defines: Z names T, which is 1 and so 560, and
        // ^108000 is carried over unscaled.
        File("nec.irp", {"PROTOCOL=NEC1", "FREQUENCY=38000", "TIMEBASE=560", "ONE=1,3", "ZERO=1,1", "REPEAT=1",
                         "DEFINE T = [1]", "DEFINE Z:1 = T ^108000", "FORM=[16 -8],D:8,F:8,Z:1"});
        File("plain.irp", {"PROTOCOL=PLAIN", "FORM=D:8"});
        File("sony.dvc", {"MANUFACTURER=Sony", "MODEL=rm100", "DEVICE=TV", "FORMAT=NEC1", "[KEYCODES]", "A=1"});
        File("plain.dvc", {"MANUFACTURER=Acme", "MODEL=p1", "FORMAT=PLAIN", "[KEYCODES]", "A=1"});
        File("bad.dvc", {"MANUFACTURER=Acme", "DEVICECODE=*/*"});
        ListProtocols();
        ListDeviceFiles(state);
    }
    // Takes the name as the list shows it, in upper case for these files. A name that is not
    // listed gives an index one past the last entry, so files a test adds must be listed again
    // before this is called.
    void Choose(const std::string& device) {
        auto& lex = state.F.Lex;
        lex.ListIndex = static_cast<int>(std::find(lex.List.begin(), lex.List.end(), device) - lex.List.begin());
        Lex_Click(state, host);
    }
};

TEST_F(InputSelection, ChoosingADeviceShowsItsData) {
    // The description and the Autogen box start with values the choice has to replace; otherwise
    // the checks below could pass on untouched fields.
    state.F.txtdescr.Text = "typed by the user";
    state.F.Autogen.Value = true;
    Choose("SONY");
    const F& f = state.F;
    EXPECT_EQ(f.MFG.Text, "SONY");
    EXPECT_EQ(f.txtdescr.Text, "SONY-RM100");
    EXPECT_EQ(f.ADIdescr.Text, "SONY-RM100");
    EXPECT_FALSE(f.Autogen.Value);
    EXPECT_EQ(f.Label5.Caption, "Device Selected");
    EXPECT_EQ(f.format.Text, "NEC1");
    EXPECT_EQ(f.txtcarrier.Text, "38000.00");
    EXPECT_EQ(f.TxtOne.Text, "560 1680");
    EXPECT_EQ(f.TxtZero.Text, "560 560");
    EXPECT_EQ(f.TxtRpt.Text, "1");
    EXPECT_EQ(f.TxtStart.Text, "8960 -4480");
    EXPECT_EQ(f.txtStop.Text, "560 ^108000");
    // The file has a single key line, yet the expected size is two, so the table's size is not the
    // number of keys.
    EXPECT_EQ(state.KeyTable.size(), 2u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(InputSelection, NoProtocolYetShowsZeros) {
    File("none.dvc", {"MANUFACTURER=Acme", "[KEYCODES]", "A=1"});
    // The list was built in SetUp, before this file existed, so Choose would not find NONE without
    // a second listing.
    ListDeviceFiles(state);
    Choose("NONE");
    EXPECT_EQ(state.F.txtcarrier.Text, "0.00");
    EXPECT_EQ(state.F.TxtOne.Text, "0 0");
    EXPECT_EQ(state.F.TxtZero.Text, "0 0");
    EXPECT_EQ(state.F.TxtStart.Text, "");
}

// The FORM of this protocol is just D:8, with no bracketed raw part at either end from which a
// start or stop could be taken.
TEST_F(InputSelection, AFormWithoutRawEndsLeavesStartAndStopEmpty) {
    Choose("PLAIN");
    EXPECT_EQ(state.F.TxtStart.Text, "");
    EXPECT_EQ(state.F.txtStop.Text, "");
}

// The load stops with one message, but the handler still runs to its end and sets the caption.
// Both descriptions are left with only the dash that otherwise joins manufacturer and model, as in
// SONY-RM100, and the list ends with no entry selected.
TEST_F(InputSelection, AnAbortedLoadStillCompletesTheChoice) {
    Choose("BAD");
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(state.F.txtdescr.Text, "-");
    EXPECT_EQ(state.F.ADIdescr.Text, "-");
    EXPECT_EQ(state.F.Label5.Caption, "Device Selected");
    EXPECT_EQ(state.F.Lex.ListIndex, -1);
}

TEST_F(InputSelection, NoEntryChosenDoesNothing) {
    state.F.Lex.ListIndex = -1;
    state.F.MFG.Text = "KEPT";
    Lex_Click(state, host);
    EXPECT_EQ(state.F.MFG.Text, "KEPT");
    EXPECT_EQ(state.F.Label5.Caption, "Select Device");
}

TEST_F(InputSelection, AutoGenerateSwitchesTheInputFrames) {
    F& f = state.F;
    // Starts from the opposite option, so that finding Ot set and RPT cleared proves the click
    // changed them.
    SelectOption(f.RPT, f.Ot);
    f.Autogen.Value = true;
    Autogen_Click(state, host);
    EXPECT_TRUE(f.Ot.Value);
    EXPECT_FALSE(f.RPT.Value);
    EXPECT_TRUE(f.Frame2.Visible);
    EXPECT_FALSE(f.Lex.Visible);
    EXPECT_FALSE(f.Label5.Visible);
    EXPECT_TRUE(f.Frame4.Visible);
    f.Autogen.Value = false;
    Autogen_Click(state, host);
    EXPECT_FALSE(f.Frame2.Visible);
    EXPECT_TRUE(f.Lex.Visible);
    EXPECT_TRUE(f.Label5.Visible);
    EXPECT_FALSE(f.Frame4.Visible);
}

TEST_F(InputSelection, EachOutputShowsItsFrameAndBecomesTheOutputChosen) {
    state.F.Output.List = {"Philips Pronto", "Nirvis TX Only", "Nirvis Tx/Rx", "ADI Leopard", "Something else"};
    const struct {
        int entry;
        OutputKind output;
        bool dbi, slnk, adiFrame, skip, check1;
    } cases[] = {
        {1, OutputKind::SlinkeRaw, false, true, false, false, true},
        {2, OutputKind::SlinkeCdj, false, true, false, false, true},
        {3, OutputKind::Adi, false, false, true, true, false},  // the ADI set-up leaves Show Details
        {0, OutputKind::Pronto, true, false, false, false, true},
        {4, OutputKind::Pronto, true, false, false, false, false},  // no known word: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        state.F.Check1.Enabled = false;
        state.F.Output.ListIndex = c.entry;
        Output_Click(state, host);
        EXPECT_EQ(state.Output, c.output);
        EXPECT_EQ(state.F.DBI.Visible, c.dbi);
        EXPECT_EQ(state.F.Slnk.Visible, c.slnk);
        EXPECT_EQ(state.F.ADI.Visible, c.adiFrame);
        EXPECT_EQ(state.DBG.Skip.Visible, c.skip);
        EXPECT_EQ(state.F.Check1.Enabled, c.check1);
    }
}

TEST_F(InputSelection, ChoosingAdiSetsItsButtons) {
    state.F.Output.ListIndex = 3;
    // The empty names only keep ADI Leopard at index 3, the entry selected above.
    state.F.Output.List = {"", "", "", "ADI Leopard"};
    Output_Click(state, host);
    const F& f = state.F;
    EXPECT_TRUE(f.cmdAdiNew.Enabled);
    EXPECT_TRUE(f.cmdADIOpen.Enabled);
    EXPECT_TRUE(f.cmdADIdone.Enabled);
    for (const Button* b : {&f.cmdADIxqt, &f.cmdADInxtKey, &f.cmdadiall, &f.cmdADIsave, &f.CmdADIadd, &f.cmdADIrpl,
                            &f.cmdadiDelete, &f.cmdADINext, &f.cmdADIprior})
        EXPECT_FALSE(b->Enabled) << b->Caption;
}

TEST_F(InputSelection, AProtocolWhoseRawLabelNamesItselfFourTimesLoads) {
    // Once this expanded for hours, and every command and the window hung.
    File("fan.irp", {"PROTOCOL=FAN", "DEFINE S = S S S S", "FORM=[S]"});
    File("fan.dvc", {"MANUFACTURER=Acme", "MODEL=f1", "FORMAT=FAN", "[KEYCODES]", "A=1"});
    ListProtocols();
    ListDeviceFiles(state);
    Choose("FAN");
    EXPECT_EQ(state.F.format.Text, "FAN");
    EXPECT_EQ(state.F.TxtStart.Text, "");
    EXPECT_EQ(state.F.txtStop.Text, "");
    EXPECT_EQ(state.F.Label5.Caption, "Device Selected");
    // One message is expected for the whole load, although the label names itself four times and
    // both the start and the stop are worked out.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Label S refers to itself; it is left out of the raw text"});
}

// A change of the library's folder lists its files afresh, keeping the
// device and the protocol chosen.
TEST_F(InputSelection, AChangedLibraryIsListedAfreshKeepingTheChoice) {
    Choose("SONY");
    ASSERT_EQ(state.F.format.Text, "NEC1");
    File("aiwa.dvc", {"MANUFACTURER=Aiwa", "FORMAT=NEC1", "[KEYCODES]", "A=1"});
    File("zulu.irp", {"PROTOCOL=ZULU", "FORM=D:8"});
    std::filesystem::remove(dir.Path("Device Library/bad.dvc"));
    LibraryFolder_Change(state, host);
    EXPECT_EQ(state.F.Lex.List, (std::vector<std::string>{"AIWA", "PLAIN", "SONY"}));
    EXPECT_EQ(state.F.Lex.Text(), "SONY");
    EXPECT_NE(std::find(state.F.format.List.begin(), state.F.format.List.end(), "ZULU"), state.F.format.List.end());
    EXPECT_EQ(state.F.format.Text, "NEC1");
    EXPECT_EQ(state.F.format.List[static_cast<size_t>(state.F.format.ListIndex)], "NEC1");
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

}  // namespace
}  // namespace corvale
