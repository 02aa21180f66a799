#include "decode/Mode2.h"

#include <charconv>
#include <string_view>

#include "decode/Decode.h"
#include "defs/Subroutines.h"

namespace corvale {

namespace {

constexpr int64_t kEndingSpace = 100000;  // microseconds: longer ends a capture

struct Mode2Line {
    enum Kind { Blank, Pulse, Space, Bare, Timeout, Bad } Kind = Bad;
    int64_t Value = 0;
};

bool ParseCount(std::string_view text, int64_t& value) {
    text = TrimView(text);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

Mode2Line Classify(std::string_view line) {
    line = TrimView(line);
    if (!line.empty() && line.back() == '\r') line = TrimView(line.substr(0, line.size() - 1));
    Mode2Line result;
    if (line.empty()) {
        result.Kind = Mode2Line::Blank;
        return result;
    }
    const size_t blank = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
    if (blank == std::string_view::npos) {
        result.Kind = ParseCount(word, result.Value) ? Mode2Line::Bare : Mode2Line::Bad;
    } else if (word == "pulse" || word == "space" || word == "timeout") {
        result.Kind = word == "pulse" ? Mode2Line::Pulse : word == "space" ? Mode2Line::Space : Mode2Line::Timeout;
        if (!ParseCount(rest, result.Value)) result.Kind = Mode2Line::Bad;
    }
    return result;
}

}  // namespace

bool LooksLikeMode2(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const Mode2Line line = Classify(rest.substr(0, end));
        if (line.Kind != Mode2Line::Blank) return line.Kind != Mode2Line::Bad && line.Kind != Mode2Line::Timeout;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

std::vector<Mode2Capture> ReadMode2(const std::string& text, std::vector<Mode2Problem>& problems) {
    std::vector<Mode2Capture> captures;
    Mode2Capture current;
    bool spoiled = false;  // a problem in the capture: it is dropped
    const auto end = [&] {
        if (!current.Durations.empty() && !spoiled) captures.push_back(std::move(current));
        current = Mode2Capture{};
        spoiled = false;
    };
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const size_t newline = rest.find('\n');
        const std::string_view lineText = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        const Mode2Line line = Classify(lineText);
        if (line.Kind == Mode2Line::Blank || line.Kind == Mode2Line::Timeout) {
            end();
            continue;
        }
        if (line.Kind == Mode2Line::Bad) {
            problems.push_back({number, "\"" + Trim(lineText.substr(0, 40)) +
                                            "\" is no mode2 line (pulse N, space N or a number of microseconds)"});
            spoiled = true;
            continue;
        }
        bool mark = line.Kind == Mode2Line::Pulse;
        if (line.Kind == Mode2Line::Bare) mark = current.Durations.empty() || current.Durations.back() < 0;
        // A silence of any length ends a capture (mode2 starts with one of 16777215 us).
        if (!mark && line.Value > kEndingSpace) {
            end();
            continue;
        }
        if (line.Value <= 0 || line.Value > kMaxCaptureDuration) {
            problems.push_back({number, "a duration of " + std::to_string(line.Value) +
                                            " us (whole microseconds from 1 to " + std::to_string(kMaxCaptureDuration) +
                                            ")"});
            spoiled = true;
            continue;
        }
        // The spaces before a capture's first mark are silence.
        if (!mark && current.Durations.empty()) continue;
        if (current.Durations.empty()) current.Line = number;
        if (current.Durations.size() == kMaxCaptureDurations) {
            if (!spoiled)
                problems.push_back({current.Line, "the capture holds more than " +
                                                      std::to_string(kMaxCaptureDurations) + " durations"});
            spoiled = true;
            continue;
        }
        const int32_t value = static_cast<int32_t>(line.Value);
        current.Durations.push_back(mark ? value : -value);
    }
    end();
    return captures;
}

}  // namespace corvale
