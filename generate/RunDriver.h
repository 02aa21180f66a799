// The generation run: walks the keys (or an Auto Generate range of function
// codes) and hands each code to the receiver of the run.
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

// False when the run stopped before its last key.
bool GenerateCodes(RunInput& run, Host& host, const CodeReceiver& receive);

bool LoadRawKey(const RunInput& run, Host& host, int k, Code& code);
Code AutoGenerateCode(RunInput& run, Host& host, int k);

// The name of code k: its key's label, or for an auto-generated code the
// label of its function.
std::string CodeName(const RunInput& run, int k);

// "Function: 007"
std::string FunctionLabel(int k);

}  // namespace corvale
