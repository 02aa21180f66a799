#include "formats/globalcache/GlobalCache.h"

#include <cmath>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/WriterSupport.h"

namespace corvale {

namespace {

using formats::Durations;
using formats::Shown;

// What sendir takes.
constexpr int64_t kMinFrequency = 15000;
constexpr int64_t kMaxFrequency = 500000;
constexpr uint64_t kMaxPeriods = 65535;  // of one on or off length
constexpr size_t kMaxNumbers = 520;      // of the on and off lengths
constexpr uint64_t kMaxOffset = 383;
constexpr uint64_t kMaxRepeat = 50;

class GlobalCacheWriter : public formats::TextWriter {
public:
    GlobalCacheWriter(const KeyRemote& remote, Sink sink) : TextWriter(std::move(sink)), frequency_(remote.Frequency) {}

    std::string Add(const KeySignal& key) override {
        if (!formats::HasMark(key.Once) && !formats::HasMark(key.Repeat)) return formats::NoMark(key);
        if (frequency_ < kMinFrequency || frequency_ > kMaxFrequency)
            return "The carrier of " + std::to_string(frequency_) + " Hz is not between " +
                   std::to_string(kMinFrequency) + " and " + std::to_string(kMaxFrequency) +
                   " Hz, those of sendir; the key " + formats::WrittenName(key.Name) + " is not written";
        const double period = 1e6 / frequency_;
        // Each part in pairs of an on and an off length; a repeat part that
        // starts with a space (the gap before each repeat) ends each part
        // with it instead, and a part ending on a mark gets an off length of
        // one period.
        Durations joinedOnce, joinedRepeat;
        Durations once = formats::Alternating(key.Once, joinedOnce);
        Durations repeat = formats::Alternating(key.Repeat, joinedRepeat);
        int64_t lead = 0;
        for (const int32_t d : key.Repeat) {
            if (d > 0) break;
            lead -= d;
        }
        for (Durations* part : {&once, &repeat}) {
            if (part->empty()) continue;
            if (part->back() > 0) part->push_back(-static_cast<int32_t>(std::lround(period)));
            part->back() = static_cast<int32_t>(std::max<int64_t>(part->back() - lead, -INT32_MAX));
        }
        if (once.empty()) once.swap(repeat);
        const size_t offset = repeat.empty() ? 1 : once.size() + 1;
        if (offset > kMaxOffset || once.size() + repeat.size() > kMaxNumbers)
            return "The key " + formats::WrittenName(key.Name) + " has more lengths than sendir takes (" +
                   std::to_string(kMaxNumbers) + " in all, the repeat part starting within the first " +
                   std::to_string(kMaxOffset) + "); it is not written";
        std::string line = names_.Take(formats::LineName(key.Name)) + ": sendir,1:1,1,";
        formats::AppendNumber(line, frequency_);
        line += ",1,";
        formats::AppendNumber(line, static_cast<int64_t>(offset));
        for (const Durations* part : {&once, &repeat}) {
            for (const int32_t d : *part) {
                const double periods = std::nearbyint(std::abs(static_cast<double>(d)) / period);
                if (periods > kMaxPeriods)
                    return "The key " + formats::WrittenName(key.Name) + " has a length of " +
                           std::to_string(std::abs(d)) + " us, more than the " + std::to_string(kMaxPeriods) +
                           " periods of its carrier sendir holds; it is not written";
                line += ',';
                formats::AppendNumber(line, static_cast<int64_t>(std::max(periods, 1.0)));
            }
        }
        text_ += line;
        text_ += '\n';
        Added();
        return {};
    }

private:
    int32_t frequency_;
    formats::UniqueNames names_{false};  // of the lines
};

// Where a line's sendir command starts; npos for none.
size_t CommandAt(std::string_view line) {
    const std::string lower = formats::Lower(std::string(line.substr(0, std::min<size_t>(line.size(), 4096))));
    const size_t at = lower.find("sendir,");
    return at != std::string::npos && (at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1])))
               ? at
               : std::string_view::npos;
}

