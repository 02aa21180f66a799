#include "formats/tasmota/Tasmota.h"

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/WriterSupport.h"
#include "formats/smartir/SmartIr.h"

namespace corvale {

namespace {

using formats::Shown;

constexpr size_t kLetters = 26;  // Tasmota's table of lengths met

}  // namespace

std::string TasmotaParameters(const KeySignal& key, int32_t frequency, bool compact, std::string& problem) {
    if (!formats::HasMark(RawPart(key))) {
        problem = formats::NoMark(key);
        return {};
    }
    if (!CarrierInRange(frequency)) {
        problem = formats::CarrierLeftOut(key, frequency);
        return {};
    }
    if (frequency > kTasmotaMaxValue) {
        problem = "The carrier of " + std::to_string(frequency) + " Hz is more than the " +
                  std::to_string(kTasmotaMaxValue) + " Hz Tasmota's IRsend takes; the key " +
                  formats::WrittenName(key.Name) + " is not written";
        return {};
    }
    formats::Durations joined;
    const formats::Durations& durations = formats::Alternating(RawPart(key), joined);
    std::string out;
    formats::AppendNumber(out, frequency);
    out += ',';
    std::vector<int32_t> table;  // as Tasmota's reader fills it
    bool first = true;
    const auto put = [&](int32_t value, bool space) {
        if (!compact) {
            if (!first) out += ',';
            formats::AppendNumber(out, value);
        } else if (const auto at = std::find(table.begin(), table.end(), value); value != 0 && at != table.end()) {
            const char letter = static_cast<char>('A' + (at - table.begin()));
            out += space ? static_cast<char>(letter - 'A' + 'a') : letter;
        } else {
            out += space ? '-' : '+';
            formats::AppendNumber(out, value);
            if (value != 0 && table.size() < kLetters) table.push_back(value);
        }
        first = false;
    };
    for (const int32_t d : durations) {
        // A length past 16 bits goes as lengths of at most 65535 us with
        // ones of 0 between, which send nothing: the neighbours join.
        const bool space = d < 0;
        int32_t length = space ? -d : d;
        while (length > kTasmotaMaxValue) {
            put(kTasmotaMaxValue, space);
            put(0, !space);
            length -= kTasmotaMaxValue;
        }
        put(length, space);
    }
    return out;
}

namespace {

class TasmotaWriter : public formats::TextWriter {
public:
    TasmotaWriter(const KeyRemote& remote, bool compact, Sink sink)
        : TextWriter(std::move(sink)), frequency_(remote.Frequency), compact_(compact) {}

    std::string Add(const KeySignal& key) override {
        std::string problem;
        const std::string parameters = TasmotaParameters(key, frequency_, compact_, problem);
        if (!problem.empty()) return problem;
        text_ += names_.Take(formats::LineName(key.Name));
        text_ += ": IRsend ";
        text_ += parameters;
        text_ += '\n';
        Added();
        return {};
    }

private:
    int32_t frequency_;
    bool compact_;
    formats::UniqueNames names_{false};  // of the lines
};

std::unique_ptr<SignalWriter> MakeWriter(const KeyRemote& remote, bool compact, bool smartIr, SignalWriter::Sink sink) {
    if (!smartIr) return std::make_unique<TasmotaWriter>(remote, compact, std::move(sink));
    const int32_t frequency = remote.Frequency;
    return MakeSmartIrWriter(
        remote, {"MQTT", "Raw"},
        [frequency, compact](const KeySignal& key, std::string& problem) {
            return TasmotaParameters(key, frequency, compact, problem);
        },
        std::move(sink));
}

}  // namespace

std::unique_ptr<SignalWriter> MakeTasmotaWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink) {
    return MakeWriter(remote, false, smartIr, std::move(sink));
}

std::unique_ptr<SignalWriter> MakeTasmotaCompactWriter(const KeyRemote& remote, bool smartIr, SignalWriter::Sink sink) {
    return MakeWriter(remote, true, smartIr, std::move(sink));
}

