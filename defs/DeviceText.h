// The library's own syntax written, the inverse of the device and protocol
// readers (defs/Device.h, defs/Protocol.h): key lines, learned key lines,
// device files (.dvc) and protocol files (.irp), lines ended with CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvale {

struct DeviceFile;

// A name the device-file syntax can hold (a key's, a header's, a protocol's),
// recognisably the same: "=" becomes "_", quotes "`", a leading ";" "_",
// control characters blanks; no outer blanks, at most 80 bytes (not cut
// inside a UTF-8 character).
std::string MendName(const std::string& name);

// One code item of a key line: [(PROTOCOL):][device,]function[,count].
struct CodeItem {
    std::string Protocol;           // empty: the device's FORMAT
    std::optional<int64_t> Device;  // nothing: the file's DEVICECODE
    int64_t Function = 0;
    int Count = 0;  // 0: not written (the protocol's REPEAT)
};

// What a key line gives after "NAME=": the once codes, the key's own label
// assignments, and the codes sent while the key is held.
struct KeyCodes {
    std::vector<CodeItem> Once, Repeat;
    std::vector<std::pair<std::string, std::string>> Assignments;  // label, value: "S", "73"; "O", "[9024 -4512]"
};

// The codes' text, numbers in hexadecimal for a NUMBERBASE=HEX file. An
// assignment follows the once codes after a comma, raw data after a comma
// and a blank.
std::string KeyCodesText(const KeyCodes& codes, bool hex = false);
std::string KeyLineText(const std::string& name, const std::string& codesText);
// Raw data: "[9024 -4512 564]".
template <typename Duration>
std::string RawList(const std::vector<Duration>& durations) {
    std::string out = "[";
    out.reserve(durations.size() * 6 + 2);
    for (const Duration d : durations) {
        if (out.size() > 1) out += ' ';
        out += std::to_string(d);
    }
    return out + "]";
}
// A learned key: its own function code `number`, and its durations as the
// raw data of O (sent once) and R (sent while the key is held).
KeyCodes LearnedKeyCodes(int number, const std::vector<int32_t>& once, const std::vector<int32_t>& repeat);

// A device file's header; every line but MANUFACTURER, DEVICE, MODEL and
// FORMAT only when given.
struct DeviceHeader {
    std::vector<std::string> Comments;  // each written after "' "
    std::string Manufacturer, Device, Model, Format;
    bool HexNumbers = false;  // NUMBERBASE=HEX
    std::string DeviceCode;
    std::vector<std::string> Certified;
    std::vector<std::string> ProtocolSettings;  // "DEFINE=S AS 73", after FORMAT
};
std::string DeviceFileText(const DeviceHeader& header, const std::vector<std::string>& keyLines);
// A device as read, written again: its header (the protocol's settings as
// they were written) and its key lines, every code item whole (device,
// function and count, in decimal).
std::string DeviceFileText(const DeviceFile& device);

// The lines of a protocol file after its PROTOCOL line.
struct ProtocolLines {
    std::vector<std::string> Comments;                          // each after "' "
    std::vector<std::pair<std::string, std::string>> Settings;  // "FREQUENCY", "38000"
    std::vector<std::string> Defines;                           // after "DEFINE ": "O = []", "D AS DEVICE"
    std::string Form;
};
std::string ProtocolBodyText(const ProtocolLines& lines);
std::string ProtocolFileText(const std::string& name, const std::string& body);

// Items of a FORM: a field of `bits` bits of a label or of a constant value.
std::string FieldItem(const std::string& label, int bits);

}  // namespace corvale
