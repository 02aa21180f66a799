#include "defs/DeviceText.h"

#include <cstdio>

#include "defs/Device.h"
#include "defs/Subroutines.h"

namespace corvale {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr size_t kMaxMendedName = 80;

std::string Number(int64_t value, bool hex) {
    if (!hex || value < 0) return std::to_string(value);
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// `cut`, or the start of the UTF-8 character it falls inside; bytes that
// are no UTF-8 are cut where they are.
size_t Utf8Boundary(const std::string& text, size_t cut) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t start = cut;
    while (start > 0 && cut - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
    const unsigned char lead = byte(start);
    const size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start < cut && start + length > cut ? start : cut;
}

std::string Items(const std::vector<CodeItem>& items, bool hex) {
    std::string out;
    for (const CodeItem& item : items) {
        if (!out.empty()) out += '/';
        if (!item.Protocol.empty()) out += "(" + item.Protocol + "):";
        if (item.Device) out += Number(*item.Device, hex) + ",";
        out += Number(item.Function, hex);
        if (item.Count != 0) out += "," + std::to_string(item.Count);
    }
    return out;
}

}  // namespace

std::string MendName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            out += ' ';
        else if (c == '=')
            out += '_';
        else if (c == '\'' || c == '"')
            out += '`';
        else
            out += c;
    }
    out = Trim(out);
    if (out.size() > kMaxMendedName) out = Trim(out.substr(0, Utf8Boundary(out, kMaxMendedName)));
    if (!out.empty() && out[0] == ';') out[0] = '_';
    return out;
}

std::string KeyCodesText(const KeyCodes& codes, bool hex) {
    std::string out = Items(codes.Once, hex);
    for (const auto& [label, value] : codes.Assignments)
        out += (!value.empty() && value[0] == '[' ? ", " : ",") + label + "=" + value;
    if (!codes.Repeat.empty()) out += ";" + Items(codes.Repeat, hex);
    return out;
}

std::string KeyLineText(const std::string& name, const std::string& codesText) { return name + "=" + codesText; }

KeyCodes LearnedKeyCodes(int number, const std::vector<int32_t>& once, const std::vector<int32_t>& repeat) {
    KeyCodes codes;
    codes.Once.push_back({"", std::nullopt, number, 0});
    codes.Assignments = {{"O", RawList(once)}, {"R", RawList(repeat)}};
    return codes;
}

std::string DeviceFileText(const DeviceHeader& header, const std::vector<std::string>& keyLines) {
    std::string text;
    for (const std::string& comment : header.Comments) text += "' " + comment + kCrLf;
    text += "MANUFACTURER=" + header.Manufacturer + kCrLf + "DEVICE=" + header.Device + kCrLf +
            "MODEL=" + header.Model + kCrLf + "FORMAT=" + header.Format + kCrLf;
    for (const std::string& line : header.ProtocolSettings) text += line + kCrLf;
    if (header.HexNumbers) text += std::string("NUMBERBASE=HEX") + kCrLf;
    if (!header.DeviceCode.empty()) text += "DEVICECODE=" + header.DeviceCode + kCrLf;
    if (!header.Certified.empty()) {
        text += "CERTIFIED=";
        for (size_t i = 0; i < header.Certified.size(); ++i) text += (i > 0 ? ";" : "") + header.Certified[i];
        text += kCrLf;
    }
    text += std::string("[KEYCODES]") + kCrLf;
    for (const std::string& line : keyLines) text += line + kCrLf;
    return text;
}

std::string DeviceFileText(const DeviceFile& device) {
    DeviceHeader header;
    header.Manufacturer = device.Manufacturer;
    header.Device = device.Device;
    header.Model = device.Model;
    header.Format = device.FormatChoice.value_or("");
    header.ProtocolSettings = device.ProtocolSettings;
    const SwitchState& s = device.Switches;
    if (s.SwitchVaries)
        header.DeviceCode =
            s.VaryingSwitch == 1 ? "*/" + std::to_string(s.SecondSwitch) : std::to_string(s.FirstSwitch) + "/*";
    std::string_view certified = device.Certified;
    while (!certified.empty()) {
        const size_t end = certified.find("\r\n");
        header.Certified.emplace_back(certified.substr(0, end));
        certified = end == std::string_view::npos ? std::string_view() : certified.substr(end + 2);
    }
    const std::string format = UpperCase(header.Format);
    std::vector<std::string> lines;
    for (size_t k = 1; k < device.KeyTable.size(); ++k) {
        const KeyEntry& key = device.KeyTable[k];
        if (format == "RAW") {
            lines.push_back(KeyLineText(key.Label, key.RawData));
            continue;
        }
        KeyCodes codes;
        for (size_t i = 0; i < key.Codes.size(); ++i) {
            const KeyCode& code = key.Codes[i];
            (i < key.OnceCount ? codes.Once : codes.Repeat)
                .push_back(
                    {code.Protocol == format ? "" : code.Protocol, code.DeviceCode, code.FunctionCode, code.Count});
        }
        std::string text = KeyCodesText(codes);
        // The assignments as they were written, after the once codes.
        const size_t repeat = text.find(';');
        std::string defines;
        for (const std::string& define : key.KeyDefines) defines += "," + define;
        text.insert(repeat == std::string::npos ? text.size() : repeat, defines);
        lines.push_back(KeyLineText(key.Label, text));
    }
    return DeviceFileText(header, lines);
}

std::string ProtocolBodyText(const ProtocolLines& lines) {
    std::string text;
    for (const std::string& comment : lines.Comments) text += "' " + comment + kCrLf;
    for (const auto& [keyword, value] : lines.Settings) text += keyword + "=" + value + kCrLf;
    for (const std::string& define : lines.Defines) text += "DEFINE " + define + kCrLf;
    text += "FORM=" + lines.Form + kCrLf;
    return text;
}

std::string ProtocolFileText(const std::string& name, const std::string& body) {
    return "PROTOCOL=" + name + kCrLf + body;
}

std::string FieldItem(const std::string& label, int bits) { return label + ":" + std::to_string(bits); }

}  // namespace corvale
