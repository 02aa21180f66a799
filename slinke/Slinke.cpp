#include "slinke/Slinke.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "defs/Subroutines.h"
#include "generate/Expand.h"
#include "generate/FormBits.h"
#include "host/Files.h"
#include "host/Host.h"

namespace corvale {

namespace {

constexpr const char* kCrLf = "\r\n";

// A one or zero bit's whole time from its "on off" text.
int32_t BitTime(const std::string& text) {
    // The sign only tells on from off, so both parts count by size: "560 -1690" gives 2250.
    std::string rest = text;
    const std::string first = GetToken(rest, " ");
    return ToInteger(std::abs(LeadingValue(first))) + ToInteger(std::abs(LeadingValue(rest)));
}

// Adds the time of a field's bits to `total`: a one or a zero bit takes the
// whole time of its "on off" text.
void AddBitTimes(const std::string& bits, const std::string& one, const std::string& zero, int64_t& total) {
    const int32_t oneTime = BitTime(one);
    const int32_t zeroTime = BitTime(zero);
    for (const char bit : bits) total += bit == '1' ? oneTime : zeroTime;
}

}  // namespace

std::string SlinkeLibrary(const std::string& programFolder, const std::string& override) {
    return override.empty() ? JoinPath(programFolder, "Slinke Library") : override;
}

std::string RawKeyLine(const BurstSequence& sequence, const std::string& label) {
    std::string line = kCrLf;
    // Durations are numbered from 1, and the cap stops a Length beyond kMaxDurations from reading
    // on. Two durations 560 and -560 with the label MUTE give "560 -560 :MUTE" on a line of its
    // own.
    for (int i = 1; i <= sequence.Length && i <= kMaxDurations; ++i)
        line += std::to_string(sequence.Durations[i]) + " ";
    return line + ":" + label + kCrLf;
}

std::string CdjFile(const CdjHeader& header, const std::string& keyLines) {
    std::string text;
    for (const std::string& line :
         {std::string("type=ir"), std::string("group="), "carrier=" + header.Carrier, "repeat=" + header.Repeat,
          std::string("pause="), "zero=" + header.Zero, "one=" + header.One, "start=" + header.Start,
          "stop=" + header.Stop, std::string("prefix="), std::string("suffix="), std::string()})
        text += line + kCrLf;
    return text + keyLines;
}

CdjKeyLines BuildCdjKeyLines(Expansion& x, const KeyTable& keys, const CdjHeader& header, Host& host,
                             const CdjProgress& progress) {
    CdjKeyLines result;
    std::string& text = result.Text;
    // The sum of every key's time passes 32 bits long before the keys run out
    // (NEC1 keys: at about 40,000); only the average goes into the file.
    int64_t totalTime = 0;
    const int n = static_cast<int>(keys.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        const KeyEntry key = keys[i];
        if (progress) progress(i, key.Label);
        // A key with no code at all sends nothing: its line has no bits.
        if (key.Codes.empty()) {
            text += ":" + key.Label + kCrLf;
            continue;
        }
        const bool once = key.OnceCount > 0;
        const KeyCode& code = key.Codes[0];
        x.Codes.CurrentFunction = code.FunctionCode;
        x.Codes.CurrentDevice = code.DeviceCode;
        ApplyKeyDefines(x.Protocol, host, key);
        std::optional<std::string> bits;
        const int64_t before = totalTime;
        if (UpperCase(code.Protocol) == x.Protocol.ProtocolName) {
            // The run merged the repeat form into the once form.
            bits = EncodeCdjForm(x, host, header, x.Protocol.OnceForm, totalTime);
        } else if (!WithProtocol(x.Protocol, x.Library, host, code.Protocol, [&] {
                       const ProtocolDef& p = x.Protocol;
                       bits = EncodeCdjForm(x, host, header, once ? p.OnceForm : p.RepeatForm, totalTime);
                   })) {
            host.MsgBox("Protocol " + code.Protocol + " Not in Device Library");
            continue;
        }
        if (!bits) {
            result.Failed = true;
            return result;
        }
        if (totalTime - before > INT32_MAX) {
            host.MsgBox("The bits of key " + key.Label + " take " + std::to_string(totalTime - before) +
                        " us; the Nirvis CDJ format can not handle more than 2147483647 us a key");
            result.Failed = true;
            return result;
        }
        text += *bits + ":" + key.Label + kCrLf;
    }
    result.AverageTime = n > 0 ? ToLong(static_cast<double>(totalTime) / n) : 0;
    return result;
}

std::optional<std::string> EncodeCdjForm(Expansion& x, Host& host, const CdjHeader& header, const std::string& form,
                                         int64_t& totalTime) {
    std::string bits;
    int64_t keyTime = 0;
    const BitFormEnd end = FormBitFields(x, host, form, [&](const std::string& field) {
        bits += field;
        AddBitTimes(field, header.One, header.Zero, keyTime);
    });
    if (end != BitFormEnd::Whole) {
        host.MsgBox(end == BitFormEnd::RawDataInside ? "Nirvis CDJ format can not handle embedded raw data"
                                                     : "Nirvis CDJ format can not handle embedded timing");
        return std::nullopt;
    }
    totalTime += keyTime;
    return bits;
}

std::string ResolveStopExtent(const std::string& start, const std::string& stop, int32_t average, Host& host) {
    if (stop.empty()) return stop;
    std::string_view startTokens = start;
    int32_t startTime = 0;
    while (!startTokens.empty()) {
        const std::string token = GetToken(startTokens, " ");
        startTime = ToLong(startTime + std::abs(LeadingValue(token)));
    }
    const double frame = static_cast<double>(average) + startTime;
    std::string_view tokens = stop;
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
    return Trim(result);
}

std::string WriteSlinkFile(const std::string& folder, const std::string& name, const std::string& text) {
    const std::string path = JoinPath(folder, name + ".cde");
    WriteFileReplacing(path, text + kCrLf, "The code file");
    return path;
}

}  // namespace corvale
