#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/irdb/Irdb.h"
#include "host/Files.h"

namespace corvale {

namespace {

constexpr std::string_view kHeader = "functionname,protocol,device,subdevice,function";
constexpr uint64_t kMaxCode = 65535;  // the widest code of an IRDB row: NEC1-f16's function

std::string_view TrimField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The lines of the text, a byte-order mark before the first dropped.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsHeader(std::string_view line) {
    line = TrimField(line);
    return line.size() == kHeader.size() && formats::Lower(std::string(line)) == kHeader;
}

// Whether a form line of the protocol sends the label S as bits.
bool FormSendsS(const std::string& protocol) {
    SourceFile file(protocol);
    while (!file.AtEnd()) {
        std::string line = ReadSourceLine(file);
        std::string value = line;
        if (Normalize(GetToken(value, "=")) != "FORM") continue;
        const std::string form = "," + UpperCase(value);
        if (form.find(",S:") != std::string::npos || form.find(",~S:") != std::string::npos) return true;
    }
    return false;
}

// Whether the form sends the device's complement where the NEC family's
// subdevice goes, so that a subdevice of 255-D is what it sends anyway.
bool FormSendsDeviceComplement(const std::string& protocol) {
    return UpperCase(protocol).find("D:8,~D:8") != std::string::npos;
}

}  // namespace

int RecogniseIrdb(const std::string& text) {
    for (std::string_view line : Lines(text))
        if (!TrimField(line).empty()) return IsHeader(line) ? 2 : 0;
    return 0;
}

std::vector<KeyRemote> ReadIrdbCsv(const std::string& text, const std::string& path, ImportMessages& messages,
                                   const ProtocolLookup& lookup) {
    KeyRemote remote;
    // codes/Manufacturer/Type/device,subdevice.csv; a type "Unknown_X" names
    // no type, only X.
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    remote.Manufacturer = p.parent_path().parent_path().filename().string();
    std::string type = p.parent_path().filename().string();
    std::string kind = type;
    constexpr std::string_view kUnknown = "Unknown_";
    if (type.starts_with(kUnknown)) {
        kind = type.substr(kUnknown.size());
        type.clear();
    }
    remote.Type = type;
    remote.Model = kind.empty() ? p.stem().string() : kind + " " + p.stem().string();
    remote.Source = "IRDB CSV";

    struct Known {
        bool found;
        bool sendsS;
        bool complement;
    };
    std::unordered_map<std::string, Known> protocols;  // upper-case name -> what the library has
    const std::vector<std::string_view> lines = Lines(text);
    bool header = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n + 1);
        const std::string_view line = TrimField(lines[n]);
        if (line.empty()) continue;
        if (!header) {
            header = true;
            if (!IsHeader(line)) {
                messages.Add(lineNumber, "the first line is not IRDB's header " + std::string(kHeader));
                return {};
            }
            continue;
        }
        if (remote.Keys.size() >= kMaxKeys) {
            messages.Add(lineNumber, "more than " + std::to_string(kMaxKeys) + " keys; the rest is left out");
            break;
        }
        // The name may hold commas: the last four fields are the code.
        std::string_view fields[4];
        std::string_view rest = line;
        bool complete = true;
        for (int i = 3; i >= 0; --i) {
            const size_t comma = rest.rfind(',');
            if (comma == std::string_view::npos) {
                complete = false;
                break;
            }
            fields[i] = TrimField(rest.substr(comma + 1));
            rest = rest.substr(0, comma);
        }
        if (!complete) {
            messages.Add(lineNumber, "not a row of " + std::string(kHeader) + ": " + std::string(line));
            continue;
        }
        const std::string name(TrimField(rest));
        const std::string protocol(fields[0]);
        uint64_t device = 0, subdevice = 0, function = 0;
        const bool noSubdevice = fields[2] == "-1";
        if (protocol.empty() || !formats::ParseUnsigned(fields[1], kMaxCode, device) ||
            (!noSubdevice && !formats::ParseUnsigned(fields[2], kMaxCode, subdevice)) ||
            !formats::ParseUnsigned(fields[3], kMaxCode, function)) {
            messages.Add(lineNumber, "the row " + std::string(line) +
                                         " is left out: a protocol and device, subdevice (-1: none) and function "
                                         "codes from 0 to " +
                                         std::to_string(kMaxCode) + " are wanted");
            continue;
        }
        const std::string upper = UpperCase(protocol);
        auto known = protocols.find(upper);
        if (known == protocols.end()) {
            const std::optional<std::string> found = lookup(protocol);
            known = protocols
                        .emplace(upper, Known{found.has_value(), found && FormSendsS(*found),
                                              found && FormSendsDeviceComplement(*found)})
                        .first;
        }
        if (!known->second.found) {
            messages.Add(lineNumber, "the protocol " + protocol + " is not in the library; the row " +
                                         std::string(line) + " is left out");
            continue;
        }
        std::string codes = std::to_string(device) + "," + std::to_string(function);
        if (!noSubdevice) {
            if (known->second.sendsS) {
                codes += ",S=" + std::to_string(subdevice);
            } else if (!(known->second.complement && subdevice == 255 - device)) {
                messages.Add(lineNumber, "the library's " + protocol + " sends no subdevice of its own; the row " +
                                             std::string(line) + " is left out");
                continue;
            }
        }
        KeySignal key;
        key.Name = name;
        key.Format = protocol;
        key.Codes = codes;
        remote.Keys.push_back(std::move(key));
    }
    if (!header) {
        messages.Add(0, "the file is empty");
        return {};
    }
    std::vector<KeyRemote> remotes;
    remotes.push_back(std::move(remote));
    return remotes;
}

}  // namespace corvale
