#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "details/Details.h"
#include "details/Waveform.h"
#include "tests/support/Library.h"
#include "tests/support/Lircd.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

// Sets up one complete code after the base fixture has done its part. Durations are filled from
// index 1, and Length equals OnceLength, so the whole sequence belongs to the part sent once.
struct Details : test::LibraryTest {
    void SetUp() override {
        test::LibraryTest::SetUp();
        state.ProtocolDef.Frequency = 36000;
        state.ProtocolDef.ProtocolName = "NEC1";
        state.F.DvcMfglist.Text = "MAKER";
        state.F.DvcTypeList.Text = "TV";
        state.F.Model.Text = "M1";
        IRCodeRecord& r = state.IRCodeRecord;
        r.ButtonID = 4;
        r.FunctionID = 8;
        r.Label = "POWER";
        r.OnceCounter = 34;
        r.RepeatCounter = 2;
        r.IRcode = "343 172 21";
        BurstSequence& s = state.CurrentSequence;
        s.Durations[1] = 9024;
        s.Durations[2] = -4512;
        s.Durations[3] = 564;
        s.Durations[4] = -40000;
        s.Length = s.OnceLength = 4;
        host.screen = {20000, 16000};
    }
    // Nothing is clicked here: the handler is stored and runs when the host reaches it during a
    // wait.
    void Press(void (*handler)(ProgramState&, Host&)) {
        host.actions.push_back([this, handler] { handler(state, host); });
    }
};

TEST_F(Details, ShowsTheCodeAndWaitsForTheUser) {
    bool shown = false;
    host.actions.push_back([&] { shown = state.DBG.Visible && state.DBG.Next.Enabled; });
    Press(Next_Click);
    ShowCodeDetails(state, host, "NEC1");
    EXPECT_TRUE(shown);
    const DBG& d = state.DBG;
    EXPECT_EQ(d.IRP.Caption, "NEC1");
    EXPECT_EQ(d.MFG.Caption, "MAKER");
    EXPECT_EQ(d.MDL.Caption, "M1");
    EXPECT_EQ(d.TYP.Caption, "TV");
    EXPECT_EQ(d.DVC.Caption, "4");
    EXPECT_EQ(d.KEY.Caption, "8");
    EXPECT_EQ(d.LBL.Caption, "POWER");
    EXPECT_EQ(d.FRQ.Caption, "36.00 KHZ");
    EXPECT_EQ(d.BPC.Caption, "36");
    EXPECT_EQ(d.ONC.Caption, "34");
    EXPECT_EQ(d.RPT.Caption, "2");
    EXPECT_EQ(d.BurstList.Text.substr(0, 20), "0000 0111 0034 0002 ");
    EXPECT_FALSE(d.Waveform.empty());
    // Up for the run's next code, no longer waiting.
    EXPECT_TRUE(d.Visible);
    EXPECT_FALSE(d.Next.Enabled);
    // Made on first use, centred on the screen.
    EXPECT_EQ(d.Left, (20000 - 8625) / 2);
    EXPECT_EQ(d.Top, (16000 - 5160) / 2);
}

