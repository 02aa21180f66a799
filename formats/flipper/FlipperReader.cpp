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
    int line = 0;                          // of its name
    int addressLine = 0, commandLine = 0;  // of these fields, where given
    std::string name, type, protocol, address, command, frequency, data;
};

// The byte-order mark some editors put before a UTF-8 text.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A field of four bytes, least significant first ("07 00 00 00"), read as
// the Flipper reads it: of each of the first four words, the first two
// characters as hexadecimal digits; what follows them is not read, so
// "125" is the byte 12. Empty when the field is one.
std::string ReadBytes(const std::string& field, const std::string& text, uint32_t& value) {
    std::istringstream in(text);
    std::string byte;
    value = 0;
    if (Trim(text).empty()) return "no " + field;
    for (int n = 0; n < 4; ++n) {
        uint64_t b = 0;
        if (!(in >> byte) || byte.size() < 2 || !formats::ParseUnsigned(byte.substr(0, 2), 0xFF, b, 16))
            return "\"" + Shown(text) + "\" as its " + field +
                   ", not four bytes of two hexadecimal digits each (least significant first)";
        value |= static_cast<uint32_t>(b) << (8 * n);
    }
    return {};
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

// A fault of a field is told at the field's line (`line`).
bool ReadParsed(const Entry& e, KeySignal& key, std::string& problem, int& line) {
    uint32_t address = 0, command = 0;
    std::string fault = ReadBytes("address", e.address, address);
    if (!fault.empty() && e.addressLine > 0) line = e.addressLine;
    if (fault.empty()) {
        fault = ReadBytes("command", e.command, command);
        if (!fault.empty() && e.commandLine > 0) line = e.commandLine;
    }
    if (!fault.empty()) {
        problem = "the signal " + Shown(e.name) + " has " + fault;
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
    SourceFile file(text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text);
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
            // The Flipper loads no other type of file as a remote.
            if (Normalize(value) != "IRSIGNALSFILE" && Normalize(value) != "IRLIBRARYFILE") {
                messages.Add(file.LineNumber(), "the file type \"" + Shown(value) +
                                                    "\" is not \"IR signals file\"; nothing of the file is imported");
                return {};
            }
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
        else if (key == "ADDRESS") {
            e.address = value;
            e.addressLine = file.LineNumber();
        } else if (key == "COMMAND") {
            e.command = value;
            e.commandLine = file.LineNumber();
        } else if (key == "FREQUENCY")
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
        int line = e.line;
        if (e.type == "RAW")
            ok = ReadRaw(e, key, problem);
        else if (e.type == "PARSED")
            ok = ReadParsed(e, key, problem, line);
        else
            problem = "the signal " + Shown(e.name) + " is neither \"type: raw\" nor \"type: parsed\"";
        if (!ok) {
            messages.Add(line, problem + "; the signal is left out");
            continue;
        }
        remote.Keys.push_back(std::move(key));
    }
    return {remote};
}

int RecogniseFlipper(const std::string& text) {
    // Views: the text of another format is not copied.
    formats::LineViews file(std::string_view(text).substr(text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0));
    while (!file.AtEnd()) {
        const std::string_view line = TrimView(file.Next());
        if (line.empty() || line[0] == '#') continue;
        // The first line that is no comment names the file's type.
        return line.size() >= 9 && formats::Lower(std::string(line.substr(0, 9))) == "filetype:" ? 2 : 0;
    }
    return 0;
}

}  // namespace corvale
