#include "slinke/Slinke.h"

#include <cmath>
#include <cstdlib>

#include "defs/Subroutines.h"
#include "equation/Equation.h"
#include "generate/Expand.h"
#include "host/Files.h"
#include "shell/Corvale.h"

namespace corvale {

namespace {

constexpr const char* kCrLf = "\r\n";

// A one or zero bit's whole time from its "on off" text.
int32_t BitTime(const std::string& text) {
    std::string rest = text;
    const std::string first = GetToken(rest, " ");
    return ToInteger(std::abs(LeadingValue(first))) + ToInteger(std::abs(LeadingValue(rest)));
}

int16_t BitCount(const std::string& countText) {
    return IsNumberText(countText) ? ToInteger(LeadingValue(countText)) : int16_t{0};
}

}  // namespace

std::string SlinkeLibrary(const ProgramState& state) {
    return state.SlinkeFolder.empty() ? JoinPath(state.ProgramFolder, "Slinke Library") : state.SlinkeFolder;
}

std::string RawKeyLine(const BurstSequence& sequence, const std::string& label) {
    std::string line = kCrLf;
    for (int i = 1; i <= sequence.Length && i <= kMaxDurations; ++i)
        line += std::to_string(sequence.Durations[i]) + " ";
    return line + ":" + label + kCrLf;
}

void AddRawKeyLine(ProgramState& state, Host& host, std::string& text, const std::string& label,
                   const std::function<void()>& showDetails) {
    text += RawKeyLine(state.CurrentSequence, label);
    F& f = state.F;
    f.slinkkeyname.Text = label;
    f.SlinkEntryCount.Text = std::to_string(ToLong(LeadingValue(f.SlinkEntryCount.Text)) + 1);
    host.ProcessEvents();
    if (f.Check1.Value && showDetails) showDetails();
}

void WriteCdjFile(ProgramState& state, Host& host, std::string& text, const std::string& name) {
    F& f = state.F;
    bool failed = false;
    for (const std::string& line :
         {std::string("type=ir"), std::string("group="), "carrier=" + f.txtcarrier.Text, "repeat=" + f.TxtRpt.Text,
          std::string("pause="), "zero=" + f.TxtZero.Text, "one=" + f.TxtOne.Text, "start=" + f.TxtStart.Text})
        text += line + kCrLf;
    int32_t average = 0;
    const std::string lines = BuildCdjKeyLines(state, host, average, failed);
    if (failed) return;
    ResolveStopExtent(state, host, average);
    text += "stop=" + f.txtStop.Text + kCrLf + "prefix=" + kCrLf + "suffix=" + kCrLf + kCrLf + lines;
    state.SlinkFilePath = WriteSlinkFile(state, text, name);
}

std::string BuildCdjKeyLines(ProgramState& state, Host& host, int32_t& totalTime, bool& failed) {
    std::string result;
    totalTime = 0;
    F& f = state.F;
    const int n = static_cast<int>(state.KeyTable.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        const KeyEntry key = state.KeyTable[i];
        f.SlinkEntryCount.Text = std::to_string(i);
        f.slinkkeyname.Text = key.Label;
        // A key with no code at all sends nothing: its line has no bits.
        if (key.Codes.empty()) {
            result += ":" + key.Label + kCrLf;
            continue;
        }
        const bool once = key.OnceCount > 0;
        const KeyCode& code = key.Codes[0];
        state.Codes.CurrentFunction = code.FunctionCode;
        state.Codes.CurrentDevice = code.DeviceCode;
        ApplyKeyDefines(state.ProtocolDef, host, key);
        if (UpperCase(code.Protocol) == state.ProtocolDef.ProtocolName) {
            // The run merged the repeat form into the once form.
            result +=
                EncodeCdjForm(state, host, state.ProtocolDef.OnceForm, totalTime, failed) + ":" + key.Label + kCrLf;
        } else {
            std::string bits;
            const bool loaded = WithProtocol(state.ProtocolDef, LibraryOf(state), host, code.Protocol, [&] {
                const ProtocolDef& p = state.ProtocolDef;
                bits = EncodeCdjForm(state, host, once ? p.OnceForm : p.RepeatForm, totalTime, failed);
            });
            if (loaded)
                result += bits + ":" + key.Label + kCrLf;
            else
                host.MsgBox("Protocol " + code.Protocol + " Not in Device Library");
        }
        if (failed) return result;
    }
    totalTime = n > 0 ? ToLong(static_cast<double>(totalTime) / n) : 0;
    return result;
}

std::string EncodeCdjForm(ProgramState& state, Host& host, const std::string& form, int32_t& totalTime, bool& failed) {
    RefreshCodeLabels(state.ProtocolDef.Defines, state.Codes);
    const DefinesTable& table = state.ProtocolDef.Defines;
    std::string bits;
    int32_t keyTime = 0;
    int32_t value = 0;
    const std::string formText = form;
    std::string_view rest = formText;
    bool first = true;
    while (!rest.empty()) {
        std::string item = GetToken(rest, ",");
        const bool atStart = first;
        first = false;
        // Raw items at the ends of the form stand in the start and stop lines.
        if (!item.empty() && item[0] == '[') {
            if (atStart || rest.empty()) continue;
            host.MsgBox("Nirvis CDJ format can not handle embedded raw data");
            failed = true;
            return bits;
        }
        const bool complement = !item.empty() && (item[0] == '-' || item[0] == '~');
        if (complement) item.erase(0, 1);
        const std::string valueText = GetToken(item, ":");
        const std::string& countText = item;
        if (IsNumberText(valueText)) {
            value = ToLong(LeadingValue(valueText));
        } else {
            const int at = FindDefine(table, valueText);
            const int16_t type = at ? table[at].Type : 0;
            if (type >= Number && type <= Variable) {
                value = EvaluateLabel(table, state.Codes, host, valueText);
            } else if ((type == RawData || type == Extent) && !rest.empty()) {
                host.MsgBox(type == RawData ? "Nirvis CDJ format can not handle embedded raw data"
                                            : "Nirvis CDJ format can not handle embedded timing");
                failed = true;
                return bits;
            }
        }
        if (complement) value = ToLong(std::pow(2.0, LeadingValue(countText)) - 1 - value);
        bits += EncodeCdjBits(state, value, BitCount(countText), keyTime, state.ProtocolDef.BitOrder);
    }
    totalTime = AddTime(totalTime, keyTime);
    return bits;
}

std::string EncodeCdjBits(ProgramState& state, int32_t value, int16_t bitCount, int32_t& totalTime,
                          const std::string& bitOrder) {
    const int32_t oneTime = BitTime(state.F.TxtOne.Text);
    const int32_t zeroTime = BitTime(state.F.TxtZero.Text);
    std::string s;
    double v = value;
    const bool msbFirst = bitOrder == "MSB";
    for (int i = bitCount; i >= 1; --i) {
        const double weight = std::pow(2.0, i - 1);
        char bit = '0';
        if (weight <= v) {
            bit = '1';
            v -= weight;
            totalTime = AddTime(totalTime, oneTime);
        } else {
            totalTime = AddTime(totalTime, zeroTime);
        }
        if (msbFirst)
            s += bit;
        else
            s.insert(s.begin(), bit);
    }
    return s;
}

void ResolveStopExtent(ProgramState& state, Host& host, int32_t average) {
    std::string& stop = state.F.txtStop.Text;
    if (stop.empty()) return;
    const std::string startText = state.F.TxtStart.Text;
    std::string_view start = startText;
    int32_t startTime = 0;
    while (!start.empty()) {
        const std::string token = GetToken(start, " ");
        startTime = ToLong(startTime + std::abs(LeadingValue(token)));
    }
    const double frame = static_cast<double>(average) + startTime;
    const std::string stopText = stop;
    std::string_view tokens = stopText;
    std::string result;
    while (!tokens.empty()) {
        const std::string token = GetToken(tokens, " ");
        if (!token.empty() && token[0] == '^') {
            const double gap = std::abs(LeadingValue(token.substr(1))) - frame;
            if (gap < 0) {
                host.MsgBox("The Stop text " + stop + " has an extent shorter than the frame of " +
                            ShortestDecimal(frame) + " us; its gap is written as 0");
                result += "0 ";
            } else {
                result += "-" + ShortestDecimal(gap) + " ";
            }
        } else {
            result += token + " ";
        }
    }
    stop = Trim(result);
}

std::string WriteSlinkFile(ProgramState& state, std::string& text, const std::string& name) {
    const std::string folder = SlinkeLibrary(state);
    const std::string path = JoinPath(folder, name + ".cde");
    WriteFileReplacing(path, text + kCrLf, "The code file");
    text.clear();
    return path;
}

}  // namespace corvale
