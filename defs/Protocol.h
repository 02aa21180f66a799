// The protocol file reader and the protocol record in force.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "defs/Defines.h"

namespace corvale {

class Host;
class ProtocolIndex;

// A line `DOMAIN F=0..127`: the values a label may take. A code outside it
// is refused rather than cut to the bits of its field.
struct ParameterDomain {
    std::string Label;  // upper case
    int64_t First = 0, Last = 0;
};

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
    // PREFERENCE: which of twins of one timing the decoder names first (higher first).
    int16_t Preference = 0;
    std::vector<ParameterDomain> Domains;  // none: every value is taken, cut to its field
    // SYMBOLS=1,-1|1,-3|...: 2^n bit symbols of n bits each, two durations
    // each in microseconds as written (first, second); empty: ONE and ZERO.
    std::vector<int32_t> Symbols;
};

// "F=0..127"
std::string DomainText(const ParameterDomain& domain);

// ONE and ZERO as written, in time-base units, until the end of a read.
struct PulseFactors {
    float OneOn = 0, OneOff = 0, ZeroOn = 0, ZeroOff = 0;
    std::vector<float> Symbols;
};

// The protocol of a file's text; every problem is reported through `host`
// with the file name and line, and the read goes on.
ProtocolDef ReadProtocol(const std::string& text, const std::string& fileName, Host& host);

// The protocols of a library folder, found by the names their files give.
struct ProtocolLibrary {
    std::string Folder;
    ProtocolIndex* Index = nullptr;
    // The protocol called `name`; nothing when no file of the folder is.
    std::optional<ProtocolDef> Read(const std::string& name, Host& host) const;
};

bool ParseProtocolKeyword(ProtocolDef& protocol, Host& host, const std::string& keyword, std::string& value,
                          PulseFactors& factors, bool override);
void ResetProtocolDef(ProtocolDef& protocol, PulseFactors& factors);
void ApplyTimeBase(ProtocolDef& protocol, const PulseFactors& factors);
void FinishProtocol(ProtocolDef& protocol, Host& host);
void DeclareFormLabels(DefinesTable& table, std::string form);

// Splits a definition-file line into its keyword and value at "=", or at the
// first blank; returns the keyword (normalised) and leaves the value in line.
std::string SplitKeyword(std::string& line, const char* separator);

}  // namespace corvale
