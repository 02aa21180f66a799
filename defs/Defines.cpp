#include "defs/Defines.h"

#include <cmath>

#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "host/Host.h"

namespace corvale {

// The search starts at index 1, which leaves 0 free to mean that the label is absent.
int FindDefine(const DefinesTable& table, const std::string& label) {
    // Labels are stored in upper case; the name is compared as if it were.
    for (size_t i = 1; i < table.size(); ++i)
        if (EqualsUpperCase(label, table[i].Label)) return static_cast<int>(i);
    return 0;
}

void AddDefine(DefinesTable& table, int16_t timeBase, std::string text, bool override, Host& host) {
    std::string separator;
    if (UpperCase(text).find(" AS ") != std::string::npos)
        separator = " AS ";
    else if (text.find('=') != std::string::npos)
        separator = "=";
    else {
        host.MsgBox("Badly formed DEFINES directive, '" + text + "'");
        return;
    }
    // GetToken takes the label off the front of text, so what remains is the definition: "S=[16
    // -8]" gives label S and text "[16 -8]".
    const std::string label = UpperCase(GetToken(text, separator));
    const int existing = FindDefine(table, label);
    if (!override && existing != 0) {
        host.MsgBox("Duplicate Definition for label " + label);
        return;
    }
    // Classified aside first, so a definition that cannot be taken leaves
    // the table as it was.
    DefineEntry entry = existing != 0 ? table[existing] : DefineEntry{label, "", 0, 0};
    entry.Text = text;
    entry.Type = ClassifyDefine(table, entry, timeBase);
    if (existing != 0)
        table[existing] = std::move(entry);
    else
        table.push_back(std::move(entry));
}

int16_t ClassifyDefine(const DefinesTable& table, DefineEntry& entry, int16_t timeBase) {
    const std::string upper = UpperCase(entry.Text);
    if (upper == "DEVICE" || upper == "FUNCTION" || upper == "EXTENSION" || upper == "TOGGLE") return Variable;
    if (IsNumberText(entry.Text)) {
        entry.Value = LeadingValue(entry.Text);
        return Number;
    }
    const std::string& text = entry.Text;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        entry.Text = ScaleRawTimes(text.substr(1, text.size() - 2), timeBase);
        return RawData;
    }
    if (!text.empty() && text.front() == '^') {
        const std::string number = text.substr(1);
        if (!IsNumberText(number))
            throw DefinitionError("The extent of label " + entry.Label + " has no number after \"^\"");
        entry.Value = LeadingValue(number);
        return Extent;
    }
    // An expression depends on the current codes when one of its one-letter
    // labels does; the letters of a 0X number count as labels too.
    for (size_t i = 0; i < upper.size(); ++i) {
        const char c = upper[i];
        if (c >= '0' && c <= '9') {
            if (c == '0' && i + 1 < upper.size() && upper[i + 1] == 'X') ++i;
            while (i + 1 < upper.size() && upper[i + 1] >= '0' && upper[i + 1] <= '9') ++i;
        } else if (c >= 'A' && c <= 'Z') {
            const int index = FindDefine(table, std::string(1, c));
            if (index != 0 && (table[index].Type == VariableExpression || table[index].Type == Variable))
                return VariableExpression;
        }
    }
    return Expression;
}

// Tokens that are not numbers pass through unchanged, and empty text gives an empty result.
std::string ScaleRawTimes(std::string text, int16_t timeBase) {
    std::string result;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string token = GetToken(rest, " ");
        if (IsNumberText(token)) {
            const double value = LeadingValue(token);
            // A time written in microseconds keeps its writing.
            if (InTimeBaseUnits(value, timeBase)) token = ShortestDecimal(ScaleRawTime(value, timeBase));
        }
        result += token + " ";
    }
    if (!result.empty()) result.pop_back();
    return result;
}

}  // namespace corvale