bool ReadTasmotaRaw(std::string_view parameters, int times, KeySignal& key, std::string& problem) {
    key.Once.clear();
    parameters = TrimView(parameters);
    if (!parameters.empty() && parameters.front() == '{') {
        problem = "IRsend's JSON form names a protocol and bits, not durations";
        return false;
    }
    const size_t comma = parameters.find(',');
    const std::string first = formats::Lower(Trim(parameters.substr(0, comma)));
    if (first == "raw" || first == "gc") {
        problem = "IRsend's " + first + " form is not read (only its durations, standard or compact)";
        return false;
    }
    uint64_t frequency = 0;
    if (comma == std::string_view::npos || !formats::ParseUnsigned(first, kTasmotaMaxValue, frequency)) {
        problem = "IRsend's parameters do not start with a carrier in hertz and a comma";
        return false;
    }
    // 0 is Tasmota's default of 38 kHz.
    key.Frequency = frequency == 0 ? 38000 : static_cast<int32_t>(frequency);
    if (!CarrierInRange(key.Frequency)) {
        problem = "IRsend's carrier of " + std::to_string(key.Frequency) + " Hz is not " + CarrierRange();
        return false;
    }
    const std::string_view rest = parameters.substr(comma + 1);
    // Commas after the first: the standard form; none, the compact one.
    const bool compact = rest.find(',') == std::string_view::npos;
    std::vector<int32_t> table;
    size_t i = 0;
    std::vector<int32_t> once;
    while (i < rest.size()) {
        const char c = rest[i];
        if (c == ',' || c == '+' || c == '-' || c == ' ') {
            ++i;
            continue;
        }
        int64_t value = 0;
        if (c >= '0' && c <= '9') {
            size_t end = i;
            while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
            uint64_t parsed = 0;
            if (!formats::ParseUnsigned(rest.substr(i, end - i), kTasmotaMaxValue, parsed)) {
                problem = "IRsend's value " + Shown(rest.substr(i, end - i)) + " is more than the " +
                          std::to_string(kTasmotaMaxValue) + " us Tasmota holds";
                return false;
            }
            value = static_cast<int64_t>(parsed);
            if (compact && value != 0 && table.size() < kLetters) table.push_back(static_cast<int32_t>(value));
            i = end;
        } else if (compact && std::isalpha(static_cast<unsigned char>(c))) {
            const size_t at = static_cast<size_t>(std::toupper(static_cast<unsigned char>(c)) - 'A');
            if (at >= table.size()) {
                problem = std::string("IRsend's letter ") + c + " stands for no length met before it";
                return false;
            }
            value = table[at];
            ++i;
        } else {
            problem = "IRsend's parameters have \"" + std::string(1, c) + "\" among the durations";
            return false;
        }
        if (once.size() == 2 * kMaxKeyDurations) {
            problem = "IRsend has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
            return false;
        }
        // Sent marks and spaces in turn, whatever the signs say.
        once.push_back(once.size() % 2 == 0 ? static_cast<int32_t>(value) : -static_cast<int32_t>(value));
    }
    // A length of 0 sends nothing: its neighbours are one length.
    formats::Durations joined;
    once = formats::Alternating(once, joined);
    if (once.empty() || once.size() > kMaxKeyDurations) {
        problem = once.empty()
                      ? "IRsend has no durations"
                      : "IRsend has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
        return false;
    }
    if (once.size() * static_cast<size_t>(times) > kMaxKeyDurations) {
        problem = "IRsend has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
        return false;
    }
    for (int t = 0; t < times; ++t) key.Once.insert(key.Once.end(), once.begin(), once.end());
    return true;
}

namespace {

// Where a line's IRsend command starts; npos for none.
size_t CommandAt(std::string_view line) {
    const std::string lower = formats::Lower(std::string(line.substr(0, std::min<size_t>(line.size(), 4096))));
    for (size_t at = lower.find("irsend"); at != std::string::npos; at = lower.find("irsend", at + 1)) {
        size_t end = at + 6;
        while (end < lower.size() && std::isdigit(static_cast<unsigned char>(lower[end]))) ++end;
        if ((at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]))) && end < lower.size() &&
            lower[end] == ' ')
            return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<KeyRemote> ReadTasmota(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "Tasmota";
    formats::LineViews lines(text);
    int number = 0;
    while (!lines.AtEnd()) {
        const std::string_view line = TrimView(lines.Next());
        if (line.empty() || line[0] == '#') continue;
        const size_t at = CommandAt(line);
        if (at == std::string_view::npos) continue;
        KeySignal key;
        std::string name = Trim(line.substr(0, at));
        if (!name.empty() && (name.back() == ':' || name.back() == '\t')) name.pop_back();
        key.Name = Trim(name);
        ++number;
        if (key.Name.empty()) key.Name = "KEY " + std::to_string(number);
        // IRsend<x> sends the code x times.
        size_t end = at + 6;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
        uint64_t times = 1;
        if (end > at + 6 && (!formats::ParseUnsigned(line.substr(at + 6, end - at - 6), 100, times) || times == 0))
            times = 1;
        std::string problem;
        if (!ReadTasmotaRaw(line.substr(end), static_cast<int>(times), key, problem)) {
            messages.Add(lines.LineNumber(), problem + "; the line is left out");
            continue;
        }
        if (remote.Keys.size() == kMaxKeys) {
            messages.Add(lines.LineNumber(), "more than " + std::to_string(kMaxKeys) +
                                                 " keys in one file; this and the following lines are left out");
            break;
        }
        remote.Keys.push_back(std::move(key));
    }
    return {remote};
}

int RecogniseTasmota(const std::string& text) {
    formats::LineViews lines(text);
    for (int n = 0; !lines.AtEnd() && n < 1000; ++n)
        if (CommandAt(lines.Next()) != std::string_view::npos) return 1;
    return 0;
}

}  // namespace corvale
