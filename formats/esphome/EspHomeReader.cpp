#include <yaml.h>

#include <cmath>
#include <optional>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/esphome/EspHome.h"
#include "formats/prontohex/ProntoHex.h"

namespace corvale {

namespace {

using formats::Shown;

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "38000Hz", "38kHz", "38.5 kHz", "38000": hertz; -1 for none of these.
int64_t Hertz(std::string value) {
    value = formats::Lower(Trim(value));
    double scale = 1;
    for (const auto& [unit, factor] : {std::pair{"mhz", 1e6}, std::pair{"khz", 1e3}, std::pair{"hz", 1.0}}) {
        if (EndsWith(value, unit)) {
            value = Trim(value.substr(0, value.size() - std::string_view(unit).size()));
            scale = factor;
            break;
        }
    }
    if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos) return -1;
    const double number = std::strtod(value.c_str(), nullptr) * scale;
    return number > 1e9 ? -1 : static_cast<int64_t>(std::llround(number));
}

// One transmit action being read: the mapping under a transmit_raw: or
// transmit_pronto: key.
struct Action {
    bool pronto = false;
    int line = 0;
    std::string name;
    std::optional<int64_t> carrier;
    bool hasCode = false;
    std::string code;          // the Pronto data, or a raw code given as one scalar (a !lambda)
    std::vector<int32_t> raw;  // a raw code's list
    std::string problem;       // of the list's values
};

// Where the parser is: a mapping (waiting for a key, or for the value of
// `key`) or a sequence; the action a mapping is, or the action's code list.
struct Frame {
    bool mapping = false;
    bool awaitingKey = true;
    std::string key;
    int keyLine = 0;
    bool action = false;
    bool codeList = false;
};

class Reader {
public:
    Reader(const std::string& path, ImportMessages& messages) : path_(path), messages_(messages) {}

    void Read(const std::string& text, KeyRemote& remote) {
        remote_ = &remote;
        yaml_parser_t parser;
        yaml_parser_initialize(&parser);
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        for (bool done = false; !done;) {
            yaml_event_t event;
            if (!yaml_parser_parse(&parser, &event)) {
                messages_.Add(static_cast<int>(parser.problem_mark.line) + 1,
                              std::string("is not YAML from here on (") +
                                  (parser.problem != nullptr ? parser.problem : "unreadable") +
                                  "); what follows is left out");
                break;
            }
            done = event.type == YAML_STREAM_END_EVENT;
            Take(event);
            yaml_event_delete(&event);
        }
        yaml_parser_delete(&parser);
        // A document cut short: its open action still counts.
        while (!stack_.empty()) Pop();
    }

private:
    void Take(const yaml_event_t& event) {
        const int line = static_cast<int>(event.start_mark.line) + 1;
        switch (event.type) {
            case YAML_SCALAR_EVENT:
                Scalar(std::string(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length),
                       line);
                break;
            case YAML_ALIAS_EVENT:
                Scalar({}, line);
                break;
            case YAML_MAPPING_START_EVENT:
            case YAML_SEQUENCE_START_EVENT: {
                Frame frame;
                frame.mapping = event.type == YAML_MAPPING_START_EVENT;
                if (!stack_.empty() && stack_.back().mapping && !stack_.back().awaitingKey) {
                    const std::string& key = stack_.back().key;
                    if (frame.mapping && (EndsWith(key, "transmit_raw") || EndsWith(key, "transmit_pronto"))) {
                        frame.action = true;
                        Action& a = actions_.emplace_back();
                        a.pronto = EndsWith(key, "transmit_pronto");
                        a.line = stack_.back().keyLine;
                        a.name = name_;
                    } else if (!frame.mapping && stack_.back().action && key == "code" && !actions_.empty()) {
                        frame.codeList = true;
                        actions_.back().hasCode = true;
                    }
                }
                stack_.push_back(std::move(frame));
                break;
            }
            case YAML_MAPPING_END_EVENT:
            case YAML_SEQUENCE_END_EVENT:
                if (!stack_.empty()) Pop();
                break;
            default:
                break;
        }
    }

    // A mapping or sequence ends: an action is taken, and its parent's key
    // has its value.
    void Pop() {
        const Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.action && !actions_.empty()) {
            TakeAction(actions_.back());
            actions_.pop_back();
        }
        if (!stack_.empty() && stack_.back().mapping) stack_.back().awaitingKey = true;
    }

