// The protocol file reader and the protocol record in force.
#pragma once

#include <cstdint>
#include <string>

#include "defs/Defines.h"

namespace corvale {

class Host;
struct ComboBox;
struct ProgramState;

struct ProtocolDef {
    std::string Modulation;
    std::string BitOrder;
    std::string ProtocolName;
    std::string OnceForm;
    std::string RepeatForm;
    int32_t Frequency = 0;                                   // hertz
    int16_t RepeatCount = 0;                                 // default count of a key code
    int16_t TimeBase = 0;                                    // microseconds; at least 1 after a load
    int32_t OneOn = 0, OneOff = 0, ZeroOn = 0, ZeroOff = 0;  // microseconds
    DefinesTable Defines = DefinesTable(1);
};

// ONE and ZERO as written, in time-base units, until the end of a read.
struct PulseFactors {
    float OneOn = 0, OneOff = 0, ZeroOn = 0, ZeroOff = 0;
};

// Finds the protocol whose name line matches `name` and reads it into the
// protocol in force; false, changing nothing, when no file matches.
bool LoadProtocol(ProgramState& state, Host& host, const std::string& name);

bool ParseProtocolLine(ProgramState& state, Host& host, const std::string& keyword, std::string& value,
                       PulseFactors& factors);
bool ParseProtocolKeyword(ProtocolDef& protocol, Host& host, const std::string& keyword, std::string& value,
                          PulseFactors& factors, bool override);
void ResetProtocolDef(ProtocolDef& protocol, PulseFactors& factors);
void ApplyTimeBase(ProtocolDef& protocol, const PulseFactors& factors);
// A factor smaller than the time base counts in time-base units; a larger
// one is a duration in microseconds already.
int32_t PulseDuration(float factor, int16_t timeBase);
void FinishProtocol(ProtocolDef& protocol, Host& host);
void DeclareFormLabels(DefinesTable& table, std::string form);
void SelectFormat(ComboBox& format, const std::string& name);

// Splits a definition-file line into its keyword and value at "=", or at the
// first blank; returns the keyword (normalised) and leaves the value in line.
std::string SplitKeyword(std::string& line, const char* separator);

}  // namespace corvale
