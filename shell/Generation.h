// The generation run over the program state: the form models give its
// input, the output chosen takes its codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "defs/Protocol.h"
#include "generate/RunDriver.h"

namespace corvale {

class Host;
struct ProgramState;

// Receives each prepared code, adopted into the program state: the key
// number (or function code) and the format name of the run.
using CodeDispatch = std::function<void(ProgramState&, Host&, int, const std::string&)>;

// Each code goes to the target of the output chosen, one for the whole walk.
// Sets state.RunCompleted when the walk has gone through its whole range.
void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction);
// The same walk with another receiver of the codes (the command line's render).
void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction, const CodeDispatch& dispatch);
// The same walk with each code handed to `receive` as it is made: nothing of
// the window follows the run from code to code, and nothing but the program's
// end stops it (the command line's export, which shows nothing).
void GenerateCodes(ProgramState& state, Host& host, const std::string& formatName, int32_t deviceCode,
                   int16_t firstFunction, int16_t lastFunction, const CodeReceiver& receive);

// Builds key k into the current sequence and the record's key fields.
void ExpandKey(ProgramState& state, Host& host, int k);
void ClearCurrentCode(ProgramState& state);

// What the output chosen asks of the expansion.
ExpansionOptions ExpansionOptionsFor(ProgramState& state);

// The Auto Generate fields of a run as typed: the device code and the first
// and last function codes.
struct AutoGenerateFields {
    std::string DeviceCode, First, Last;
};
AutoGenerateFields AutoGenerateFieldsOf(const ProgramState& state);

// False, after a message naming the field, when a text does not fit.
bool ReadAutoGenerateRange(const AutoGenerateFields& fields, Host& host, AutoGenerateRange& range);

// The width of the function field F in the protocol's forms; 0 where it
// cannot be told (no F field, an offset or an expression).
int FunctionFieldWidth(const ProtocolDef& protocol);
// False, after a message naming the field and the largest value, when the
// range runs past what the function field holds, or naming the field and
// the domain when a field is outside a domain the protocol declares.
bool FunctionRangeFits(const ProtocolDef& protocol, const AutoGenerateRange& range, Host& host);

// Makes ready for a run of the window: no stop asked, nothing written yet.
void StartRun(ProgramState& state);
// At the end of a run that completed or was stopped, the status line says
// what was done ("12 codes stored in mycodes.mdb") and Open Folder shows
// `folder`.
void ShowRunResult(ProgramState& state, const std::string& what, const std::string& folder);
// A run refused before it began: the status line says so and nothing of
// the last run's result stays on show.
void ShowRunRefused(ProgramState& state);
// "1 code", "12 codes".
std::string Counted(int n, const std::string& one);

// False, after a message naming it, when the chosen device's FORMAT names no
// protocol of the library (an Auto Generate run does not need it).
bool DeviceFormatFound(const ProgramState& state, Host& host);

// The name an encoder gives code k: its key's label, or for an
// auto-generated code the label of its record.
std::string CodeName(const ProgramState& state, int k);

}  // namespace corvale
