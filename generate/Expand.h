// Turns one key, or one code, into its signal from the forms of the protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "defs/Device.h"
#include "defs/Protocol.h"
#include "equation/Equation.h"
#include "generate/CurrentCode.h"
#include "generate/FormWalk.h"

namespace corvale {

class Host;

// What the output asks of the expansion.
struct ExpansionOptions {
    bool MergePpm = true;  // join a PPM signal's neighbouring durations of one sign
    bool OnePass = false;  // every code of a key sent once; the count 1 stays in the key
};

// What expanding reads and changes besides the key.
struct Expansion {
    // In force; a key's own label assignments stay in its defines table for
    // the keys after it.
    ProtocolDef& Protocol;
    // The codes of the code expanded last, which the labels read; they carry
    // over from one code to the next.
    CurrentCodes& Codes;
    // Where a code of another protocol finds it.
    const ProtocolLibrary& Library;
    ExpansionOptions Options;
    std::string DeviceName;  // "MANUFACTURER-MODEL", the start of a record's full text
    ParsedTexts Parsed = {};
    BurstSequence Work = {};  // where a code is expanded before it is appended
};

// A generated code: its signal and the key fields of its record.
struct Code {
    BurstSequence Sequence;
    int32_t FunctionID = 0;
    int32_t ButtonID = 0;
    std::string Label;
    std::string FullText;
};

// The signal and key fields of `key`.
Code ExpandKey(Expansion& x, KeyEntry& key, Host& host);

// Fills `target` from duration 1 with `passes` passes of the form and
// returns its length.
int16_t ExpandForm(Expansion& x, Host& host, const std::string& form, BurstSequence& target, int16_t passes);

// What is wrong with the codes for the domains of `protocol` ("The function
// code 300 is outside the domain F=0..255 of NEC1"); empty when they fit.
// With `codesOnly` only the domains of labels standing for a code count.
std::string DomainProblem(const ProtocolDef& protocol, const CurrentCodes& codes, Host& host, bool codesOnly = false);

// The label of `protocol` that stands for `word` (DEVICE, FUNCTION), or empty.
std::string CodeLabel(const ProtocolDef& protocol, const std::string& word);

// Gives the labels that stand for DEVICE, FUNCTION and EXTENSION the
// current codes' values.
void RefreshCodeLabels(DefinesTable& table, const CurrentCodes& codes);
// Applies a key's own label assignments (E=2) to the protocol in force.
void ApplyKeyDefines(ProtocolDef& protocol, Host& host, const KeyEntry& key);
// Runs `body` with the protocol `name` of the library in force for one
// code, then gives back the protocol that was in force, however `body`
// ends; false, running nothing, when the library has no such protocol.
bool WithProtocol(ProtocolDef& inForce, const ProtocolLibrary& library, Host& host, const std::string& name,
                  const std::function<void()>& body);

}  // namespace corvale
