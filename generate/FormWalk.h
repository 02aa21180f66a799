// The walk of a form: its items split once, their labels looked up in the
// protocol in force, and each item handed to a sink that makes of it what
// its output needs (durations for a signal, bit strings for a bit form).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "defs/Defines.h"
#include "defs/Subroutines.h"
#include "equation/Equation.h"

namespace corvale {

class Host;

// The highest bit a field may start at: values are 64 bits wide.
constexpr int kMaxShift = 63;

// `value` with its bits from `shift` up moved down to bit 0.
inline int64_t ShiftedField(int64_t value, int shift) {
    return shift == 0 ? value : static_cast<int64_t>(static_cast<uint64_t>(value) >> shift);
}

// A word of raw data: an extent, a number or a label name.
struct RawWord {
    enum Kind : uint8_t { ExtentWord, NumberWord, NameWord } Kind = NumberWord;
    double Value = 0;  // the extent or the number as written
    std::string Name;  // a label, as written
};

// An item of a form. Labels are looked up when the items are walked: a
// key's own assignments may change what a label is.
struct FormItem {
    // A blank item is what two commas in a row leave.
    enum Kind : uint8_t { RawItem, NumberItem, LabelItem, BlankItem } Kind = RawItem;
    bool Complement = false;
    bool CountIsNumber = false;  // the count text reads as a number
    double Number = 0;           // a number item's value
    double Count = 0;            // the count text's leading number
    // F:6:2 takes six bits of F from bit 2 up; F:-8 sends its eight bits in
    // the order opposite to the protocol's.
    int16_t Shift = 0;
    bool Reversed = false;
    bool Sliced = false;       // written with a start or reversed: its bits are cut from the value
    std::string Name;          // a label item's name
    std::vector<RawWord> Raw;  // a raw item's words
};

// Forms and raw texts split into items once, by their text.
struct ParsedTexts {
    std::unordered_map<std::string, std::vector<FormItem>> Forms;
    std::unordered_map<std::string, std::vector<RawWord>> Raw;
};

std::vector<FormItem> ParseForm(std::string_view items);
std::vector<RawWord> ParseRawText(std::string_view rest);

// The items of a text, split the first time it is met. A run whose keys
// give many texts of their own starts again rather than keep them all.
// Inlined: the look-up runs for every form of every code, and as a call of
// its own it cost the expansion 2% more instructions.
template <typename Items, typename Parse>
[[gnu::always_inline]] inline const Items& ParsedOnce(std::unordered_map<std::string, Items>& cache,
                                                      const std::string& text, Parse parse) {
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();
    return cache.emplace(text, parse(text)).first->second;
}

// What the walk reads besides the items.
struct FormWalk {
    const DefinesTable& Defines;
    const CurrentCodes& Codes;
    ParsedTexts& Parsed;
    Host& host;
};

// Where an item stands in its form: a bit form gives the items at the ends
// a meaning of their own.
struct ItemPlace {
    bool First = false;
    bool Last = false;
};

// Hands `sink` a field's value: whole to a sink that takes 64 bits
// (WideField), else to Field when it fits 32 bits; refused when it does not.
template <typename Sink>
void GiveField(Sink& sink, int64_t value, const FormItem& item) {
    if constexpr (requires { sink.WideField(value, item); }) {
        sink.WideField(value, item);
    } else {
        if (value < INT32_MIN || value > INT32_MAX)
            throw CapacityError("The value " + std::to_string(value) + " of the field " +
                                (item.Name.empty() ? std::string("written as a number") : item.Name) +
                                " does not fit the 32 bits this output takes");
        sink.Field(static_cast<int32_t>(value), item);
    }
}

// Hands `sink` a label item as the label's definition in force makes it.
template <typename Sink>
void WalkLabel(const FormWalk& walk, const FormItem& item, ItemPlace place, Sink& sink) {
    const DefinesTable& table = walk.Defines;
    const int at = FindDefine(table, item.Name);
    if (at == 0) {
        sink.Unresolved(item, place);
        return;
    }
    const DefineEntry& entry = table[at];
    switch (entry.Type) {
        case Variable:
            // What the evaluator gives such a label, without finding it again.
            if (EqualsUpperCase(entry.Text, "DEVICE"))
                sink.Field(walk.Codes.CurrentDevice, item);
            else if (EqualsUpperCase(entry.Text, "FUNCTION"))
                sink.Field(walk.Codes.CurrentFunction, item);
            else if (EqualsUpperCase(entry.Text, "EXTENSION"))
                sink.Field(walk.Codes.CurrentExtension, item);
            else if (EqualsUpperCase(entry.Text, "TOGGLE"))
                sink.Field(walk.Codes.CurrentToggle, item);
            else
                GiveField(sink, EvaluateWideLabel(table, walk.Codes, walk.host, item.Name), item);
            break;
        case Number:
        case Expression:
        case VariableExpression:
            GiveField(sink, EvaluateWideLabel(table, walk.Codes, walk.host, item.Name), item);
            break;
        case RawData:
            sink.RawLabel(ParsedOnce(walk.Parsed.Raw, entry.Text, ParseRawText), item, place);
            break;
        case Extent:
            sink.ExtentLabel(entry.Value, item, place);
            break;
        default:
            sink.Unresolved(item, place);
            break;
    }
}

// Walks `items` `passes` times. A sink takes, for each item in order:
//   Raw(words, place)                  a raw item;
//   Field(value, item)                 a number, or a label with a value;
//     (or WideField(value, item) with the value's 64 bits, where the sink has it)
//   RawLabel(words, item, place)       a label of raw data;
//   ExtentLabel(extent, item, place)   a label of an extent;
//   Unresolved(item, place)            a label not defined, or of no kind above;
// StartPass() begins each pass; the walk ends early once Stopped(). A sink
// whose BlankIsLabel is true takes a blank item as the label with no name.
template <typename Sink>
void WalkForm(const FormWalk& walk, const std::vector<FormItem>& items, int passes, Sink& sink) {
    const size_t n = items.size();
    for (int pass = 1; pass <= passes; ++pass) {
        sink.StartPass();
        for (size_t i = 0; i < n; ++i) {
            const FormItem& item = items[i];
            const ItemPlace place{i == 0, i + 1 == n};
            switch (item.Kind) {
                case FormItem::RawItem:
                    sink.Raw(item.Raw, place);
                    break;
                case FormItem::NumberItem:
                    GiveField(sink, WideValue(item.Number), item);
                    break;
                case FormItem::BlankItem:
                    if constexpr (Sink::BlankIsLabel) WalkLabel(walk, item, place, sink);
                    break;
                case FormItem::LabelItem:
                    WalkLabel(walk, item, place, sink);
                    break;
            }
            if (sink.Stopped()) return;
        }
    }
}

}  // namespace corvale
