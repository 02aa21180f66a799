#include "generate/RunDriver.h"

#include <cstdlib>

#include "defs/Subroutines.h"
#include "host/Host.h"

namespace corvale {

namespace {

// A signal that does not fit stops the run; the message names the key.
[[noreturn]] void StopRun(const std::string& problem, const std::string& key) {
    throw CapacityError(problem + " for the key " + key + "; the run stops");
}

// Keys are numbered from 1, so entry 0 of the table is no key.
bool IsKey(const RunInput& run, int k) { return !run.AutoGenerate && k >= 1 && k < static_cast<int>(run.Keys.size()); }

}  // namespace

std::string CodeName(const RunInput& run, int k) {
    if (IsKey(run, k)) return run.Keys[k].Label;
    return run.AutoGenerate ? FunctionLabel(k) : std::string();
}

// The sign stands outside the padding: 7 gives "Function: 007" and -5 gives "Function: -005".
std::string FunctionLabel(int k) {
    std::string digits = std::to_string(std::abs(k));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "Function: " + std::string(k < 0 ? "-" : "") + digits;
}

bool GenerateCodes(RunInput& run, Host& host, const CodeReceiver& receive) {
    const int first = run.AutoGenerate ? run.Range.First : 1;
    const int last = run.AutoGenerate ? run.Range.Last : static_cast<int>(run.Keys.size()) - 1;
    // `make` has to return a code, so a refusal travels through this flag, which is tested before
    // the receiver is called.
    bool refused = false;  // a raw key the run cannot take
    // Made in place: a code holds a thousand durations, not worth a copy.
    auto make = [&](int k) -> Code {
        try {
            if (run.FormatName == "RAW") {
                Code code;
                refused = !LoadRawKey(run, host, k, code);
                return code;
            }
            if (run.AutoGenerate) return AutoGenerateCode(run, host, k);
            return ExpandKey(run.Expand, run.Keys.at(static_cast<size_t>(k)), host);
        } catch (const CapacityError& e) {
            StopRun(e.what(), CodeName(run, k));
        } catch (const OverflowError& e) {
            StopRun(e.what(), CodeName(run, k));
        }
    };
    // `k` is an int, so a range ending at 32767 still ends. An empty table or a first code above
    // the last hands over nothing and still counts as complete.
    for (int k = first; k <= last; ++k) {
        if (run.Stop) return false;
        Code code = make(k);
        if (refused) return false;
        receive(k, code);
    }
    // Catches a stop set while the last key was being handled.
    return !run.Stop;
}

std::string KeyDomainProblem(const ProtocolDef& protocol, const KeyTable& keys, Host& host) {
    if (protocol.Domains.empty()) return {};
    for (size_t k = 1; k < keys.size(); ++k) {
        const KeyEntry& key = keys[k];
        for (const KeyCode& code : key.Codes) {
            if (!EqualsUpperCase(code.Protocol, protocol.ProtocolName)) continue;
            const std::string problem = DomainProblem(protocol, {code.DeviceCode, code.FunctionCode, 0}, host, true);
            if (!problem.empty()) return problem + " for the key " + key.Label;
        }
    }
    return {};
}

bool LoadRawKey(const RunInput& run, Host& host, int k, Code& code) {
    if (!run.RawAllowed) {
        host.MsgBox("Raw format only permitted for Slink Option, not for Pronto or ADI");
        return false;
    }
    if (k < 1 || k >= static_cast<int>(run.Keys.size())) {
        host.MsgBox("There is no key " + std::to_string(k) + " of raw data in the device file");
        return false;
    }
    BurstSequence& sequence = code.Sequence;
    std::string_view rest = run.Keys[static_cast<size_t>(k)].RawData;
    int n = 0;
    while (!rest.empty()) {
        const std::string word = GetToken(rest, " ");
        if (word.empty()) continue;
        // Values are taken as written, without scaling by a time base. More than 1000 throw here,
        // and GenerateCodes adds the key's name to the message.
        PutDuration(sequence, ++n, ToLong(LeadingValue(word)));
    }
    sequence.OnceLength = sequence.Length = static_cast<int16_t>(n);
    sequence.RepeatLength = 0;
    return true;
}

Code AutoGenerateCode(RunInput& run, Host& host, int k) {
    Expansion& x = run.Expand;
    const int32_t deviceCode = run.Range.DeviceCode;
    Code code;
    code.FullText = x.DeviceName + " (" + std::to_string(deviceCode) + "," + std::to_string(k) + ")";
    code.Label = FunctionLabel(k);
    x.Codes.CurrentFunction = k;
    x.Codes.CurrentDevice = deviceCode;
    x.Codes.CurrentToggle = 0;  // each code a first press
    code.FunctionID = k;
    code.ButtonID = deviceCode;
    if (!x.Protocol.Domains.empty()) {
        RefreshCodeLabels(x.Protocol.Defines, x.Codes);
        const std::string problem = DomainProblem(x.Protocol, x.Codes, host);
        if (!problem.empty()) throw CapacityError(problem);
    }
    BurstSequence& sequence = code.Sequence;
    sequence.OnceLength = ExpandForm(x, host, x.Protocol.OnceForm, sequence, 1);
    if (run.RepeatPart) {
        sequence.RepeatLength = sequence.OnceLength;
        sequence.OnceLength = 0;
    } else if (run.OnceOnly) {
        sequence.RepeatLength = 0;
    }
    return code;
}

}  // namespace corvale
