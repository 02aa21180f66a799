#include "shell/runs/SlinkeRun.h"

#include <filesystem>

#include "defs/Subroutines.h"
#include "details/Details.h"
#include "formats/prontohex/ShortPronto.h"
#include "generate/Expand.h"
#include "host/Files.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/Library.h"
#include "shell/RunGuard.h"
#include "slinke/Slinke.h"

namespace corvale {

namespace {

constexpr const char* kCrLf = "\r\n";

// One form of both, so that a key is written as once part and repeat part.
void MergeForms(ProtocolDef& p) {
    if (p.OnceForm.empty() && !p.RepeatForm.empty()) {
        p.OnceForm = p.RepeatForm;
        p.RepeatForm.clear();
        return;
    }
    if (p.RepeatForm.empty()) return;
    if (p.OnceForm != p.RepeatForm) {
        if (p.OnceForm.back() == ']' && p.RepeatForm.front() == '[')
            p.OnceForm = p.OnceForm.substr(0, p.OnceForm.size() - 1) + " " + p.RepeatForm.substr(1);
        else
            p.OnceForm += "," + p.RepeatForm;
    }
    p.RepeatForm.clear();
}

// Both forms: the code file of the run, assembled until it is written.
class SlinkeTarget : public CodeTarget {
public:
    std::string Text;
    std::string FileName;  // without the folder and the .cde
};

class SlinkeRawTarget : public SlinkeTarget {
public:
    explicit SlinkeRawTarget(ProgramState& state) : state_(state) {}
    // The raw form keeps a PPM signal's durations as the form gives them.
    ExpansionOptions Options() const override { return {false, false}; }
    bool TakesRawKeys() const override { return true; }
    void Take(const Code&, Host& host, int k, const std::string& formatName) override {
        AddRawKeyLine(state_, host, Text, CodeName(state_, k), [&] { ShowCodeDetails(state_, host, formatName); });
    }
    std::optional<DetailsListing> Listing(bool) const override {
        return DetailsListing{RawBurstListing(state_.CurrentSequence), false};
    }

private:
    ProgramState& state_;
};

// The CDJ form encodes the keys itself, from the forms, when the run ends.
class SlinkeCdjTarget : public SlinkeTarget {
public:
    explicit SlinkeCdjTarget(ProgramState&) {}
    ExpansionOptions Options() const override { return {true, false}; }
    void Take(const Code&, Host&, int, const std::string&) override {}
    std::optional<DetailsListing> Listing(bool) const override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<CodeTarget> MakeSlinkeRawTarget(ProgramState& state) {
    return std::make_shared<SlinkeRawTarget>(state);
}

std::shared_ptr<CodeTarget> MakeSlinkeCdjTarget(ProgramState& state) {
    return std::make_shared<SlinkeCdjTarget>(state);
}

void SelectNirvisTxOnly(ProgramState& state) {
    state.Output = OutputKind::SlinkeRaw;
    ShowSlinkOptions(state);
}

void SelectNirvisTxRx(ProgramState& state) {
    state.Output = OutputKind::SlinkeCdj;
    ShowSlinkOptions(state);
}

void ShowSlinkOptions(ProgramState& state) {
    F& f = state.F;
    ShowTargetFrame(f, f.Slnk);
    f.Check1.Enabled = true;
    state.DBG.Skip.Visible = false;
}

void cmdSlinkXqt_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (!InputChosen(state, host)) return;
        WaitPointer wait(host);
        RunSlinke(state, host, AutoGenerateFieldsOf(state));
    });
}

void CmdSlinkDone_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] { EndProgram(state, host); });
}

