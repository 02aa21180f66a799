#include "shell/runs/AdiRun.h"

#include "adi/AdiEncoder.h"
#include "defs/Subroutines.h"
#include "details/Details.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"
#include "shell/runs/LirEditor.h"

namespace corvale {

namespace {

constexpr int kMostDurations = 200;

const char* const kTooComplex = "This IR Command is too complex for the ADI format";

class AdiTarget : public CodeTarget {
public:
    explicit AdiTarget(ProgramState& state) : state_(state) {}
    // With "Recognize" chosen, every code is sent once.
    ExpansionOptions Options() const override { return {true, state_.F.ADIoptRX.Value}; }
    void Take(const Code&, Host& host, int k, const std::string& formatName) override {
        EncodeAdiKey(state_, host, CodeName(state_, k), formatName, [&] { ShowCodeDetails(state_, host, formatName); });
    }
    std::optional<DetailsListing> Listing(bool) const override {
        return DetailsListing{RawBurstListing(state_.CurrentSequence), false};
    }
    void Answered(DetailsAnswer answer) override {
        state_.AdiKeyAction = answer == DetailsAnswer::Next ? 1 : answer == DetailsAnswer::Skip ? 0 : 2;
    }

    LirRecord Record;  // of the key generated last

private:
    ProgramState& state_;
};

}  // namespace

std::shared_ptr<CodeTarget> MakeAdiTarget(ProgramState& state) { return std::make_shared<AdiTarget>(state); }

LirRecord& AdiRecord(ProgramState& state) {
    // The ADI output's slot holds only targets of this kind.
    if (!state.Run.Of(OutputKind::Adi)) BeginRun<AdiTarget>(state, OutputKind::Adi);
    return static_cast<AdiTarget&>(*state.Run.Of(OutputKind::Adi)).Record;
}

void ShowAdiOptions(ProgramState& state) {
    F& f = state.F;
    ShowTargetFrame(f, f.ADI);
    for (Button* button : {&f.cmdADIxqt, &f.cmdADInxtKey, &f.cmdadiall, &f.cmdADIsave, &f.CmdADIadd, &f.cmdADIrpl,
                           &f.cmdadiDelete, &f.cmdADINext, &f.cmdADIprior})
        button->Enabled = false;
    f.cmdAdiNew.Enabled = true;
    f.cmdADIOpen.Enabled = true;
    state.DBG.Skip.Visible = true;
    state.Output = OutputKind::Adi;
}

void EncodeAdiKey(ProgramState& state, Host& host, const std::string& label, const std::string& formatName,
                  const std::function<void()>& showDetails) {
    const BurstSequence& sequence = state.CurrentSequence;
    const F& f = state.F;
    if (sequence.Length > kMostDurations) {
        host.MsgBox(kTooComplex);
        return;
    }
    const int32_t frequency = state.ProtocolDef.Frequency;
    if (frequency <= 0) {
        host.MsgBox("The protocol " + formatName + " has no carrier frequency; the key " + label +
                    " gets no ADI record");
        return;
    }
    LirRecord record;
    record.CarrierDivisor = AdiCarrierDivisor(frequency);
    record.Description = (Normalize(f.MFG.Text) + "/" + Normalize(f.Model.Text) + ":" + Normalize(label) +
                          std::string(kDescriptionLength, ' '))
                             .substr(0, kDescriptionLength);
    state.F.AdiNewKey.Text = label;
    if (!EncodeAdiDurations(sequence.Durations.data() + 1, sequence.Length, record.CodeBytes)) {
        host.MsgBox(kTooComplex);
        return;
    }
    AdiRecord(state) = record;

    if (!f.Check1.Value) {
        // Waits for Add, Next Key or All Keys (All Keys stops the asking).
        if (state.AdiKeyAction != 2) {
            state.AdiKeyAction = 0;
            // The line goes when the wait ends, whatever ends it.
            struct Waiting {
                Label& line;
                ~Waiting() { line.Caption.clear(); }
            } waiting{state.F.lblAdiWaiting};
            waiting.line.Caption = "Waiting: Add, Next Key or All Keys for " + label;
            while (state.AdiKeyAction == 0 && !RunStopping(state)) host.ProcessEvents();
        }
        if (state.AdiKeyAction == 2) AddLirRecord(state, host, record);
        host.ShowProgress();
        return;
    }
    if (showDetails) showDetails();
    if (state.AdiKeyAction >= 1) AddLirRecord(state, host, record);
}

void RunAdi(ProgramState& state, Host& host, const AutoGenerateFields& fields) {
    F& f = state.F;
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range)) {
        ShowRunRefused(state);
        return;
    }
    f.cmdADIxqt.Enabled = false;
    f.cmdADInxtKey.Enabled = true;
    f.cmdadiall.Enabled = true;
    f.CmdADIadd.Enabled = true;
    // Each run asks afresh. The run goes on with the ADI target in place, so
    // that Add and Replace keep the record of the last key until one is made.
    state.AdiKeyAction = 0;
    StartRun(state);
    const size_t before = state.LirRecords.size();
    GenerateCodes(state, host, f.format.Text, range.DeviceCode, range.First, range.Last);
    const int added = static_cast<int>(state.LirRecords.size() - std::min(before, state.LirRecords.size()));
    // The records are there to browse at once.
    f.cmdADIprior.Enabled = f.cmdADINext.Enabled = true;
    ShowRunResult(state,
                  Counted(added, "record") + " added; " +
                      Counted(static_cast<int>(state.LirRecords.size()) - 1, "record") + " in " + f.ADIFileName.Text +
                      (state.LirModified ? ", not saved yet" : ""),
                  {});
}

void cmdADIxqt_Click(ProgramState& state, Host& host) {
    Guarded(host, [&] {
        if (!InputChosen(state, host)) return;
        RunAdi(state, host, AutoGenerateFieldsOf(state));
    });
}

}  // namespace corvale