bool ReadCommand(std::string_view command, KeySignal& key, std::string& problem) {
    std::vector<std::string_view> fields;
    for (size_t at = 0; at <= command.size();) {
        const size_t comma = std::min(command.find(',', at), command.size());
        fields.push_back(TrimView(command.substr(at, comma - at)));
        at = comma + 1;
        if (fields.size() > 6 + kMaxNumbers + 1) break;
    }
    if (fields.size() < 8) {
        problem = "the sendir command has fewer than its five fields and a pair of lengths";
        return false;
    }
    uint64_t frequency = 0, repeat = 0, offset = 0;
    if (!formats::ParseUnsigned(fields[3], kMaxFrequency, frequency) || frequency < kMinFrequency) {
        problem = "the sendir command's frequency \"" + Shown(fields[3]) + "\" is not between " +
                  std::to_string(kMinFrequency) + " and " + std::to_string(kMaxFrequency) + " Hz";
        return false;
    }
    if (!formats::ParseUnsigned(fields[4], kMaxRepeat, repeat) || repeat == 0) {
        problem =
            "the sendir command's repeat \"" + Shown(fields[4]) + "\" is not from 1 to " + std::to_string(kMaxRepeat);
        return false;
    }
    const size_t numbers = fields.size() - 6;
    if (numbers > kMaxNumbers) {
        problem = "the sendir command has more than the " + std::to_string(kMaxNumbers) + " lengths it takes";
        return false;
    }
    if (!formats::ParseUnsigned(fields[5], kMaxOffset, offset) || offset % 2 == 0 || offset > numbers) {
        problem = "the sendir command's offset \"" + Shown(fields[5]) + "\" is not an odd place among its " +
                  std::to_string(numbers) + " lengths";
        return false;
    }
    if (numbers % 2 == 1) {
        problem = "the sendir command's lengths are not pairs of an on and an off length";
        return false;
    }
    const double period = 1e6 / static_cast<double>(frequency);
    Durations lengths;
    for (size_t i = 6; i < fields.size(); ++i) {
        uint64_t periods = 0;
        if (!formats::ParseUnsigned(fields[i], kMaxPeriods, periods) || periods == 0) {
            problem = std::any_of(fields[i].begin(), fields[i].end(),
                                  [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })
                          ? "the sendir command is compressed (letters for pairs met before), which is not read"
                          : "the sendir command has \"" + Shown(fields[i]) +
                                "\" among its lengths (periods of the carrier, from 1 to 65535)";
            return false;
        }
        const auto micro = static_cast<int32_t>(std::lround(static_cast<double>(periods) * period));
        lengths.push_back((i - 6) % 2 == 0 ? micro : -micro);
    }
    // A press sends the whole sequence, then the part from the offset
    // <repeat> - 1 times more; a held key sends that part again.
    key.Frequency = static_cast<int32_t>(frequency);
    const auto from = lengths.begin() + static_cast<ptrdiff_t>(offset - 1);
    key.Once.assign(lengths.begin(), from);
    key.Repeat.assign(from, lengths.end());
    if (key.Once.size() + key.Repeat.size() * repeat > kMaxKeyDurations) {
        problem =
            "the sendir command sends more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
        return false;
    }
    for (uint64_t r = 1; r < repeat; ++r) key.Once.insert(key.Once.end(), key.Repeat.begin(), key.Repeat.end());
    return true;
}

}  // namespace

std::unique_ptr<SignalWriter> MakeGlobalCacheWriter(const KeyRemote& remote, bool, SignalWriter::Sink sink) {
    return std::make_unique<GlobalCacheWriter>(remote, std::move(sink));
}

std::vector<KeyRemote> ReadGlobalCache(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "Global Cache sendir";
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
        std::string problem;
        if (!ReadCommand(line.substr(at), key, problem)) {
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

int RecogniseGlobalCache(const std::string& text) {
    formats::LineViews lines(text);
    for (int n = 0; !lines.AtEnd() && n < 1000; ++n)
        if (CommandAt(lines.Next()) != std::string_view::npos) return 1;
    return 0;
}

}  // namespace corvale