void RunSlinke(ProgramState& state, Host& host, const AutoGenerateFields& fields) {
    F& f = state.F;
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range)) {
        ShowRunRefused(state);
        return;
    }
    RunGuard guard(f);
    if (f.txtdescr.Text.empty()) f.txtdescr.Text = f.MFG.Text + "-" + f.Model.Text;
    const bool cdj = state.Output == OutputKind::SlinkeCdj;
    const std::shared_ptr<SlinkeTarget> run =
        cdj ? std::shared_ptr<SlinkeTarget>(BeginRun<SlinkeCdjTarget>(state, OutputKind::SlinkeCdj))
            : BeginRun<SlinkeRawTarget>(state, OutputKind::SlinkeRaw);
    std::string& text = run->Text;
    run->FileName = CleanFileName(f.txtdescr.Text);
    state.SlinkFilePath.clear();
    const std::string folder = SlinkeLibrary(OutputFolder(state.ProgramFolder), state.SlinkeFolder);
    const std::string target = JoinPath(folder, run->FileName + ".cde");
    if (state.AskBeforeReplacing && FileExists(target) &&
        host.MsgBox(target + " Already exists\r\nDo you wish to write Over it?", MsgButtons::YesNo) != MsgAnswer::Yes) {
        ShowRunRefused(state);
        f.status.Text = "No code file written; " + target + " is kept";
        return;
    }
    f.SlinkEntryCount.Text.clear();
    f.slinkkeyname.Text.clear();
    if (!FolderExists(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw FileError("The folder " + folder + " could not be made: " + ec.message());
    }

    ProtocolDef& protocol = state.ProtocolDef;
    const bool rc = ShortProntoOf(protocol.ProtocolName).has_value();
    text = "Desc=" + Trim(f.txtdescr.Text) + (rc ? "(RC5)" : "") + kCrLf;
    text += std::string("type=irtxonly") + kCrLf + "sleep=0" + kCrLf;

    // The protocol file gives the forms back at the end, however the run ends.
    struct Reload {
        ProgramState& state;
        Host& host;
        std::string name;
        ~Reload() {
            try {
                LoadProtocol(state, host, name);
            } catch (...) {
            }
        }
    } reload{state, host, protocol.ProtocolName};
    MergeForms(protocol);

    StartRun(state);
    const int keys = static_cast<int>(state.KeyTable.size()) - 1;
    if (cdj) {
        WriteCdjFile(state, host, text, run->FileName);
        state.RunCompleted = !state.SlinkFilePath.empty();
        ShowRunResult(state, Counted(keys, "key") + " written to " + state.SlinkFilePath, folder);
        return;
    }
    text += "carrier=" + f.txtcarrier.Text + kCrLf;
    f.SlinkEntryCount.Text = "0";
    GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last);
    // Only a complete run writes the file: one stopped, refused or ended by
    // closing the program leaves the old file as it was.
    const std::string done = Counted(ToLong(LeadingValue(f.SlinkEntryCount.Text)), "key");
    if (!state.RunCompleted) {
        ShowRunResult(state, done + " done; no code file written", {});
        return;
    }
    state.SlinkFilePath = WriteSlinkFile(folder, run->FileName, text);
    text.clear();
    ShowRunResult(state, done + " written to " + state.SlinkFilePath, folder);
}

void AddRawKeyLine(ProgramState& state, Host& host, std::string& text, const std::string& label,
                   const std::function<void()>& showDetails) {
    text += RawKeyLine(state.CurrentSequence, label);
    F& f = state.F;
    f.slinkkeyname.Text = label;
    f.SlinkEntryCount.Text = std::to_string(ToLong(LeadingValue(f.SlinkEntryCount.Text)) + 1);
    host.ShowProgress();
    if (f.Check1.Value && showDetails) showDetails();
}

void WriteCdjFile(ProgramState& state, Host& host, std::string& text, const std::string& name) {
    F& f = state.F;
    // The options as the user left them: they may have been edited since the
    // protocol filled them in.
    CdjHeader header{f.txtcarrier.Text, f.TxtRpt.Text, f.TxtZero.Text, f.TxtOne.Text, f.TxtStart.Text, f.txtStop.Text};
    const ProtocolLibrary library = LibraryOf(state);
    Expansion x{state.ProtocolDef, state.Codes, library, {}, {}};
    const CdjKeyLines lines = BuildCdjKeyLines(x, state.KeyTable, header, host, [&](int i, const std::string& label) {
        f.SlinkEntryCount.Text = std::to_string(i);
        f.slinkkeyname.Text = label;
    });
    if (lines.Failed) return;
    header.Stop = ResolveStopExtent(header.Start, header.Stop, lines.AverageTime, host);
    f.txtStop.Text = header.Stop;
    text += CdjFile(header, lines.Text);
    state.SlinkFilePath =
        WriteSlinkFile(SlinkeLibrary(OutputFolder(state.ProgramFolder), state.SlinkeFolder), name, text);
    text.clear();
}

}  // namespace corvale
