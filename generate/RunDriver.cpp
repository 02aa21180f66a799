#include "generate/RunDriver.h"

#include <cstdlib>

#include "adi/AdiRun.h"
#include "defs/Subroutines.h"
#include "generate/Expand.h"
#include "pronto/Pronto.h"
#include "shell/Corvale.h"
#include "shell/RunGuard.h"
#include "slinke/Slinke.h"

namespace corvale {

namespace {

// A signal that does not fit stops the run; the message names the key.
[[noreturn]] void StopRun(const std::string& problem, const std::string& key) {
    throw CapacityError(problem + " for the key " + key + "; the run stops");
}

// An Auto Generate run expands the protocol chosen in the format list.
bool PrepareAutoGenerate(ProgramState& state, Host& host, const std::string& formatName) {
    if (formatName == "RAW") {
        host.MsgBox("Auto Generate needs a protocol; the RAW format has no form to generate from");
        return false;
    }
    if (Normalize(formatName) == Normalize(state.ProtocolDef.ProtocolName)) return true;
    if (LoadProtocol(state, host, formatName)) return true;
    host.MsgBox("Format " + formatName + " is not in Device Library");
    return false;
}

}  // namespace

bool ReadAutoGenerateRange(ProgramState& state, Host& host, AutoGenerateRange& range) {
    const F& f = state.F;
    struct Field {
        const char* name;
        const std::string& text;
        bool wide;
    } fields[] = {{"Device Code", f.DC.Text, true},
                  {"First Function Code", f.FFC.Text, false},
                  {"Last Function Code", f.LFC.Text, false}};
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        try {
            const int32_t value = ParseNumber(fields[i].text, false);
            values[i] = fields[i].wide ? value : ToInteger(value);
        } catch (const OverflowError&) {
            host.MsgBox(std::string("The ") + fields[i].name + " " + fields[i].text + " does not fit a " +
                        (fields[i].wide ? "32" : "16") + "-bit number; the run does not start");
            return false;
        }
    }
    range = {values[0], static_cast<int16_t>(values[1]), static_cast<int16_t>(values[2])};
    return true;
}

std::string CodeName(const ProgramState& state, int k) {
    const bool isKey = !state.F.Autogen.Value && k >= 1 && k < static_cast<int>(state.KeyTable.size());
    return isKey ? state.KeyTable[k].Label : state.IRCodeRecord.Label;
}

std::string FunctionLabel(int k) {
    std::string digits = std::to_string(std::abs(k));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "Function: " + std::string(k < 0 ? "-" : "") + digits;
}

void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction) {
    GenerateCodes(state, host, formatName, deviceCode, firstFunction, lastFunction, DispatchCode);
}

void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction, const CodeDispatch& dispatch) {
    F& f = state.F;
    RunGuard guard(f);
    f.DvcMfglist.Text = f.MFG.Text;
    f.DvcTypeList.Text = f.Device.Text;
    f.DvcModelList.Text = f.Model.Text;
    state.SuffixAdjust = 0;

    const bool autogen = f.Autogen.Value;
    if (autogen && !PrepareAutoGenerate(state, host, formatName)) return;
    const int first = autogen ? firstFunction : 1;
    const int last = autogen ? lastFunction : static_cast<int>(state.KeyTable.size()) - 1;
    for (int k = first; k <= last && !state.Ended; ++k) {
        ClearCurrentCode(state);
        try {
            if (f.format.Text == "RAW") {
                if (!LoadRawKey(state, host, k)) return;
            } else if (f.Autogen.Value) {
                AutoGenerateCode(state, host, k, deviceCode);
            } else {
                ExpandKey(state, host, k);
            }
        } catch (const CapacityError& e) {
            StopRun(e.what(), CodeName(state, k));
        } catch (const OverflowError& e) {
            StopRun(e.what(), CodeName(state, k));
        }
        dispatch(state, host, k, formatName);
    }
    f.status.Text.clear();
}

void ClearCurrentCode(ProgramState& state) {
    state.IRCodeRecord = IRCodeRecord{};
    state.CurrentSequence = BurstSequence{};
}

bool LoadRawKey(ProgramState& state, Host& host, int k) {
    if (!state.OutputTarget.NirvisTxOnly) {
        host.MsgBox("Raw format only permitted for Slink Option, not for Pronto or ADI");
        return false;
    }
    if (k < 1 || k >= static_cast<int>(state.KeyTable.size())) {
        host.MsgBox("There is no key " + std::to_string(k) + " of raw data in the device file");
        return false;
    }
    BurstSequence& sequence = state.CurrentSequence;
    std::string raw = state.KeyTable[k].RawData;
    int n = 0;
    while (!raw.empty()) {
        const std::string word = GetToken(raw, " ");
        if (word.empty()) continue;
        PutDuration(sequence, ++n, ToLong(LeadingValue(word)));
    }
    sequence.OnceLength = sequence.Length = static_cast<int16_t>(n);
    sequence.RepeatLength = 0;
    return true;
}

void AutoGenerateCode(ProgramState& state, Host& host, int k, int32_t deviceCode) {
    F& f = state.F;
    IRCodeRecord& record = state.IRCodeRecord;
    record.FullText =
        f.DvcMfglist.Text + "-" + f.Model.Text + " (" + std::to_string(deviceCode) + "," + std::to_string(k) + ")";
    record.Label = FunctionLabel(k);
    state.Codes.CurrentFunction = k;
    state.Codes.CurrentDevice = deviceCode;
    record.FunctionID = k;
    record.ButtonID = deviceCode;
    BurstSequence& sequence = state.CurrentSequence;
    sequence.OnceLength = ExpandForm(state, host, state.ProtocolDef.OnceForm, sequence, 1);
    if (f.RPT.Value) {
        sequence.RepeatLength = sequence.OnceLength;
        sequence.OnceLength = 0;
    } else if (f.Ot.Value) {
        sequence.RepeatLength = 0;
    }
}

void DispatchCode(ProgramState& state, Host& host, int k, const std::string& formatName) {
    const OutputTargetFlags& target = state.OutputTarget;
    const std::string label = CodeName(state, k);
    const bool isKey = !state.F.Autogen.Value && k >= 1 && k < static_cast<int>(state.KeyTable.size());
    // Each output's encoder takes the code here, tested in this order.
    if (target.NirvisTxOnly) {
        AddRawKeyLine(state, host, label, formatName);
        return;
    }
    if (target.AdiLeopard) {
        EncodeAdiKey(state, host, label, formatName);
        return;
    }
    if (!target.PhilipsPronto) return;
    const std::string& protocol = state.ProtocolDef.ProtocolName;
    if (protocol != "RC5" && protocol != "RC6") {
        EncodeProntoCode(state, host, formatName);
        return;
    }
    // An auto-generated code has no key entry: it is one code, named as
    // its record names it.
    if (!isKey) {
        KeyEntry generated;
        generated.Label = label;
        generated.OnceCodes.push_back({protocol, state.Codes.CurrentDevice, state.Codes.CurrentFunction, 1});
        EncodeRC5RC6Code(state, host, generated, protocol);
        return;
    }
    EncodeRC5RC6Code(state, host, state.KeyTable[k], protocol);
}

}  // namespace corvale
