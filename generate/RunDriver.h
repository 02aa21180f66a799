// The generation run: walks the keys of the device (or an Auto Generate range
// of function codes), makes each code (a raw key as written, any other
// expanded from the protocol in force) and hands it to the receiver. Stop is
// looked at before every code; a code that does not fit (too many durations,
// a value out of range) stops the run with an error naming the key.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "generate/Expand.h"

namespace corvale {

class Host;

// The Auto Generate fields read as numbers: the device code (32 bits) and
// the first and last function codes (16 bits).
struct AutoGenerateRange {
    int32_t DeviceCode = 0;
    int16_t First = 0, Last = 0;
};

struct RunInput {
    Expansion& Expand;
    KeyTable& Keys;
    std::string FormatName;  // the format list's choice; RAW for raw devices
    bool AutoGenerate = false;
    AutoGenerateRange Range;
    bool RepeatPart = false;  // an auto-generated code is its repeat part
    bool OnceOnly = false;    // an auto-generated code has no repeat part
    bool RawAllowed = false;  // raw keys reach only the Slink-e raw form
    const bool& Stop;         // set when the program ends; the run stops
};

// Receives each code: the key number (or function code) and the code.
using CodeReceiver = std::function<void(int, Code&)>;

// False when Stop was set (before a code or while the last one was taken) or
// a raw key was refused.
bool GenerateCodes(RunInput& run, Host& host, const CodeReceiver& receive);

// The first code of a key of `protocol` outside the protocol's domains,
// told before a run starts ("... for the key POWER"); empty when all fit.
// Codes of other protocols and labels set by the keys are checked as each
// code is made.
std::string KeyDomainProblem(const ProtocolDef& protocol, const KeyTable& keys, Host& host);

// Reads raw key k's durations as written into `code`; false, with a message,
// when the run takes no raw keys or the device has no key k.
bool LoadRawKey(const RunInput& run, Host& host, int k, Code& code);
// The code of function k: the once form expanded, taken as the repeat part
// when RepeatPart is set; there is no repeat part otherwise.
Code AutoGenerateCode(RunInput& run, Host& host, int k);

// The name of code k: its key's label, or for an auto-generated code the
// label of its function.
std::string CodeName(const RunInput& run, int k);

// "Function: 007"
std::string FunctionLabel(int k);

}  // namespace corvale
