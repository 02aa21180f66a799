#include "slinke/SlinkeRun.h"

#include <filesystem>

#include "defs/Subroutines.h"
#include "formats/prontohex/ShortPronto.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/RunGuard.h"
#include "slinke/Slinke.h"

namespace corvale {

namespace {

constexpr const char* kCrLf = "\r\n";

// One form of both, so that a key is written as once part and repeat part.
void MergeForms(ProtocolDef& p) {
    // Past this test OnceForm has text whenever RepeatForm has, which the call of back() below
    // depends on.
    if (p.OnceForm.empty() && !p.RepeatForm.empty()) {
        p.OnceForm = p.RepeatForm;
        p.RepeatForm.clear();
        return;
    }
    if (p.RepeatForm.empty()) return;
    if (p.OnceForm != p.RepeatForm) {
        // Two raw items that meet become one: [1 -2] and [3 -4] give [1 -2 3 -4]. Other forms are
        // joined by a comma as separate items.
        if (p.OnceForm.back() == ']' && p.RepeatForm.front() == '[')
            p.OnceForm = p.OnceForm.substr(0, p.OnceForm.size() - 1) + " " + p.RepeatForm.substr(1);
        else
            p.OnceForm += "," + p.RepeatForm;
    }
    // Equal forms reach this line unjoined, so their text is kept once.
    p.RepeatForm.clear();
}

// Keeps a reference, so the state must outlive the target. Take uses k only for the name; the
// durations come from state.CurrentSequence, which must already hold that key.
class SlinkeRawTarget : public CodeTarget {
public:
    explicit SlinkeRawTarget(ProgramState& state) : state_(state) {}
    void SetUp() override { SelectNirvisTxOnly(state_); }
    // The raw form keeps a PPM signal's durations as the form gives them.
    ExpansionOptions Options() const override { return {false, false}; }
    bool TakesRawKeys() const override { return true; }
    void Take(Host& host, int k, const std::string&, const std::function<void()>& showDetails) override {
        AddRawKeyLine(state_, host, CodeName(state_, k), showDetails);
    }
    std::optional<DetailsListing> Listing(bool) const override {
        return DetailsListing{RawBurstListing(state_.CurrentSequence), false};
    }

private:
    ProgramState& state_;
};

// Take does nothing and there is no listing, because WriteCdjFile walks the key table itself and
// works from the forms, not from expanded durations.
class SlinkeCdjTarget : public CodeTarget {
public:
    explicit SlinkeCdjTarget(ProgramState& state) : state_(state) {}
    void SetUp() override { SelectNirvisTxRx(state_); }
    ExpansionOptions Options() const override { return {true, false}; }
    void Take(Host&, int, const std::string&, const std::function<void()>&) override {}
    std::optional<DetailsListing> Listing(bool) const override { return std::nullopt; }

private:
    ProgramState& state_;
};

}  // namespace

std::unique_ptr<CodeTarget> MakeSlinkeRawTarget(ProgramState& state) {
    return std::make_unique<SlinkeRawTarget>(state);
}

std::unique_ptr<CodeTarget> MakeSlinkeCdjTarget(ProgramState& state) {
    return std::make_unique<SlinkeCdjTarget>(state);
}

void SelectNirvisTxOnly(ProgramState& state) {
    state.OutputTarget.NirvisTxOnly = true;
    state.OutputTarget.NirvisTxRx = false;
    ShowSlinkOptions(state);
}

void SelectNirvisTxRx(ProgramState& state) {
    state.OutputTarget.NirvisTxOnly = false;
    state.OutputTarget.NirvisTxRx = true;
    ShowSlinkOptions(state);
}

// The shared end of both selectors. It clears the flags of two other targets, so that an earlier
// choice does not stay set beside this one.
void ShowSlinkOptions(ProgramState& state) {
    F& f = state.F;
    ShowTargetFrame(f, f.Slnk);
    f.Check1.Enabled = true;
    state.DBG.Skip.Visible = false;
    state.OutputTarget.PhilipsPronto = false;
    state.OutputTarget.AdiLeopard = false;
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
    if (!ReadAutoGenerateRange(fields, host, range)) return;
    RunGuard guard(f);
    if (f.txtdescr.Text.empty()) f.txtdescr.Text = f.MFG.Text + "-" + f.Model.Text;
    state.SlinkFileName = CleanFileName(f.txtdescr.Text);
    state.SlinkFilePath.clear();
    const std::string folder = SlinkeLibrary(state);
    const std::string target = JoinPath(folder, state.SlinkFileName + ".cde");
    if (state.AskBeforeReplacing && FileExists(target) &&
        host.MsgBox(target + " Already exists\r\nDo you wish to write Over it?", MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    f.SlinkEntryCount.Text.clear();
    f.slinkkeyname.Text.clear();
    if (!FolderExists(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw FileError("The folder " + folder + " could not be made: " + ec.message());
    }

    ProtocolDef& protocol = state.ProtocolDef;
    const bool rc = ShortProntoOf(protocol.ProtocolName).has_value();
    state.SlinkText = "Desc=" + Trim(f.txtdescr.Text) + (rc ? "(RC5)" : "") + kCrLf;
    state.SlinkText += std::string("type=irtxonly") + kCrLf + "sleep=0" + kCrLf;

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
    if (state.OutputTarget.NirvisTxRx) {
        WriteCdjFile(state, host);
        state.RunCompleted = !state.SlinkFilePath.empty();
        ShowRunResult(state, Counted(keys, "key") + " written to " + state.SlinkFilePath, folder);
        return;
    }
    state.SlinkText += "carrier=" + f.txtcarrier.Text + kCrLf;
    f.SlinkEntryCount.Text = "0";
    GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last);
    // Only a complete run writes the file: one stopped, refused or ended by
    // closing the program leaves the old file as it was.
    const std::string done = Counted(ToInteger(LeadingValue(f.SlinkEntryCount.Text)), "key");
    if (!state.RunCompleted) {
        ShowRunResult(state, done + " done; no code file written", {});
        return;
    }
    state.SlinkFilePath = WriteSlinkFile(state, state.SlinkFileName);
    ShowRunResult(state, done + " written to " + state.SlinkFilePath, folder);
}

}  // namespace corvale
