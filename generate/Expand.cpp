#include "generate/Expand.h"

#include <cmath>
#include <cstdlib>

#include "defs/Subroutines.h"
#include "equation/Equation.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

constexpr int kMaxFieldBits = 31;  // the mask of a 32nd bit does not fit a Long

// Closes a frame to `extent` microseconds counted since the pass or the last
// extent began. The form rule overwrites a trailing space.
void CloseFrame(ProgramState& state, BurstSequence& target, int16_t& index, int32_t extent) {
    if (index == 0 || target.Durations[index] > 0) ++index;
    PutDuration(target, index, ToLong(static_cast<double>(state.ElapsedTime) - extent));
    state.ElapsedTime = 0;
}

// The raw-data rule: a trailing space d becomes ElapsedTime - e - d.
void CloseRawFrame(ProgramState& state, BurstSequence& target, int16_t& index, double extent) {
    if (index == 0 || target.Durations[index] > 0) {
        ++index;
        PutDuration(target, index, ToLong(state.ElapsedTime - extent));
    } else {
        PutDuration(target, index, ToLong(state.ElapsedTime - extent - target.Durations[index]));
    }
    state.ElapsedTime = 0;
}

void AppendRaw(ProgramState& state, BurstSequence& target, int16_t& index, int32_t value) {
    PutDuration(target, index + 1, value);
    ++index;
    state.ElapsedTime = AddTime(state.ElapsedTime, std::abs(value));
}

std::string Decimal(int32_t n) { return std::to_string(n); }

// One key code of either part, with a protocol of its own when it names one.
void ExpandCode(ProgramState& state, Host& host, const KeyCode& code, int i, bool repeat) {
    state.Codes.CurrentFunction = code.FunctionCode;
    state.Codes.CurrentDevice = code.DeviceCode;
    IRCodeRecord& record = state.IRCodeRecord;
    record.FunctionID = code.FunctionCode;
    record.ButtonID = code.DeviceCode;
    const std::string pair = "(" + Decimal(code.DeviceCode) + "," + Decimal(code.FunctionCode) + ")";
    if (i == 1)
        record.FullText = state.F.DvcMfglist.Text + "-" + state.F.Model.Text + " " + pair;
    else
        record.FullText += "-" + pair;

    auto expand = [&] {
        const ProtocolDef& p = state.ProtocolDef;
        const std::string form = !repeat ? p.OnceForm : (p.RepeatForm.empty() ? p.OnceForm : p.RepeatForm);
        BurstSequence& work = repeat ? state.RepeatWork : state.OnceWork;
        const int16_t length = ExpandForm(state, host, form, work, code.Count);
        BurstSequence& sequence = state.CurrentSequence;
        if (!repeat) {
            AppendDurations(sequence, sequence.OnceLength, work, length);
            sequence.OnceLength = static_cast<int16_t>(sequence.OnceLength + length);
        } else {
            AppendDurations(sequence, sequence.OnceLength + sequence.RepeatLength, work, length);
            sequence.RepeatLength = static_cast<int16_t>(sequence.RepeatLength + length);
        }
    };

    if (UpperCase(code.Protocol) == state.ProtocolDef.ProtocolName)
        expand();
    else if (!WithProtocol(state, host, code.Protocol, expand))
        host.MsgBox("Protocol " + code.Protocol + " Not in Device Library");
}

}  // namespace

void RefreshCodeLabels(ProgramState& state) {
    DefinesTable& table = state.ProtocolDef.Defines;
    for (size_t i = 1; i < table.size(); ++i) {
        DefineEntry& entry = table[i];
        if (entry.Type != Variable) continue;
        if (entry.Text == "DEVICE")
            entry.Value = state.Codes.CurrentDevice;
        else if (entry.Text == "FUNCTION")
            entry.Value = state.Codes.CurrentFunction;
        else if (entry.Text == "EXTENSION")
            entry.Value = state.Codes.CurrentExtension;
    }
}

void ApplyKeyDefines(ProgramState& state, Host& host, const KeyEntry& key) {
    for (int d = 1; d <= key.DefineCount && d < static_cast<int>(key.KeyDefines.size()); ++d)
        AddDefine(state.ProtocolDef.Defines, state.ProtocolDef.TimeBase, key.KeyDefines[d], true, host);
}

bool WithProtocol(ProgramState& state, Host& host, const std::string& name, const std::function<void()>& body) {
    struct Restore {
        ProgramState& state;
        ProtocolDef saved;
        int formatIndex;
        std::string formatText;
        ~Restore() {
            state.ProtocolDef = std::move(saved);
            state.F.format.ListIndex = formatIndex;
            state.F.format.Text = formatText;
        }
    } restore{state, state.ProtocolDef, state.F.format.ListIndex, state.F.format.Text};
    if (!LoadProtocol(state, host, name)) return false;
    body();
    return true;
}

void ExpandKey(ProgramState& state, Host& host, int k) {
    KeyEntry& key = state.KeyTable.at(k);
    BurstSequence& sequence = state.CurrentSequence;
    state.IRCodeRecord.Label = key.Label;
    sequence.Length = sequence.OnceLength = sequence.RepeatLength = 0;

    ApplyKeyDefines(state, host, key);

    // With "Recognize" chosen for the ADI output, every code is sent once.
    const bool onePass = state.OutputTarget.AdiLeopard && state.F.ADIoptRX.Value;
    for (size_t i = 1; i < key.OnceCodes.size(); ++i) {
        if (onePass) key.OnceCodes[i].Count = 1;
        if (key.OnceCodes[i].Count > 0) ExpandOnceCode(state, host, key.OnceCodes[i], static_cast<int>(i));
    }
    if (key.HasRepeat) {
        for (size_t i = 1; i < key.RepeatCodes.size(); ++i) {
            if (onePass) key.RepeatCodes[i].Count = 1;
            if (key.RepeatCodes[i].Count > 0) ExpandRepeatCode(state, host, key.RepeatCodes[i], static_cast<int>(i));
        }
    } else if (!state.ProtocolDef.RepeatForm.empty()) {
        const int16_t length = ExpandForm(state, host, state.ProtocolDef.RepeatForm, state.RepeatWork, 1);
        AppendDurations(sequence, sequence.OnceLength, state.RepeatWork, length);
        sequence.RepeatLength = length;
    }
    sequence.Length = static_cast<int16_t>(sequence.OnceLength + sequence.RepeatLength);
}

