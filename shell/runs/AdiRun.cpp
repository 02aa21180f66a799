#include "shell/runs/AdiRun.h"

#include "defs/Subroutines.h"
#include "details/Details.h"
#include "shell/Corvale.h"
#include "shell/Generation.h"
#include "shell/InputSelection.h"

namespace corvale {

namespace {

constexpr int kUnit = 40;        // microseconds in one unit of a code byte
constexpr int kMostUnits = 126;  // in one byte
constexpr uint8_t kMarkBit = 128;
constexpr double kAdiClock = 4608000;  // hertz, divided by CarrierDivisor + 1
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
    // The state's run is of the ADI output only with a target of this kind.
    if (state.Run.Output != OutputKind::Adi || !state.Run.Target) BeginRun<AdiTarget>(state, OutputKind::Adi);
    return static_cast<AdiTarget&>(*state.Run.Target).Record;
}

bool EncodeAdiDurations(const int32_t* durations, int count, std::array<uint8_t, 200>& bytes) {
    bytes.fill(0);
    size_t p = 0;
    auto put = [&](int value) {
        if (p >= bytes.size()) return false;
        bytes[p++] = static_cast<uint8_t>(value);
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const int64_t n = (static_cast<int64_t>(durations[i]) + 39) / kUnit;  // toward zero
        if (n >= 0) {
            int64_t m = n + 2;
            for (; m > kMostUnits; m -= kMostUnits)
                if (!put(kMarkBit + kMostUnits)) return false;
            if (!put(static_cast<int>(kMarkBit + m))) return false;
        } else {
            int64_t m = -n;
            if (m > 2) m -= 2;
            for (; m > kMostUnits; m -= kMostUnits)
                if (!put(kMostUnits)) return false;
            if (!put(static_cast<int>(m))) return false;
        }
    }
    return true;
}

uint8_t AdiCarrierDivisor(int32_t frequency) { return static_cast<uint8_t>(ToLong(kAdiClock / frequency - 1) & 0xFF); }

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
            while (state.AdiKeyAction == 0 && !RunStopping(state)) host.ProcessEvents();
        }
        if (state.AdiKeyAction == 2) AddLirRecord(state, host, record);
        host.ProcessEvents();
        return;
    }
    if (showDetails) showDetails();
    if (state.AdiKeyAction >= 1) AddLirRecord(state, host, record);
}

void RunAdi(ProgramState& state, Host& host, const AutoGenerateFields& fields) {
    F& f = state.F;
    AutoGenerateRange range;
    if (!ReadAutoGenerateRange(fields, host, range)) return;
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
