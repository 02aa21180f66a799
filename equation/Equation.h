// The expression evaluator: the value of a label of the protocol in force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defs/Defines.h"

namespace corvale {

class Host;

// The codes of the code being expanded.
struct CurrentCodes {
    int32_t CurrentDevice = 0;
    int32_t CurrentFunction = 0;
    int32_t CurrentExtension = 0;  // nothing sets it
    // A label AS TOGGLE: 0 for a key's first press, 1 for its second, and so
    // on alternately; the repeats of a held key keep their press's.
    int32_t CurrentToggle = 0;
};

// The value of the label `name` now, 64 bits wide: expressions compute in
// signed 64-bit numbers, and an operation whose result leaves them fails.
// A failure is shown and gives 0.
int64_t EvaluateWideLabel(const DefinesTable& table, const CurrentCodes& codes, Host& host, const std::string& name);
// The same for an output of 32 bits: a value beyond them fails too.
int32_t EvaluateLabel(const DefinesTable& table, const CurrentCodes& codes, Host& host, const std::string& name);

// The nearest whole number, ties to even; OverflowError beyond 64 bits.
int64_t WideValue(double value);

int16_t OperatorPrecedence(const std::string& op);

// Pops the top operator and applies it to the top of the value stack.
// Element 0 of each stack is its bottom marker.
void ApplyTopOperator(std::vector<std::string>& operators, std::vector<double>& values);

}  // namespace corvale