    void Scalar(const std::string& value, int line) {
        if (stack_.empty()) return;
        Frame& top = stack_.back();
        if (top.mapping && top.awaitingKey) {
            top.key = value;
            top.keyLine = line;
            top.awaitingKey = false;
            return;
        }
        if (top.mapping) {
            top.awaitingKey = true;
            if (top.action && !actions_.empty()) {
                Action& a = actions_.back();
                if (top.key == "carrier_frequency") a.carrier = Hertz(value);
                if (top.key == "code" || top.key == "data") {
                    a.hasCode = true;
                    a.code = value;
                    if (!a.pronto) a.problem = "has a code that is not a list of durations (\"" + Shown(value) + "\")";
                }
            } else if (top.key == "name") {
                name_ = Trim(value);
            }
            return;
        }
        if (top.codeList && !actions_.empty()) Duration(actions_.back(), Trim(value));
    }

    static void Duration(Action& a, const std::string& word) {
        if (!a.problem.empty()) return;
        uint64_t d = 0;
        const bool negative = !word.empty() && word[0] == '-';
        if (!formats::ParseUnsigned(negative ? word.substr(1) : word, kMaxDuration, d) || d == 0) {
            a.problem = "has \"" + Shown(word) + "\" among its durations (whole microseconds from 1 to " +
                        std::to_string(kMaxDuration) + ", spaces negative)";
        } else if (a.raw.size() == kMaxKeyDurations) {
            a.problem = "has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
        } else {
            a.raw.push_back(negative ? -static_cast<int32_t>(d) : static_cast<int32_t>(d));
        }
    }

    void TakeAction(const Action& a) {
        ++number_;
        KeySignal key;
        key.Name = a.name.empty() ? "KEY " + std::to_string(number_) : a.name;
        std::string problem = a.problem;
        if (!a.hasCode) {
            problem = a.pronto ? "has no data:" : "has no code:";
        } else if (a.pronto) {
            // The data read as a line of Pronto hex.
            ImportMessages own;
            std::vector<KeyRemote> read = ReadProntoHex("K: " + a.code, path_, own);
            if (!own.Lines.empty()) {
                const std::string& told = own.Lines.front();
                problem = told.substr(told.find(": ", told.find("line 1")) + 2);
                if (const size_t tail = problem.rfind("; the line is left out"); tail != std::string::npos)
                    problem.erase(tail);
            } else if (!read.empty() && !read[0].Keys.empty()) {
                const std::string name = key.Name;
                key = read[0].Keys[0];
                key.Name = name;
            }
        } else if (problem.empty()) {
            // ESPHome's transmitter sends a code without carrier_frequency
            // unmodulated; IR receivers want one, 38 kHz the common.
            const int64_t carrier = a.carrier.value_or(38000);
            if (!CarrierInRange(carrier)) {
                problem = "has no carrier_frequency " + CarrierRange();
            } else if (a.raw.empty()) {
                problem = "has no durations";
            } else {
                key.Frequency = static_cast<int32_t>(carrier);
                key.Once = a.raw;
            }
        }
        if (!problem.empty()) {
            messages_.Add(a.line, "the action of " + Shown(key.Name) + " " + problem + "; it is left out");
            return;
        }
        if (remote_->Keys.size() == kMaxKeys) {
            if (!full_)
                messages_.Add(a.line, "more than " + std::to_string(kMaxKeys) +
                                          " keys in one file; this and the following actions are left out");
            full_ = true;
            return;
        }
        remote_->Keys.push_back(std::move(key));
    }

    const std::string& path_;
    ImportMessages& messages_;
    KeyRemote* remote_ = nullptr;
    std::vector<Frame> stack_;
    std::vector<Action> actions_;  // open, the innermost last
    std::string name_;             // of the last name: met
    int number_ = 0;
    bool full_ = false;
};

}  // namespace

std::vector<KeyRemote> ReadEspHome(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "ESPHome";
    Reader(path, messages).Read(text, remote);
    return {remote};
}

int RecogniseEspHome(const std::string& text) {
    // A line whose key ends in transmit_raw or transmit_pronto.
    formats::LineViews lines(text);
    for (int n = 0; !lines.AtEnd() && n < 100000; ++n) {
        std::string_view line = TrimView(lines.Next());
        while (line.size() >= 2 && line[0] == '-' && line[1] == ' ') line = TrimView(line.substr(2));
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string key(TrimView(line.substr(0, colon)));
        if (EndsWith(key, "transmit_raw") || EndsWith(key, "transmit_pronto")) return 1;
    }
    return 0;
}

}  // namespace corvale
