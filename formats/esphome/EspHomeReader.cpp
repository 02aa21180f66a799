#include <cmath>
#include <optional>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/esphome/EspHome.h"
#include "formats/prontohex/ProntoHex.h"

namespace corvale {

namespace {

using formats::Shown;

// A line's key and value ("key: value"), its indent the column of its first
// character (a "- " item's dash included); false for other lines.
struct YamlLine {
    size_t indent = 0;
    std::string_view key, value;
};

bool ParseLine(std::string_view line, YamlLine& out) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == '#') return false;
    out.indent = first;
    std::string_view rest = line.substr(first);
    while (rest.size() >= 2 && rest[0] == '-' && rest[1] == ' ') rest = TrimView(rest.substr(2));
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        out.key = {};
        out.value = rest;
        return true;
    }
    out.key = TrimView(rest.substr(0, colon));
    out.value = TrimView(rest.substr(colon + 1));
    // A comment after the value ends it.
    if (const size_t hash = out.value.find(" #"); hash != std::string_view::npos)
        out.value = TrimView(out.value.substr(0, hash));
    return true;
}

// A scalar without its quotes (a double-quoted one unescaped as YAML does
// for \" and \\).
std::string Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

// "38000Hz", "38kHz", "38.5 kHz", "38000": hertz; -1 for none of these.
int64_t Hertz(std::string value) {
    value = formats::Lower(Unquoted(value));
    double scale = 1;
    for (const auto& [unit, factor] : {std::pair{"mhz", 1e6}, std::pair{"khz", 1e3}, std::pair{"hz", 1.0}}) {
        const std::string u = unit;
        if (value.size() > u.size() && value.compare(value.size() - u.size(), u.size(), u) == 0) {
            value = Trim(value.substr(0, value.size() - u.size()));
            scale = factor;
            break;
        }
    }
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) return -1;
    const double number = std::strtod(value.c_str(), nullptr) * scale;
    return number > 1e9 ? -1 : static_cast<int64_t>(std::llround(number));
}

// One transmit action being read.
struct Action {
    bool pronto = false;
    size_t indent = 0;
    int line = 0;
    std::string name;
    std::optional<int64_t> carrier;
    std::string code;  // a raw code's list as written, or the Pronto data
    bool hasCode = false;
};

}  // namespace

std::vector<KeyRemote> ReadEspHome(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "ESPHome";
    std::optional<Action> open;
    std::string name;
    int number = 0;
    bool full = false;

    const auto take = [&](Action& a) {
        ++number;
        KeySignal key;
        key.Name = a.name.empty() ? "KEY " + std::to_string(number) : a.name;
        std::string problem;
        if (!a.hasCode) {
            problem = a.pronto ? "has no data:" : "has no code:";
        } else if (a.pronto) {
            // The data read as a line of Pronto hex.
            ImportMessages own;
            std::vector<KeyRemote> read = ReadProntoHex("K: " + a.code, path, own);
            if (!own.Lines.empty()) {
                const std::string& told = own.Lines.front();
                problem = told.substr(told.find(": ", told.find("line 1")) + 2);
                if (const size_t tail = problem.rfind("; the line is left out"); tail != std::string::npos)
                    problem.erase(tail);
            } else if (!read.empty() && !read[0].Keys.empty()) {
                std::string keep = key.Name;
                key = read[0].Keys[0];
                key.Name = keep;
            }
        } else {
            const int64_t carrier = a.carrier.value_or(38000);
            std::string_view list = TrimView(a.code);
            if (list.size() < 2 || list.front() != '[' || list.back() != ']') {
                problem = "has a code that is not a list of durations (\"" + Shown(list) + "\")";
            } else if (!CarrierInRange(carrier)) {
                problem = "has no carrier_frequency " + CarrierRange();
            } else {
                key.Frequency = static_cast<int32_t>(carrier);
                list = list.substr(1, list.size() - 2);
                size_t at = 0;
                while (problem.empty() && at <= list.size()) {
                    const size_t comma = std::min(list.find(',', at), list.size());
                    const std::string word = Trim(list.substr(at, comma - at));
                    at = comma + 1;
                    if (word.empty() && comma == list.size()) break;
                    uint64_t d = 0;
                    const bool negative = !word.empty() && word[0] == '-';
                    if (!formats::ParseUnsigned(negative ? word.substr(1) : word, kMaxDuration, d) || d == 0) {
                        problem = "has \"" + Shown(word) + "\" among its durations (whole microseconds from 1 to " +
                                  std::to_string(kMaxDuration) + ", spaces negative)";
                    } else if (key.Once.size() == kMaxKeyDurations) {
                        problem =
                            "has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
                    } else {
                        key.Once.push_back(negative ? -static_cast<int32_t>(d) : static_cast<int32_t>(d));
                    }
                }
                if (problem.empty() && key.Once.empty()) problem = "has no durations";
            }
        }
        if (!problem.empty()) {
            messages.Add(a.line, "the action of " + Shown(key.Name) + " " + problem + "; it is left out");
            return;
        }
        if (remote.Keys.size() == kMaxKeys) {
            if (!full)
                messages.Add(a.line, "more than " + std::to_string(kMaxKeys) +
                                         " keys in one file; this and the following actions are left out");
            full = true;
            return;
        }
        remote.Keys.push_back(std::move(key));
    };

    formats::LineViews lines(text);
    while (!lines.AtEnd()) {
        const std::string_view line = lines.Next();
        YamlLine y;
        if (!ParseLine(line, y)) continue;
        if (open && y.indent <= open->indent) {
            take(*open);
            open.reset();
        }
        const bool raw = y.key.size() >= 12 && y.key.substr(y.key.size() - 12) == "transmit_raw";
        const bool pronto = y.key.size() >= 15 && y.key.substr(y.key.size() - 15) == "transmit_pronto";
        if (raw || pronto) {
            open = Action{pronto, y.indent, lines.LineNumber(), name, std::nullopt, "", false};
            continue;
        }
        if (!open) {
            if (y.key == "name") name = Trim(Unquoted(y.value));
            continue;
        }
        if (y.key == "carrier_frequency") {
            open->carrier = Hertz(std::string(y.value));
        } else if (y.key == "code" || y.key == "data") {
            open->hasCode = true;
            open->code = open->pronto ? Unquoted(y.value) : std::string(y.value);
            // A flow list over several lines, up to its "]".
            if (!open->pronto && !open->code.empty() && open->code.front() == '[') {
                bool closed = open->code.find(']') != std::string::npos;
                while (!closed && !lines.AtEnd()) {
                    const std::string_view more = TrimView(lines.Next());
                    closed = more.find(']') != std::string_view::npos;
                    open->code += ' ';
                    open->code += more;
                }
            }
        }
    }
    if (open) take(*open);
    return {remote};
}

int RecogniseEspHome(const std::string& text) {
    formats::LineViews lines(text);
    while (!lines.AtEnd()) {
        YamlLine y;
        if (!ParseLine(lines.Next(), y)) continue;
        if (y.key.size() >= 12 && y.key.substr(y.key.size() - 12) == "transmit_raw") return 1;
        if (y.key.size() >= 15 && y.key.substr(y.key.size() - 15) == "transmit_pronto") return 1;
    }
    return 0;
}

}  // namespace corvale
