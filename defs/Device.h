// The device file reader and the key table of the device loaded last.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "defs/Errors.h"
#include "defs/Protocol.h"
#include "host/Files.h"

namespace corvale {

class Host;
struct ProtocolLibrary;
struct DeviceLoad;

struct KeyCode {
    std::string Protocol;
    int32_t DeviceCode = 0;
    int32_t FunctionCode = 0;
    int16_t Count = 0;  // never 0 after reading
};

// A key line as read: its codes and label assignments in the line's order.
// A large device's table is most of a run's memory, so a key holds one
// array of codes: the once codes, then the line's own repeat codes.
struct KeyEntry {
    std::string Label;
    std::string RawData;
    std::vector<KeyCode> Codes;
    // Empty when the line assigns no labels.
    std::vector<std::string> KeyDefines;
    uint32_t OnceCount = 0;  // the first OnceCount codes are the once codes
    int16_t DefineCount = 0;

    std::span<KeyCode> OnceCodes() { return {Codes.data(), OnceCount}; }
    std::span<const KeyCode> OnceCodes() const { return {Codes.data(), OnceCount}; }
    // The line's own repeat codes; empty when it gives none.
    std::span<KeyCode> RepeatCodes() { return std::span<KeyCode>(Codes).subspan(OnceCount); }
    std::span<const KeyCode> RepeatCodes() const { return std::span<const KeyCode>(Codes).subspan(OnceCount); }
    bool HasRepeat() const { return Codes.size() > OnceCount; }
};

using KeyTable = std::vector<KeyEntry>;

// Devices whose device code is set by two switches, one of them varied.
struct SwitchState {
    bool SwitchVaries = false;
    int16_t VaryingSwitch = 0;  // 1: the first switch varies, 2: the second
    int16_t FirstSwitch = 0;
    int16_t SecondSwitch = 0;
};

// What a device file's lines start from: the protocol and format in force.
struct DeviceReadStart {
    ProtocolDef Protocol;
    bool RawFormat = false;  // the format list shows RAW
    SwitchState Switches;
};

// A device file as read.
struct DeviceFile {
    std::string Manufacturer, Device, Model;
    std::string Certified;  // its lines joined by CR LF
    // The protocol in force after the file's FORMAT and protocol lines.
    ProtocolDef Protocol;
    bool RawListed = false;  // a FORMAT=RAW line puts RAW into the format list
    // The format list's choice after the read: RAW, a protocol's name, or
    // nothing when no FORMAT line changed it.
    std::optional<std::string> FormatChoice;
    // The name of a FORMAT line that no protocol file has (the last word).
    std::string MissingFormat;
    // The header lines after the last FORMAT line that set its protocol's
    // keywords (DEFINE=, ONE= ...), as written: what writing the file again
    // needs of them.
    std::vector<std::string> ProtocolSettings;
    corvale::KeyTable KeyTable = corvale::KeyTable(1);
    SwitchState Switches;
    bool Stopped = false;  // the load was aborted; the device is not chosen
};

// The device of a file's text; every problem is reported through `host`
// with the file name and line.
DeviceFile ReadDeviceFile(std::string text, const std::string& fileName, DeviceReadStart start,
                          const ProtocolLibrary& library, Host& host);

// The same reading a line at a time, for a run that takes each key as it is
// read and keeps none (ReadDeviceFile is this reader keeping every key):
// ReadHeader reads the lines before the first key, NextKey each key after.
class DeviceReader {
public:
    DeviceReader(SourceFile file, std::string fileName, DeviceReadStart start, const ProtocolLibrary& library,
                 Host& host);
    ~DeviceReader();
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

    // The device as read so far; after ReadHeader all of it but its keys,
    // which it holds only as NextKey gives them.
    DeviceFile& Device() { return device_; }
    // False when the load stops (the device is then Stopped).
    bool ReadHeader();
    // Reads up to the next key line and appends its key to `keys`; false
    // at the end of the file.
    bool NextKey(KeyTable& keys);
    const SourceFile& File() const { return file_; }

private:
    enum class Line { Other, Key, Stop };
    Line ReadLine(KeyTable& keys);

    DeviceFile device_;
    SourceFile file_;
    std::string fileName_;
    std::unique_ptr<DeviceLoad> load_;
};

// A code's count that no key can send: negative, or more than an Integer
// holds. The code's key is left out.
class CountError : public CorvaleError {
public:
    using CorvaleError::CorvaleError;
};

void ExtractKeyDefines(std::string& codes, KeyEntry& entry);
// Throws CountError for a count beyond an Integer, OverflowError for a code
// beyond a Long.
void ParseKeyCode(std::string_view text, KeyCode& code, bool hex, int32_t deviceCode, bool bigEndian,
                  int16_t repeatCount);
int32_t SwapCodeBytes(int32_t value, bool bigEndian);
// 0 when one switch varies, -1 (after the message) when both do.
int16_t DeviceCodeFromSwitches(SwitchState& switches, Host& host, const std::string& first, const std::string& second);

}  // namespace corvale
