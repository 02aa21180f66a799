#include "details/Details.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "decode/Decode.h"
#include "defs/Subroutines.h"
#include "details/Waveform.h"
#include "host/LircdClient.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/runs/ExportRun.h"
#include "shell/runs/SendRun.h"

namespace corvale {

namespace {

// "38.00 KHZ"
std::string Kilohertz(int32_t frequency) {
    // Rounded to hundredths of a kilohertz: 37995 gives 3800 and so "38.00 KHZ". A value like -50
    // gives whole 0 and part 5, where the sign would be lost, so it is put in front separately:
    // "-0.05 KHZ".
    const int64_t hundredths = std::llround(frequency / 10.0);
    const int64_t whole = hundredths / 100, part = std::llabs(hundredths % 100);
    return (hundredths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + (part < 10 ? "0" : "") +
           std::to_string(part) + " KHZ";
}

// The decoder of the library in force, made again only when the window
// opens on another library or another list of protocols.
const Decoder& Recogniser(ProgramState& state, bool opening) {
    DBG& dbg = state.DBG;
    if (dbg.Recogniser && !opening) return *dbg.Recogniser;
    const std::string& library = state.DeviceLibraryPath;
    std::vector<std::string> names = state.ProtocolFiles.FirstNames(library);
    if (!dbg.Recogniser || library != dbg.RecogniserLibrary || names != dbg.RecogniserProtocols) {
        QuietHost quiet;
        dbg.Recogniser = std::make_shared<const Decoder>(ReadLibraryProtocols(library, quiet));
        dbg.RecogniserLibrary = library;
        dbg.RecogniserProtocols = std::move(names);
    }
    return *dbg.Recogniser;
}

// Tells the window's user what a run of its own finds wrong; asks nothing
// else and lets no event of the window in meanwhile.
class ForwardingHost : public HeadlessHost {
public:
    explicit ForwardingHost(Host& host) : host_(host) {}
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override { return host_.MsgBox(text, buttons); }

private:
    Host& host_;
};

// Whether a LIRC daemon answers on its socket.
bool LircdAnswers() {
    try {
        LircdConnection lircd(DefaultLircdSocket());
        return true;
    } catch (const LircdError&) {
        return false;
    }
}

void SetCounterLabels(DBG& dbg, bool visible) {
    dbg.Label11.Visible = dbg.ONC.Visible = dbg.Label2.Visible = dbg.BPC.Visible = visible;
    dbg.HexOPT.Enabled = visible;
}

}  // namespace

void RecogniseCode(ProgramState& state, bool opening) {
    const BurstSequence& s = state.CurrentSequence;
    Capture capture;
    capture.Frequency = state.ProtocolDef.Frequency;
    const int length = std::clamp<int>(s.OnceLength + s.RepeatLength, 0, static_cast<int>(s.Durations.size()) - 1);
    capture.Durations.assign(s.Durations.begin() + 1, s.Durations.begin() + 1 + length);
    const DecodeResult result = Recogniser(state, opening).Decode(capture);
    DBG& dbg = state.DBG;
    dbg.RecognisedAlso.clear();
    if (result.Matches.empty()) {
        dbg.Recognised.Caption = "not recognised";
        return;
    }
    const DecodeMatch& best = result.Matches.front();
    std::string& text = dbg.Recognised.Caption;
    text = best.Protocol;
    if (best.Values.empty()) text += " D=" + std::to_string(best.Device) + " F=" + std::to_string(best.Function);
    for (const auto& value : best.Values) text += " " + value.first + "=" + std::to_string(value.second);
    for (size_t i = 1; i < result.Matches.size(); ++i)
        dbg.RecognisedAlso += (i == 1 ? "Sent the same by " : ", ") + result.Matches[i].Protocol;
}

void FillBurstList(ProgramState& state) {
    DBG& dbg = state.DBG;
    const std::optional<DetailsListing> listing = RunTarget(state)->Listing(dbg.HexOPT.Value);
    if (!listing) return;
    SetCounterLabels(dbg, listing->Counts);
    // The repeat part's pairs, where the output's record counts none.
    if (!listing->Counts) dbg.RPT.Caption = std::to_string(ToInteger(state.CurrentSequence.RepeatLength / 2.0));
    dbg.BurstList.Text = listing->Text;
    dbg.ListingBase.Caption = listing->Counts && dbg.HexOPT.Value ? "Hexadecimal" : "Decimal";
}

void ShowCodeDetails(ProgramState& state, Host& host, const std::string& formatName) {
    DBG& dbg = state.DBG;
    const F& f = state.F;
    const IRCodeRecord& r = state.IRCodeRecord;
    const bool opening = !dbg.Visible;
    if (!dbg.Created) {
        const ScreenSize screen = host.Screen();
        dbg.Left = (screen.Width - dbg.Width) / 2;
        dbg.Top = (screen.Height - dbg.Height) / 2;
        dbg.Created = true;
    }
    dbg.MDL.Caption = f.Model.Text;
    dbg.MFG.Caption = f.DvcMfglist.Text;
    dbg.TYP.Caption = f.DvcTypeList.Text;
    dbg.IRP.Caption = formatName;
    dbg.DVC.Caption = std::to_string(r.ButtonID);
    dbg.KEY.Caption = std::to_string(r.FunctionID);
    dbg.FRQ.Caption = Kilohertz(state.ProtocolDef.Frequency);
    dbg.BPC.Caption = std::to_string(ToInteger(static_cast<double>(r.OnceCounter) + r.RepeatCounter));
    dbg.ONC.Caption = std::to_string(r.OnceCounter);
    dbg.RPT.Caption = std::to_string(r.RepeatCounter);
    dbg.LBL.Caption = r.Label;
    RecogniseCode(state, opening);
    // A daemon that starts or ends during a run is seen at the next run.
    if (opening) dbg.cmdSend.Visible = dbg.cmdSend.Enabled = LircdAnswers();
    FillBurstList(state);
    dbg.Next.Enabled = true;
    dbg.Visible = true;
    DrawWaveform(state);
    // The run waits here while every window stays live; a button's click
    // ends the wait by disabling Next, and so do the end of the program and
    // a window closed: the run never waits on a window not shown.
    while (dbg.Next.Enabled && dbg.Visible && !RunStopping(state)) host.ProcessEvents();
    dbg.Next.Enabled = false;
    // The window stays up for the run's next code: hidden and shown again
    // between codes, a window manager may lose it (the run's end hides it).
    if (RunStopping(state)) dbg.Visible = false;
}

void Next_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        state.DBG.Next.Enabled = false;
        RunTarget(state)->Answered(DetailsAnswer::Next);
    });
}

