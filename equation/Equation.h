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
};

// The value of the label `name` now. A failure is shown and gives 0.
int32_t EvaluateLabel(const DefinesTable& table, const CurrentCodes& codes, Host& host, const std::string& name);

int16_t OperatorPrecedence(const std::string& op);

// Pops the top operator and applies it to the top of the value stack.
// Element 0 of each stack is its bottom marker.
void ApplyTopOperator(std::vector<std::string>& operators, std::vector<double>& values);

}  // namespace corvale
