#include "defs/Device.h"

#include <algorithm>

#include "defs/Protocol.h"
#include "defs/Subroutines.h"
#include "defs/TimeBase.h"
#include "host/Files.h"
#include "host/Host.h"

namespace corvale {

// What one read of a device file keeps until its end.
struct DeviceLoad {
    DeviceFile& device;
    const ProtocolLibrary& library;
    Host& host;
    bool raw;  // the format list shows RAW
    bool bigEndian = false;
    bool hex = false;
    int32_t deviceCode = 0;
    // Empty until a FORMAT or PROTOCOL line is read; codes that name no protocol themselves then
    // carry an empty name.
    std::string formatName = {};
    bool inKeys = false;
    PulseFactors factors = {};
};

namespace {

constexpr int16_t kLowSwitch[16] = {0, 2, 8, 10, 4, 6, 12, 14, 1, 3, 9, 11, 5, 7, 13, 15};
constexpr int16_t kHighSwitch[16] = {0, 64, 32, 96, 128, 192, 160, 224, 16, 80, 48, 112, 144, 208, 176, 240};

// The table position of a one-digit hexadecimal setting, -1 for anything else.
int SwitchDigit(const std::string& text) {
    // "10" and empty text end here, so HexDigitValue is given exactly one digit.
    if (text.size() != 1) return -1;
    const char c = text[0];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return HexDigitValue(text);
    return -1;
}

int16_t SwitchSetting(const std::string& text) {
    if (!IsNumberText(text)) throw DefinitionError("The switch setting " + text + " is not a number");
    return ToInteger(LeadingValue(text));
}

// Fills `codes` from a "/"-separated list of code items of the key `key`;
// false when a count is one no key can send (each problem is told).
bool ReadCodeItems(std::string_view rest, std::vector<KeyCode>& codes, const DeviceLoad& load, const std::string& key,
                   int line, const std::string& fileName) {
    bool sent = true;
    while (!rest.empty()) {
        const std::string written = GetToken(rest, "/");
        try {
            KeyCode code;
            std::string_view item = written;
            // Most items name no protocol: without a colon or a quote the
            // item is its own value text, as the split would leave it.
            const bool plain = written.find(':') == std::string::npos && written.find('"') == std::string::npos;
            const std::string head = plain ? std::string() : GetToken(item, ":");
            std::string_view valueText;
            if (plain) {
                code.Protocol = load.formatName;
                valueText = written;
            } else if (!item.empty()) {
                code.Protocol =
                    head.size() >= 1 && head[0] == '(' ? head.substr(1, head.size() >= 2 ? head.size() - 2 : 0) : head;
                valueText = item;
            } else {
                code.Protocol = load.formatName;
                valueText = head;
            }
            ParseKeyCode(valueText, code, load.hex, load.deviceCode, load.bigEndian, load.device.Protocol.RepeatCount);
            // Such a code would send nothing, unnoticed.
            if (code.Count < 0)
                throw CountError("The code of key " + key + " has a negative count (" + std::to_string(code.Count) +
                                 ") and is skipped");
            codes.push_back(std::move(code));
        } catch (const CountError& e) {
            load.host.MsgBox(LineMessage(e.what(), line, fileName, written));
            sent = false;
        } catch (const CorvaleError& e) {
            load.host.MsgBox(LineMessage(e.what(), line, fileName, written));
        }
    }
    return sent;
}

// Whether each "[" of `text` has its "]" before the next "[" or the end.
bool RawListsClosed(std::string_view text) {
    for (size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
        const size_t close = text.find_first_of("[]", open + 1);
        if (close == std::string_view::npos || text[close] == '[') return false;
        open = close;
    }
    return true;
}

void ReadKeyLine(DeviceLoad& load, KeyTable& keys, const std::string& text, int lineNumber,
                 const std::string& fileName) {
    std::string_view rest = text;
    const std::string label = GetToken(rest, "=");
    // A list cut short (a truncated file) would give the key an empty code.
    if (!load.raw && !RawListsClosed(rest))
        throw DefinitionError("The raw data of key " + label + " is not closed with \"]\"; the key is left out");
    KeyEntry& entry = keys.emplace_back();
    entry.Label = label;
    if (load.raw) {
        entry.RawData = rest;
        return;
    }
    std::string line(rest);
    ExtractKeyDefines(line, entry);
    std::string_view repeatText = line;
    const std::string onceText = GetToken(repeatText, ";");
    const bool onceSent = ReadCodeItems(onceText, entry.Codes, load, label, lineNumber, fileName);
    entry.OnceCount = static_cast<uint32_t>(entry.Codes.size());
    const bool repeatSent = ReadCodeItems(repeatText, entry.Codes, load, label, lineNumber, fileName);
    // The rest of such a key (a repeat frame alone) is not the key.
    if (!onceSent || !repeatSent) keys.pop_back();
}

// Returns false when the load is to stop.
bool ReadHeaderLine(DeviceLoad& load, std::string line) {
    DeviceFile& device = load.device;
    Host& host = load.host;
    const std::string keyword = SplitKeyword(line, "=");
    std::string value = line;
    if (keyword == "FORMAT" || keyword == "PROTOCOL") {
        device.ProtocolSettings.clear();
        if (UpperCase(value) == "RAW") {
            device.RawListed = true;
            device.FormatChoice = "RAW";
            device.MissingFormat.clear();
            load.raw = true;
            load.formatName = "RAW";
        } else if (std::optional<ProtocolDef> protocol = load.library.Read(value, host)) {
            device.Protocol = std::move(*protocol);
            device.FormatChoice = device.Protocol.ProtocolName;
            device.MissingFormat.clear();
            load.raw = false;
            load.formatName = UpperCase(value);
        } else {
            host.MsgBox("Format " + value + " is not in Device Library");
            load.formatName.clear();
            // Nothing of the protocol in force before belongs to this device.
            device.Protocol = ProtocolDef{};
            device.MissingFormat = UpperCase(value);
        }
    } else if (keyword == "DEVICECODE") {
        if (value.find('/') == std::string::npos) {
            load.deviceCode = ParseNumber(value, load.hex);
        } else {
            const std::string first = GetToken(value, "/");
            const std::string second = value;
            device.Switches.SwitchVaries = first == "*" || second == "*";
            const int16_t code = DeviceCodeFromSwitches(device.Switches, host, first, second);
            if (code < 0) return false;
            load.deviceCode = code;
        }
    } else if (keyword == "CERTIFIED") {
        device.Certified.clear();
        std::string_view rest = value;
        while (!rest.empty()) {
            device.Certified += GetToken(rest, ";");
            if (!rest.empty()) device.Certified += "\r\n";
        }
    } else if (keyword == "MANUFACTURER") {
        device.Manufacturer = UpperCase(value);
    } else if (keyword == "DEVICE") {
        device.Device = UpperCase(value);
    } else if (keyword == "MODEL") {
        device.Model = UpperCase(value);
    } else if (keyword == "NUMBERBASE") {
        load.hex = UpperCase(value) == "HEX";
    } else if (keyword == "BIGENDIAN") {
        load.bigEndian = UpperCase(value) == "TRUE";
    } else {
        device.ProtocolSettings.push_back(keyword + "=" + value);
        ProtocolDef& protocol = device.Protocol;
        ParseProtocolKeyword(protocol, host, keyword, value, load.factors, true);
        // ONE and ZERO here adjust the protocol in force with its time base.
        const int16_t timeBase = EffectiveTimeBase(protocol.TimeBase);
        if (keyword == "ONE") {
            protocol.OneOn = PulseDuration(load.factors.OneOn, timeBase);
            protocol.OneOff = PulseDuration(load.factors.OneOff, timeBase);
        } else if (keyword == "ZERO") {
            protocol.ZeroOn = PulseDuration(load.factors.ZeroOn, timeBase);
            protocol.ZeroOff = PulseDuration(load.factors.ZeroOff, timeBase);
        }
    }
    return true;
}

}  // namespace

DeviceReader::DeviceReader(SourceFile file, std::string fileName, DeviceReadStart start, const ProtocolLibrary& library,
                           Host& host)
    : file_(std::move(file)), fileName_(std::move(fileName)) {
    device_.Protocol = std::move(start.Protocol);
    device_.Switches = start.Switches;
    device_.Switches.SwitchVaries = false;
    load_.reset(new DeviceLoad{device_, library, host, start.RawFormat});
}

DeviceReader::~DeviceReader() = default;

DeviceReader::Line DeviceReader::ReadLine(KeyTable& keys) {
    DeviceLoad& load = *load_;
    Host& host = load.host;
    const std::string line = ReadSourceLine(file_);
    if (line.find('[') != std::string::npos && Normalize(line) == "[KEYCODES]") {
        load.inKeys = true;
        return Line::Other;
    }
    if (line.empty()) return Line::Other;
    host.MessagePlace(fileName_, file_.LineNumber());
    try {
        if (load.inKeys) {
            ReadKeyLine(load, keys, line, file_.LineNumber(), fileName_);
            return Line::Key;
        }
        if (!ReadHeaderLine(load, line)) {
            device_.Stopped = true;
            return Line::Stop;
        }
    } catch (const CorvaleError& e) {
        host.MsgBox(LineMessage(e.what(), file_.LineNumber(), fileName_, line));
    }
    return load.inKeys ? Line::Key : Line::Other;
}

bool DeviceReader::ReadHeader() {
    while (!load_->inKeys && !file_.AtEnd())
        if (ReadLine(device_.KeyTable) == Line::Stop) return false;
    return true;
}

bool DeviceReader::NextKey(KeyTable& keys) {
    const size_t before = keys.size();
    while (!file_.AtEnd())
        if (ReadLine(keys) == Line::Key && keys.size() > before) return true;
    return false;
}

DeviceFile ReadDeviceFile(std::string text, const std::string& fileName, DeviceReadStart start,
                          const ProtocolLibrary& library, Host& host) {
    // A key a line at most: the table is not moved while it grows.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    DeviceReader reader(SourceFile(std::move(text)), fileName, std::move(start), library, host);
    DeviceFile& device = reader.Device();
    device.KeyTable.reserve(lines + 2);
    if (reader.ReadHeader())
        while (reader.NextKey(device.KeyTable)) {
        }
    return std::move(device);
}

void ExtractKeyDefines(std::string& codes, KeyEntry& entry) {
    // Without assignments, blanks, quotes, a repeat part or a trailing comma
    // the items would be joined back as they are. A plain test of each
    // character: find_first_of calls memchr for every one.
    const auto special = [](char c) { return c == '=' || c == '"' || c == ' ' || c == ';'; };
    if (std::none_of(codes.begin(), codes.end(), special) && (codes.empty() || codes.back() != ',')) return;
    std::string first, tail;
    if (codes.find(';') != std::string::npos) {
        first = GetToken(codes, ";");
        tail = ";" + codes;
    } else {
        first = codes;
    }
    std::string kept;
    std::string_view rest = first;
    while (!rest.empty()) {
        std::string item = GetToken(rest, ",");
        if (item.find('=') != std::string::npos) {
            entry.DefineCount = ToInteger(entry.DefineCount + 1.0);
            entry.KeyDefines.push_back(item);
        } else {
            kept += item + ",";
        }
    }
    if (!kept.empty()) kept.pop_back();
    codes = kept + tail;
}

namespace {

// `text` as a decimal number of one to nine digits and nothing else, which
// ParseNumber reads as the same value.
bool ReadPlainDecimal(std::string_view text, int32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

void ParseKeyCode(std::string_view text, KeyCode& code, bool hex, int32_t deviceCode, bool bigEndian,
                  int16_t repeatCount) {
    // Most items are "device,function" in decimal: read without splitting.
    const size_t comma = text.find(',');
    int32_t device = 0, function = 0;
    if (!hex && comma != std::string_view::npos && ReadPlainDecimal(text.substr(0, comma), device) &&
        ReadPlainDecimal(text.substr(comma + 1), function)) {
        code.DeviceCode = SwapCodeBytes(device, bigEndian);
        code.FunctionCode = SwapCodeBytes(function, bigEndian);
        code.Count = repeatCount != 0 ? repeatCount : int16_t{1};
        return;
    }
    if (text.find(':') != std::string::npos) {
        std::string head = GetToken(text, ":");
        if (!head.empty() && head[0] == '(') head = head.substr(1, head.size() >= 2 ? head.size() - 2 : 0);
        code.Protocol = UpperCase(head);
    }
    const int16_t fields = CountFields(text, ",");
    code.DeviceCode = SwapCodeBytes(ParseNumber(GetToken(text, ","), hex), bigEndian);
    code.FunctionCode = SwapCodeBytes(ParseNumber(GetToken(text, ","), hex), bigEndian);
    try {
        code.Count = ToInteger(ParseNumber(GetToken(text, ","), false));
    } catch (const OverflowError&) {
        throw CountError("Overflow");
    }
    if (fields == 1) {
        code.FunctionCode = code.DeviceCode;
        code.DeviceCode = SwapCodeBytes(deviceCode, bigEndian);
    }
    if (code.Count == 0) code.Count = repeatCount != 0 ? repeatCount : int16_t{1};
}

// Exchanges the two low bytes: 4660 (0x1234) gives 4608 / 256 + 256 * 52 = 18 + 13312 = 13330
// (0x3412). Values up to 255, negative ones included, come back unchanged.
int32_t SwapCodeBytes(int32_t value, bool bigEndian) {
    if (!bigEndian || value <= 255) return value;
    return (value & ~0xFF) / 256 + 256 * (value & 0xFF);
}

int16_t DeviceCodeFromSwitches(SwitchState& switches, Host& host, const std::string& first, const std::string& second) {
    if (first == "*") {
        if (second == "*") {
            host.MsgBox(
                "Varying both switch settings will produce 256 device sets, Not Permitted\n"
                "Loading of device File aborted");
            // No real code is negative, so the caller can take a value below 0 as the order to
            // stop.
            return -1;
        }
        // SwitchSetting may throw, so it runs before the other fields are written.
        switches.SecondSwitch = SwitchSetting(second);
        switches.SwitchVaries = true;
        switches.VaryingSwitch = 1;
        switches.FirstSwitch = 0;
        return 0;
    }
    if (second == "*") {
        switches.FirstSwitch = SwitchSetting(first);
        switches.SwitchVaries = true;
        switches.VaryingSwitch = 2;
        switches.SecondSwitch = 0;
        return 0;
    }
    const int low = SwitchDigit(first), high = SwitchDigit(second);
    // The low table gives 0 to 15 and the high one multiples of 16 up to 240, so the sum stays
    // within 0 to 255. "1" and "2" give 2 + 32 = 34. Text that is not one hexadecimal digit adds
    // 0.
    return static_cast<int16_t>((low < 0 ? 0 : kLowSwitch[low]) + (high < 0 ? 0 : kHighSwitch[high]));
}

}  // namespace corvale