void ExpandOnceCode(ProgramState& state, Host& host, const KeyCode& code, int i) {
    ExpandCode(state, host, code, i, false);
}

void ExpandRepeatCode(ProgramState& state, Host& host, const KeyCode& code, int i) {
    ExpandCode(state, host, code, i, true);
}

int16_t ExpandForm(ProgramState& state, Host& host, const std::string& form, BurstSequence& target, int16_t passes) {
    ProtocolDef& protocol = state.ProtocolDef;
    if (protocol.TimeBase == 0) protocol.TimeBase = 1;
    RefreshCodeLabels(state);
    target.Durations.fill(0);
    int16_t index = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        state.ElapsedTime = 0;
        std::string items = form;
        while (!items.empty()) {
            std::string item = GetToken(items, ",");
            if (item.empty()) continue;
            if (item[0] == '[') {
                EmitRawData(state, host, item.substr(1, item.size() >= 2 ? item.size() - 2 : 0), target, index);
                continue;
            }
            const bool complement = item[0] == '-' || item[0] == '~';
            if (complement) item.erase(0, 1);
            const std::string name = GetToken(item, ":");
            if (IsNumberText(name))
                EmitBits(state, ToLong(LeadingValue(name)), item, target, index, complement);
            else
                EmitLabel(state, host, name, item, target, index, complement);
        }
    }
    if (protocol.Modulation == "PPM" && !state.OutputTarget.NirvisTxOnly) MergeAdjacentDurations(target, index);
    target.Length = index;
    return index;
}

void EmitBits(ProgramState& state, int32_t value, const std::string& countText, BurstSequence& target, int16_t& index,
              bool complement) {
    const double count = LeadingValue(countText);
    const int16_t n = ToInteger(count);
    if (n < 1) return;
    if (n > kMaxFieldBits)
        throw CapacityError("A field of " + std::to_string(n) + " bits is more than " + std::to_string(kMaxFieldBits));
    const ProtocolDef& p = state.ProtocolDef;
    const BurstPair one{p.OneOn, -p.OneOff};
    const BurstPair zero{p.ZeroOn, -p.ZeroOff};
    const bool msbFirst = p.BitOrder == "MSB";
    const bool whole = count == n;
    for (int i = 1; i <= n; ++i) {
        // Powers of two of whole exponents are exact shifts.
        const int exponent = msbFirst ? n - i : i - 1;
        const int32_t mask = whole || !msbFirst ? int32_t{1} << exponent : ToLong(std::pow(2.0, count - i));
        const bool bit = (value & mask) != 0;
        AppendBurstPair(target, index, bit != complement ? one : zero, state.ElapsedTime);
    }
}

void EmitLabel(ProgramState& state, Host& host, const std::string& name, const std::string& countText,
               BurstSequence& target, int16_t& index, bool complement) {
    const DefinesTable& table = state.ProtocolDef.Defines;
    const int at = FindDefine(table, name);
    if (at == 0) return;
    const DefineEntry& entry = table[at];
    switch (entry.Type) {
        case Number:
        case Expression:
        case VariableExpression:
        case Variable:
            EmitBits(state, EvaluateLabel(table, state.Codes, host, name), countText, target, index, complement);
            break;
        case RawData:
            EmitRawData(state, host, entry.Text, target, index);
            break;
        case Extent:
            CloseFrame(state, target, index, ToLong(entry.Value));
            break;
        default:
            break;
    }
}

void EmitRawData(ProgramState& state, Host& host, std::string raw, BurstSequence& target, int16_t& index) {
    const ProtocolDef& p = state.ProtocolDef;
    while (!raw.empty()) {
        const std::string word = GetToken(raw, " ");
        if (word.empty()) continue;
        if (word[0] == '^') {
            CloseRawFrame(state, target, index, LeadingValue(word.substr(1)));
        } else if (IsNumberText(word)) {
            int32_t v = ToLong(LeadingValue(word));
            if (std::abs(static_cast<double>(v)) < p.TimeBase) v = ToLong(static_cast<double>(v) * p.TimeBase);
            AppendRaw(state, target, index, v);
        } else {
            const int at = FindDefine(p.Defines, word);
            if (at == 0) {
                host.MsgBox("Name " + word + " Is not defined in the Defines Tables");
                continue;
            }
            const DefineEntry& entry = p.Defines[at];
            switch (entry.Type) {
                case Number:
                case Variable:
                    AppendRaw(state, target, index, ToLong(entry.Value));
                    break;
                case Extent:
                    CloseRawFrame(state, target, index, entry.Value);
                    break;
                case RawData:
                    host.MsgBox("Raw data may not be embedded in raw data");
                    AppendRaw(state, target, index, 0);
                    break;
                default:
                    host.MsgBox("Name " + word + " type=" + std::to_string(entry.Type) + " has no defined meaning");
                    AppendRaw(state, target, index, 0);
                    break;
            }
        }
    }
}

}  // namespace corvale
