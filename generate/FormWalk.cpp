#include "generate/FormWalk.h"

#include <cmath>
#include <utility>

namespace corvale {

std::vector<RawWord> ParseRawText(std::string_view rest) {
    std::vector<RawWord> words;
    while (!rest.empty()) {
        std::string word = GetToken(rest, " ");
        if (word.empty()) continue;
        if (word[0] == '^')
            words.push_back({RawWord::ExtentWord, LeadingValue(std::string_view(word).substr(1)), {}});
        else if (IsNumberText(word))
            words.push_back({RawWord::NumberWord, LeadingValue(word), {}});
        else
            words.push_back({RawWord::NameWord, 0, std::move(word)});
    }
    return words;
}

std::vector<FormItem> ParseForm(std::string_view items) {
    std::vector<FormItem> parsed;
    while (!items.empty()) {
        std::string item = GetToken(items, ",");
        FormItem result;
        if (item.empty()) {
            result.Kind = FormItem::BlankItem;
            parsed.push_back(std::move(result));
            continue;
        }
        if (item[0] == '[') {
            result.Raw = ParseRawText(std::string_view(item).substr(1, item.size() >= 2 ? item.size() - 2 : 0));
            parsed.push_back(std::move(result));
            continue;
        }
        result.Complement = item[0] == '-' || item[0] == '~';
        if (result.Complement) item.erase(0, 1);
        std::string name = GetToken(item, ":");
        const size_t colon = item.find(':');
        if (colon != std::string::npos && IsNumberText(item.substr(colon + 1))) {
            const double shift = LeadingValue(item.substr(colon + 1));
            if (shift < 0 || shift > kMaxShift || shift != std::floor(shift))
                throw CapacityError("The field " + name + ":" + item + " starts at bit " + item.substr(colon + 1) +
                                    "; a field starts at a whole bit from 0 to " + std::to_string(kMaxShift));
            result.Shift = static_cast<int16_t>(shift);
            result.Sliced = true;
            item.erase(colon);
        }
        const std::string trimmed = Trim(item);
        if (trimmed.size() > 1 && trimmed[0] == '-' && IsNumberText(trimmed.substr(1))) {
            result.Reversed = result.Sliced = true;
            item = trimmed.substr(1);
        }
        result.Count = LeadingValue(item);
        result.CountIsNumber = IsNumberText(item);
        if (IsNumberText(name)) {
            result.Kind = FormItem::NumberItem;
            result.Number = LeadingValue(name);
        } else {
            result.Kind = FormItem::LabelItem;
            result.Name = std::move(name);
        }
        parsed.push_back(std::move(result));
    }
    return parsed;
}

}  // namespace corvale
