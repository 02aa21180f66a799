// The defines table: the labels of the protocol in force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvale {

class Host;

enum DefineType : int16_t {
    Number = 1,
    Expression = 2,
    VariableExpression = 3,
    Variable = 4,
    RawData = 5,
    Extent = 6,
};

struct DefineEntry {
    std::string Label;  // upper case, trimmed
    std::string Text;
    double Value = 0;
    int16_t Type = 0;
};

// Element 0 is never a label: index 0 means "not found".
using DefinesTable = std::vector<DefineEntry>;

inline void ResetDefines(DefinesTable& table) { table.assign(1, DefineEntry{}); }

int FindDefine(const DefinesTable& table, const std::string& label);

// Handles the text after DEFINE or DEFAULT ("D AS DEVICE", "S = [16 -8]").
void AddDefine(DefinesTable& table, int16_t timeBase, std::string text, bool override, Host& host);

// Classifies `entry` (setting its Value for numbers and extents and its Text
// for raw data) and returns the type.
int16_t ClassifyDefine(const DefinesTable& table, DefineEntry& entry, int16_t timeBase);

std::string ScaleRawTimes(std::string text, int16_t timeBase);

}  // namespace corvale
