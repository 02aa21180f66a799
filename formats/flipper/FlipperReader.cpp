#include <sstream>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/flipper/Flipper.h"
#include "formats/flipper/FlipperProtocols.h"
#include "host/Files.h"

namespace corvale {

namespace {

using formats::Shown;

// One signal of the file, as its lines give it.
struct Entry {
    int line = 0;
    std::string name, type, protocol, address, command, frequency, data;
};

// "07 00 00 00": up to four bytes, least significant first.
bool ReadBytes(const std::string& text, uint32_t& value) {
    std::istringstream in(text);
    std::string byte;
    value = 0;
    int n = 0;
    while (in >> byte) {
        uint64_t b = 0;
        if (n == 4 || byte.size() != 2 || !formats::ParseUnsigned(byte, 0xFF, b, 16)) return false;
        value |= static_cast<uint32_t>(b) << (8 * n++);
    }
    return n > 0;
}

bool ReadRaw(const Entry& e, KeySignal& key, std::string& problem) {
    uint64_t frequency = 0;
    if (!formats::ParseUnsigned(Trim(e.frequency), kMaxCarrier, frequency) ||
        !CarrierInRange(static_cast<int64_t>(frequency))) {
        problem = "the raw signal " + Shown(e.name) + " has no frequency " + CarrierRange();
        return false;
    }
    key.Frequency = static_cast<int32_t>(frequency);
    std::istringstream in(e.data);
    std::string word;
    bool mark = true;
    while (in >> word) {
        uint64_t d = 0;
        if (!formats::ParseUnsigned(word, kMaxDuration, d)) {
            problem = "the raw signal " + Shown(e.name) + " has \"" + Shown(word) + "\" among its durations (whole " +
                      "microseconds up to " + std::to_string(kMaxDuration) + ")";
            return false;
        }
        // A length of 0 is no mark nor space: the signal was not learned.
        if (d == 0) {
            problem = "the raw signal " + Shown(e.name) + " has a duration of 0";
            return false;
        }
        if (key.Once.size() == kMaxKeyDurations) {
            problem = "the raw signal " + Shown(e.name) + " has more than the " + std::to_string(kMaxKeyDurations) +
                      " durations a code can hold";
            return false;
        }
        key.Once.push_back(mark ? static_cast<int32_t>(d) : -static_cast<int32_t>(d));
        mark = !mark;
    }
    if (key.Once.empty()) {
        problem = "the raw signal " + Shown(e.name) + " has no durations";
        return false;
    }
    return true;
}

bool ReadParsed(const Entry& e, KeySignal& key, std::string& problem) {
    uint32_t address = 0, command = 0;
    if (!ReadBytes(e.address, address) || !ReadBytes(e.command, command)) {
        problem = "the signal " + Shown(e.name) + " has no address and command of up to four bytes (\"07 00 00 00\")";
        return false;
    }
    std::string error;
    const std::optional<FlipperCode> code = FlipperKeyCode(Trim(e.protocol), address, command, error);
    if (!code) {
        problem = error;
        return false;
    }
    key.Format = code->Format;
    key.Codes = code->KeyCodes;
    return true;
}

}  // namespace

std::vector<KeyRemote> ReadFlipperFile(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "Flipper IR signals";
    SourceFile file(text);
    std::vector<Entry> entries;
    bool header = false;
    while (!file.AtEnd()) {
        const std::string line = Trim(file.ReadLine());
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            messages.Add(file.LineNumber(), "\"" + Shown(line) + "\" is not a \"key: value\" line; it is left out");
            continue;
        }
        const std::string key = Normalize(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "FILETYPE") {
            header = true;
            if (Normalize(value) != "IRSIGNALSFILE" && Normalize(value) != "IRLIBRARYFILE")
                messages.Add(file.LineNumber(), "the file type " + Shown(value) + " is not an IR signals file");
            continue;
        }
        if (key == "VERSION") continue;
        if (key == "NAME") {
            if (entries.size() == kMaxKeys) {
                messages.Add(file.LineNumber(), "more than " + std::to_string(kMaxKeys) +
                                                    " signals in one file; this and the following ones are left out");
                break;
            }
            entries.push_back(Entry{});
            entries.back().line = file.LineNumber();
            entries.back().name = value;
            continue;
        }
        if (entries.empty()) {
            messages.Add(file.LineNumber(), "\"" + Shown(line) + "\" comes before the first \"name:\" line");
            continue;
        }
        Entry& e = entries.back();
        if (key == "TYPE")
            e.type = Normalize(value);
        else if (key == "PROTOCOL")
            e.protocol = value;
        else if (key == "ADDRESS")
            e.address = value;
        else if (key == "COMMAND")
            e.command = value;
        else if (key == "FREQUENCY")
            e.frequency = value;
        else if (key == "DATA")
            e.data = value;
        else if (key != "DUTYCYCLE" && key != "DUTY_CYCLE")
            messages.Add(file.LineNumber(), "the line \"" + Shown(line) + "\" is not part of a signal");
    }
    if (!header) messages.Add(1, "the file has no \"Filetype: IR signals file\" line");
    for (const Entry& e : entries) {
        KeySignal key;
        key.Name = e.name;
        std::string problem;
        bool ok = false;
        if (e.type == "RAW")
            ok = ReadRaw(e, key, problem);
        else if (e.type == "PARSED")
            ok = ReadParsed(e, key, problem);
        else
            problem = "the signal " + Shown(e.name) + " is neither \"type: raw\" nor \"type: parsed\"";
        if (!ok) {
            messages.Add(e.line, problem + "; the signal is left out");
            continue;
        }
        remote.Keys.push_back(std::move(key));
    }
    return {remote};
}

int RecogniseFlipper(const std::string& text) {
    formats::LineViews file(text);  // views: the text of another format is not copied
    while (!file.AtEnd()) {
        const std::string_view line = TrimView(file.Next());
        if (line.empty()) continue;
        // The first line names the file's type.
        return line.size() >= 9 && formats::Lower(std::string(line.substr(0, 9))) == "filetype:" ? 2 : 0;
    }
    return 0;
}

}  // namespace corvale
