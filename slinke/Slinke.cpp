#include "slinke/Slinke.h"

#include <cmath>
#include <cstdlib>

#include "defs/Subroutines.h"
#include "generate/Expand.h"
#include "generate/FormBits.h"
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

// Adds the time of a field's bits to `total`: a one or a zero bit takes the
// whole time of its "on off" text.
void AddBitTimes(const std::string& bits, const std::string& one, const std::string& zero, int32_t& total) {
    const int32_t oneTime = BitTime(one);
    const int32_t zeroTime = BitTime(zero);
    for (const char bit : bits) total = AddTime(total, bit == '1' ? oneTime : zeroTime);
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

void AddRawKeyLine(ProgramState& state, Host& host, const std::string& label,
                   const std::function<void()>& showDetails) {
    state.SlinkText += RawKeyLine(state.CurrentSequence, label);
    F& f = state.F;
    f.slinkkeyname.Text = label;
    f.SlinkEntryCount.Text = std::to_string(ToLong(LeadingValue(f.SlinkEntryCount.Text)) + 1);
    host.ProcessEvents();
    if (f.Check1.Value && showDetails) showDetails();
}

void WriteCdjFile(ProgramState& state, Host& host) {
    F& f = state.F;
    state.CdjFailed = false;
    std::string& text = state.SlinkText;
    for (const std::string& line :
         {std::string("type=ir"), std::string("group="), "carrier=" + f.txtcarrier.Text, "repeat=" + f.TxtRpt.Text,
          std::string("pause="), "zero=" + f.TxtZero.Text, "one=" + f.TxtOne.Text, "start=" + f.TxtStart.Text})
        text += line + kCrLf;
    int32_t average = 0;
    const std::string lines = BuildCdjKeyLines(state, host, average);
    if (state.CdjFailed) return;
    ResolveStopExtent(state, host, average);
    text += "stop=" + f.txtStop.Text + kCrLf + "prefix=" + kCrLf + "suffix=" + kCrLf + kCrLf + lines;
    state.SlinkFilePath = WriteSlinkFile(state, state.SlinkFileName);
}

std::string BuildCdjKeyLines(ProgramState& state, Host& host, int32_t& totalTime) {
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
            result += EncodeCdjForm(state, host, state.ProtocolDef.OnceForm, totalTime) + ":" + key.Label + kCrLf;
        } else {
            std::string bits;
            const bool loaded = WithProtocol(state.ProtocolDef, LibraryOf(state), host, code.Protocol, [&] {
                const ProtocolDef& p = state.ProtocolDef;
                bits = EncodeCdjForm(state, host, once ? p.OnceForm : p.RepeatForm, totalTime);
            });
            if (loaded)
                result += bits + ":" + key.Label + kCrLf;
            else
                host.MsgBox("Protocol " + code.Protocol + " Not in Device Library");
        }
        if (state.CdjFailed) return result;
    }
    totalTime = n > 0 ? ToLong(static_cast<double>(totalTime) / n) : 0;
    return result;
}

std::string EncodeCdjForm(ProgramState& state, Host& host, const std::string& form, int32_t& totalTime) {
    const ProtocolLibrary library = LibraryOf(state);
    Expansion x{state.ProtocolDef, state.Codes, library, {}, {}};
    std::string bits;
    int32_t keyTime = 0;
    const BitFormEnd end = FormBitFields(x, host, form, [&](const std::string& field) {
        bits += field;
        AddBitTimes(field, state.F.TxtOne.Text, state.F.TxtZero.Text, keyTime);
    });
    if (end != BitFormEnd::Whole) {
        host.MsgBox(end == BitFormEnd::RawDataInside ? "Nirvis CDJ format can not handle embedded raw data"
                                                     : "Nirvis CDJ format can not handle embedded timing");
        state.CdjFailed = true;
        return bits;
    }
    totalTime = AddTime(totalTime, keyTime);
    return bits;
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

std::string WriteSlinkFile(ProgramState& state, const std::string& name) {
    const std::string folder = SlinkeLibrary(state);
    const std::string path = JoinPath(folder, name + ".cde");
    WriteFileReplacing(path, state.SlinkText + kCrLf, "The code file");
    state.SlinkText.clear();
    return path;
}

}  // namespace corvale