void Skip_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        state.DBG.Next.Enabled = false;
        RunTarget(state)->Answered(DetailsAnswer::Skip);
    });
}

void Finish_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        state.F.Check1.Value = false;
        state.DBG.Next.Enabled = false;
        state.DBG.Visible = false;
        RunTarget(state)->Answered(DetailsAnswer::Finish);
        host.ProcessEvents();
    });
}

void HexOPT_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { FillBurstList(state); });
}

void Option1_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { DrawWaveform(state); });
}

void cmdSuffixReset_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        // Except for names starting with SONY, 0 goes back to judging breaks by the last duration
        // instead of the shortest.
        state.SuffixAdjust = 0;
        DrawWaveform(state);
    });
}

void cmdCopy_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { host.CopyText(state.DBG.BurstList.Text); });
}

void cmdCopyProntoHex_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const std::string text = ProntoHexOfCode(state, host);
        if (!text.empty()) host.CopyText(text);
    });
}

void cmdSend_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        const int k = state.CodeKey;
        if (state.F.Autogen.Value || state.F.Lex.Text().empty() || k < 1 ||
            k >= static_cast<int>(state.KeyTable.size())) {
            host.MsgBox(
                "Only a key of a device can be sent through lircd: lircd sends the keys of the remotes "
                "it has loaded");
            return;
        }
        // The key as the device's lircd.conf export names it, found by a run
        // of its own: this run waits on the window meanwhile.
        ProgramState device;
        device.ProgramFolder = state.ProgramFolder;
        device.DeviceLibraryPath = state.DeviceLibraryPath;
        device.DeviceNames = state.DeviceNames;
        device.DeviceFiles = state.DeviceFiles;
        device.ProtocolFiles.WatchForChanges(false);
        ListProtocolFiles(device);
        SelectOutput(device, static_cast<int>(OutputKind::Export));
        ForwardingHost forward(host);
        if (!ChooseDevice(device, forward, state.F.Lex.Text())) return;
        const std::optional<LircdKey> key =
            LircdKeyOf(device, forward, {}, state.KeyTable[static_cast<size_t>(k)].Label);
        if (!key) return;
        LircdConnection lircd(DefaultLircdSocket());
        SendThroughLircd(lircd, *key, 1);
    });
}

void Command1_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        // Breaks then start above 5 times the shortest duration, after another click above 10
        // times. The sum is a double so that ToInteger does the range check.
        state.SuffixAdjust = ToInteger(static_cast<double>(state.SuffixAdjust) + 5);
        DrawWaveform(state);
    });
}

}  // namespace corvale