// The window names the library's protocol that sends the code on show, from
// the decoder it made when it opened on that library.
TEST_F(Details, NamesTheRecognisedProtocolOfTheCodeOnShow) {
    const test::Rendered nec = test::RenderFrom(test::BundledLibrary(), "nec tv");
    ASSERT_GE(nec.codes.size(), 2u);
    const std::vector<int32_t> garbage = {9024, -4512, 564, -40000};
    auto show = [&](const std::vector<int32_t>& durations) {
        BurstSequence& s = state.CurrentSequence;
        s = {};
        std::copy(durations.begin(), durations.end(), s.Durations.begin() + 1);
        s.Length = s.OnceLength = static_cast<int16_t>(durations.size());
        Press(Next_Click);
        ShowCodeDetails(state, host, "NEC1");
        return state.DBG.Recognised.Caption;
    };
    state.ProtocolDef.Frequency = nec.frequency;
    state.DeviceLibraryPath = test::BundledLibrary();
    EXPECT_EQ(show(nec.codes[0].once), "NEC1 D=4 F=8");
    const DBG& d = state.DBG;
    EXPECT_EQ(d.RecognisedAlso.rfind("Sent the same by ", 0), 0u) << d.RecognisedAlso;
    EXPECT_NE(d.RecognisedAlso.find("NEC2"), std::string::npos) << d.RecognisedAlso;
    const std::shared_ptr<const Decoder> made = d.Recogniser;
    ASSERT_NE(made, nullptr);
    // The run's next codes, and a later run on the same library, take the same decoder.
    EXPECT_EQ(show(nec.codes[1].once), "NEC1 D=4 F=9");
    EXPECT_EQ(show(garbage), "not recognised");
    EXPECT_EQ(d.RecognisedAlso, "");
    EXPECT_EQ(show({}), "not recognised");
    state.DBG.Visible = false;
    EXPECT_EQ(show(nec.codes[0].once), "NEC1 D=4 F=8");
    EXPECT_EQ(d.Recogniser, made);
    // Another library, whose only protocol is RC5, is decoded with its own
    // protocols once the window opens on it, and again when a protocol is added.
    state.DeviceLibraryPath = dir.Path("Device Library");
    std::filesystem::copy_file(test::BundledLibrary() + "/rc5.irp", dir.Path("Device Library/rc5.irp"));
    state.DBG.Visible = false;
    EXPECT_EQ(show(nec.codes[0].once), "not recognised");
    EXPECT_NE(d.Recogniser, made);
    std::filesystem::copy_file(test::BundledLibrary() + "/nec1.irp", dir.Path("Device Library/nec1.irp"));
    EXPECT_EQ(show(nec.codes[0].once), "not recognised");  // the window is still open
    state.DBG.Visible = false;
    EXPECT_EQ(show(nec.codes[0].once), "NEC1 D=4 F=8");
}

// lircd's socket for the test's time.
class SocketPath {
public:
    explicit SocketPath(const std::string& path) {
        if (const char* old = std::getenv("LIRC_SOCKET_PATH")) old_ = old;
        setenv("LIRC_SOCKET_PATH", path.c_str(), 1);
    }
    ~SocketPath() {
        if (old_)
            setenv("LIRC_SOCKET_PATH", old_->c_str(), 1);
        else
            unsetenv("LIRC_SOCKET_PATH");
    }
    SocketPath(const SocketPath&) = delete;
    SocketPath& operator=(const SocketPath&) = delete;

private:
    std::optional<std::string> old_;
};

