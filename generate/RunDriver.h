// The generation run: walks the keys (or an Auto Generate range of function
// codes) and hands each code to the chosen output's encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace corvale {

class Host;
struct ProgramState;

// Receives each prepared code: the key number (or function code) and the
// format name of the run.
using CodeDispatch = std::function<void(ProgramState&, Host&, int, const std::string&)>;

void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction);
// The same walk with another receiver of the codes (the command line's render).
void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction, const CodeDispatch& dispatch);

void ClearCurrentCode(ProgramState& state);
bool LoadRawKey(ProgramState& state, Host& host, int k);
void AutoGenerateCode(ProgramState& state, Host& host, int k, int32_t deviceCode);
void DispatchCode(ProgramState& state, Host& host, int k, const std::string& formatName);

// The Auto Generate fields read as numbers: the device code (32 bits) and
// the first and last function codes (16 bits).
struct AutoGenerateRange {
    int32_t DeviceCode = 0;
    int16_t First = 0, Last = 0;
};
// False, after a message naming the field, when a text does not fit.
bool ReadAutoGenerateRange(ProgramState& state, Host& host, AutoGenerateRange& range);

// The name an encoder gives code k: its key's label, or for an
// auto-generated code the label of its record.
std::string CodeName(const ProgramState& state, int k);

// "Function: 007"
std::string FunctionLabel(int k);

}  // namespace corvale