// Send sends the key on show through a real lircd, as `corvale send` does;
// the button is there only while a daemon answers as the window opens.
TEST(DetailsSend, SendsTheKeyOnShowThroughLircd) {
    if (!test::LircdInstalled()) GTEST_SKIP() << "no lircd here (Debian package lirc)";
    const std::string library = "--library '" + test::BundledLibrary() + "'";
    const test::Rendered nec = test::RenderFrom(test::BundledLibrary(), "nec tv");
    ASSERT_FALSE(nec.codes.empty());
    ASSERT_EQ(nec.codes[0].key, "POWER");
    const struct {
        const char* loaded;  // the device whose export lircd has loaded; none: no daemon
        bool autogen;
        bool listed;  // the device is the one chosen in the device list
        bool sent;
        std::string message;
    } cases[] = {
        {"nec tv", false, true, true, ""},
        {"sony dvd", false, true, false,
         "lircd refused SEND_ONCE NEC-DEMO_1 POWER: unknown remote: \"NEC-DEMO_1\" (load the device's lircd.conf "
         "export, `corvale export --to lircd`, into lircd and restart it)"},
        {"nec tv", true, true, false,
         "Only a key of a device can be sent through lircd: lircd sends the keys of the remotes it has loaded"},
        {"nec tv", false, false, false,
         "Only a key of a device can be sent through lircd: lircd sends the keys of the remotes it has loaded"},
        {nullptr, false, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loaded ? c.loaded : "no daemon") + (c.autogen ? ", auto generate" : "") +
                     (c.listed ? "" : ", no device chosen"));
        test::TempDir dir;
        std::unique_ptr<test::Lircd> lircd;
        if (c.loaded) {
            const auto exported = test::RunCorvale("export " + library + " --to lircd '" + c.loaded + "'");
            ASSERT_EQ(exported.status, 0) << exported.err;
            dir.Write("device.lircd.conf", exported.out);
            lircd = std::make_unique<test::Lircd>(dir, dir.Path("device.lircd.conf"));
            ASSERT_TRUE(lircd->Ready()) << "lircd did not start";
        }
        const SocketPath socket(dir.Path("lircd.socket"));
        ProgramState state;
        test::ScriptedHost host;
        state.DeviceLibraryPath = test::BundledLibrary();
        ASSERT_TRUE(StartProgram(state, host));
        ASSERT_TRUE(ChooseDevice(state, host, "NEC TV"));
        state.F.Lex.ListIndex = -1;
        for (int i = 0; i < state.F.Lex.ListCount(); ++i)
            if (c.listed && state.F.Lex.List[i] == "NEC TV") state.F.Lex.ListIndex = i;
        state.CodeKey = 1;
        state.F.Autogen.Value = c.autogen;
        std::copy(nec.codes[0].once.begin(), nec.codes[0].once.end(), state.CurrentSequence.Durations.begin() + 1);
        state.CurrentSequence.Length = state.CurrentSequence.OnceLength =
            static_cast<int16_t>(nec.codes[0].once.size());
        bool shown = false;
        host.actions.push_back([&] {
            shown = state.DBG.cmdSend.Visible && state.DBG.cmdSend.Enabled;
            if (shown) cmdSend_Click(state, host);
            Next_Click(state, host);
        });
        ShowCodeDetails(state, host, "NEC1");
        EXPECT_EQ(shown, c.loaded != nullptr);
        if (!lircd) continue;
        EXPECT_EQ(lircd->Sent(), c.sent ? nec.codes[0].once : std::vector<int32_t>{});
        EXPECT_EQ(host.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST_F(Details, TheButtonsAnswerTheAdiEncoder) {
    state.Output = OutputKind::Adi;
    const struct {
        void (*button)(ProgramState&, Host&);
        int16_t action;
        bool showDetails;
    } cases[] = {{Next_Click, 1, true}, {Skip_Click, 0, true}, {Finish_Click, 2, false}};
    for (const auto& c : cases) {
        state.F.Check1.Value = true;
        state.AdiKeyAction = 7;
        Press(c.button);
        ShowCodeDetails(state, host, "NEC1");
        EXPECT_EQ(state.AdiKeyAction, c.action);
        EXPECT_EQ(state.F.Check1.Value, c.showDetails);
    }
    state.Output = OutputKind::Pronto;
    state.AdiKeyAction = 7;
    Press(Skip_Click);
    ShowCodeDetails(state, host, "NEC1");
    EXPECT_EQ(state.AdiKeyAction, 7);  // only the ADI output listens
}

TEST_F(Details, EachOutputListsInItsOwnTerms) {
    DBG& d = state.DBG;
    state.Output = OutputKind::SlinkeRaw;
    FillBurstList(state);
    EXPECT_EQ(d.BurstList.Text, "9024 -4512 0564 -40000 \r\n\r\n");
    EXPECT_FALSE(d.ONC.Visible || d.BPC.Visible || d.Label11.Visible || d.Label2.Visible);
    EXPECT_TRUE(d.RPT.Visible);
    EXPECT_FALSE(d.HexOPT.Enabled);

    state.Output = OutputKind::Pronto;
    d.ONC.Caption = "34";
    d.RPT.Caption = "2";
    d.HexOPT.Value = true;
    HexOPT_Click(state, host);
    EXPECT_EQ(d.BurstList.Text.substr(0, 20), "0000 006F 0022 0002 ");
    EXPECT_TRUE(d.ONC.Visible && d.HexOPT.Enabled);
}

TEST_F(Details, ScaleAndAdjustmentRedrawAtOnce) {
    DrawWaveform(state);
    // A copy, not a reference, since the click below draws over the waveform.
    const auto atX1 = state.DBG.Waveform;
    SelectOption(state.DBG.Option1[2], state.DBG.Option1[1]);
    Option1_Click(state, host);
    EXPECT_NE(state.DBG.Waveform, atX1);
    Command1_Click(state, host);
    Command1_Click(state, host);
    EXPECT_EQ(state.SuffixAdjust, 10);
}

TEST_F(Details, AWindowHiddenOrClosedEndsTheWait) {
    // Hidden by the window system, or closed: the run goes on.
    host.actions.push_back([this] { state.DBG.Visible = false; });
    ShowCodeDetails(state, host, "NEC1");
    EXPECT_FALSE(state.DBG.Next.Enabled);
    EXPECT_FALSE(state.Ended);
}

TEST_F(Details, ClosingTheMainWindowEndsTheWait) {
    // No button is queued, so closing the main window alone has to end the wait.
    host.actions.push_back([this] { F_QueryUnload(state, host); });
    ShowCodeDetails(state, host, "NEC1");
    EXPECT_TRUE(state.Ended);
    EXPECT_FALSE(state.DBG.Visible);
}

}  // namespace
}  // namespace corvale
