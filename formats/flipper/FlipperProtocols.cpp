#include "formats/flipper/FlipperProtocols.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "defs/Device.h"
#include "defs/DeviceText.h"
#include "defs/Subroutines.h"

namespace corvale {

namespace {

// How an entry's address and command become the key's codes.
enum class Layout {
    Plain,     // device = address, function = command
    Sirc20,    // device = the address's low 5 bits, S = its high 8
    Kaseikyo,  // device = the frame's first three bytes, function = its last three
};

struct Variant {
    const char* protocol;  // as the Flipper writes it
    int addressBits, commandBits;
    const char* format;
    int pressFrames;  // frames of one press: the format's REPEAT
    bool repeatForm;  // the format sends the held frames without a repeat part of the key's own
    Layout layout;
};

// Where the format's frames already are the Flipper's, the bundled one is used.
constexpr Variant kVariants[] = {
    {"NEC", 8, 8, "FLIPPER NEC", 1, true, Layout::Plain},
    {"NECext", 16, 16, "FLIPPER NECEXT", 1, true, Layout::Plain},
    {"NEC42", 13, 8, "FLIPPER NEC42", 1, true, Layout::Plain},
    {"NEC42ext", 26, 16, "FLIPPER NEC42EXT", 1, true, Layout::Plain},
    {"Samsung32", 8, 8, "FLIPPER SAMSUNG32", 1, true, Layout::Plain},
    {"RC5", 5, 6, "FLIPPER RC5", 1, true, Layout::Plain},
    {"RC5X", 5, 7, "FLIPPER RC5X", 1, true, Layout::Plain},
    {"RC6", 8, 8, "FLIPPER RC6", 1, true, Layout::Plain},
    {"SIRC", 5, 7, "SONY12", 3, false, Layout::Plain},
    {"SIRC15", 8, 7, "SONY15", 3, false, Layout::Plain},
    {"SIRC20", 13, 7, "SONY20", 3, false, Layout::Sirc20},
    {"Kaseikyo", 26, 10, "FLIPPER KASEIKYO", 1, true, Layout::Kaseikyo},
    {"RCA", 4, 8, "FLIPPER RCA", 1, true, Layout::Plain},
    {"Pioneer", 8, 8, "FLIPPER PIONEER", 2, true, Layout::Plain},
};

uint32_t Mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1; }

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// The Flipper's six Kaseikyo bytes: maker code, its parity with genre 1,
// genre 2 with the data, the data's top with the id, and their check byte.
void KaseikyoBytes(uint32_t address, uint32_t command, uint8_t bytes[6]) {
    const uint32_t vendor = (address >> 8) & 0xFFFF;
    bytes[0] = static_cast<uint8_t>(vendor & 0xFF);
    bytes[1] = static_cast<uint8_t>(vendor >> 8);
    uint8_t parity = bytes[0] ^ bytes[1];
    parity = (parity & 0xF) ^ (parity >> 4);
    bytes[2] = static_cast<uint8_t>((parity & 0xF) | (((address >> 4) & 0xF) << 4));
    bytes[3] = static_cast<uint8_t>((address & 0xF) | ((command & 0xF) << 4));
    bytes[4] = static_cast<uint8_t>((((address >> 24) & 3) << 6) | (command >> 4));
    bytes[5] = bytes[2] ^ bytes[3] ^ bytes[4];
}

uint32_t Bytes(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16; }

const Variant* FindProtocol(const std::string& protocol) {
    for (const Variant& v : kVariants)
        if (UpperCase(v.protocol) == UpperCase(protocol)) return &v;
    return nullptr;
}

const Variant* FindFormat(const std::string& format) {
    for (const Variant& v : kVariants)
        if (Normalize(v.format) == Normalize(format)) return &v;
    return nullptr;
}

// A plain number of a key line: decimal, or hexadecimal after 0X.
std::optional<uint32_t> Number(const std::string& text) {
    std::string t = Trim(text);
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.erase(0, 2);
        base = 16;
    }
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value > 0x7FFFFFFF) return std::nullopt;
    return value;
}

struct Item {
    uint32_t device = 0, function = 0, count = 0;
};

// One code item, [(format):]device,function[,count], of this format.
std::optional<Item> ParseItem(std::string text, const Variant& v) {
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        std::string prefix = Trim(text.substr(0, colon));
        if (prefix.size() >= 2 && prefix.front() == '(' && prefix.back() == ')')
            prefix = prefix.substr(1, prefix.size() - 2);
        if (Normalize(prefix) != Normalize(v.format)) return std::nullopt;
        text.erase(0, colon + 1);
    }
    std::vector<uint32_t> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const auto n = Number(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!n) return std::nullopt;
        fields.push_back(*n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
    Item item{fields[0], fields[1], fields.size() == 3 ? fields[2] : 0};
    // A count of 0 or none is the format's REPEAT.
    if (item.count == 0) item.count = static_cast<uint32_t>(v.pressFrames);
    return item;
}

// The entry that sends what a key of one code (and one held code, or none)
// with these label assignments sends.
std::optional<FlipperMessage> MessageOf(const Variant& variant, Item once, const Item* repeat,
                                        const std::vector<std::string>& assignments) {
    const Variant* v = &variant;
    std::optional<uint32_t> extension;
    for (const std::string& field : assignments) {
        const size_t equals = field.find('=');
        if (v->layout != Layout::Sirc20 || UpperCase(Trim(field.substr(0, equals))) != "S" || extension)
            return std::nullopt;
        extension = Number(field.substr(equals + 1));
        if (!extension || *extension > 0xFF) return std::nullopt;
    }
    // Without its own S the key would send whatever S an earlier key left.
    if (v->layout == Layout::Sirc20 && !extension) return std::nullopt;

    // A count of 0 is the format's REPEAT.
    if (once.count == 0) once.count = static_cast<uint32_t>(v->pressFrames);
    if (once.device > 0x7FFFFFFF || once.function > 0x7FFFFFFF) return std::nullopt;
    if (once.count != static_cast<uint32_t>(v->pressFrames)) return std::nullopt;
    if (repeat == nullptr) {
        if (!v->repeatForm) return std::nullopt;
    } else {
        const uint32_t count = repeat->count == 0 ? static_cast<uint32_t>(v->pressFrames) : repeat->count;
        if (repeat->device != once.device || repeat->function != once.function || count != 1) return std::nullopt;
    }

    FlipperMessage message{v->protocol, once.device, once.function};
    if (v->layout == Layout::Sirc20) {
        if (once.device > 0x1F) return std::nullopt;
        message.Address = once.device | *extension << 5;
    } else if (v->layout == Layout::Kaseikyo) {
        if (once.device > 0xFFFFFF || once.function > 0xFFFFFF) return std::nullopt;
        const uint32_t d = once.device, f = once.function;
        const uint8_t b2 = (d >> 16) & 0xFF, b3 = f & 0xFF, b4 = (f >> 8) & 0xFF;
        message.Address = (static_cast<uint32_t>(b4 >> 6) << 24) | (d & 0xFFFF) << 8 | (b2 >> 4) << 4 | (b3 & 0xF);
        message.Command = (b3 >> 4) | (b4 & 0x3F) << 4;
        // Parity and check byte must be the ones the Flipper works out.
        uint8_t bytes[6];
        KaseikyoBytes(message.Address, message.Command, bytes);
        if (Bytes(bytes) != d || Bytes(bytes + 3) != f) return std::nullopt;
    }
    if ((message.Address & ~Mask(v->addressBits)) != 0 || (message.Command & ~Mask(v->commandBits)) != 0)
        return std::nullopt;
    return message;
}

}  // namespace

std::optional<FlipperCode> FlipperKeyCode(const std::string& protocol, uint32_t address, uint32_t command,
                                          std::string& error) {
    const Variant* v = FindProtocol(protocol);
    if (v == nullptr) {
        error = "Unknown Flipper protocol " + protocol;
        return std::nullopt;
    }
    const uint32_t addressMask = Mask(v->addressBits), commandMask = Mask(v->commandBits);
    if ((address & ~addressMask) != 0) {
        error = "Address " + Hex(address) + " is out of range for " + v->protocol + " (mask " + Hex(addressMask) + ")";
        return std::nullopt;
    }
    if ((command & ~commandMask) != 0) {
        error = "Command " + Hex(command) + " is out of range for " + v->protocol + " (mask " + Hex(commandMask) + ")";
        return std::nullopt;
    }
    uint32_t device = address, function = command;
    KeyCodes codes;
    if (v->layout == Layout::Sirc20) {
        device = address & 0x1F;
        codes.Assignments.emplace_back("S", std::to_string(address >> 5));
    } else if (v->layout == Layout::Kaseikyo) {
        uint8_t bytes[6];
        KaseikyoBytes(address, command, bytes);
        device = Bytes(bytes);
        function = Bytes(bytes + 3);
    }
    codes.Once.push_back({"", device, function, v->pressFrames});
    codes.Repeat.push_back({"", device, function, 1});
    return FlipperCode{v->format, KeyCodesText(codes)};
}

std::optional<FlipperMessage> FlipperMessageOf(const std::string& format, const std::string& keyCodes) {
    const Variant* v = FindFormat(format);
    if (v == nullptr) return std::nullopt;

    const size_t semicolon = keyCodes.find(';');
    const std::string oncePart = keyCodes.substr(0, semicolon);
    const std::string repeatPart = semicolon == std::string::npos ? "" : Trim(keyCodes.substr(semicolon + 1));

    // Label assignments stand between the once part's commas.
    std::string onceCode;
    std::vector<std::string> assignments;
    size_t start = 0;
    while (start <= oncePart.size()) {
        const size_t comma = oncePart.find(',', start);
        const std::string field =
            oncePart.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (field.find('=') == std::string::npos)
            onceCode += (onceCode.empty() ? "" : ",") + field;
        else
            assignments.push_back(field);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (onceCode.find('/') != std::string::npos || repeatPart.find('/') != std::string::npos) return std::nullopt;

    const auto once = ParseItem(onceCode, *v);
    if (!once) return std::nullopt;
    std::optional<Item> repeat;
    if (!repeatPart.empty()) {
        repeat = ParseItem(repeatPart, *v);
        if (!repeat) return std::nullopt;
    }
    return MessageOf(*v, *once, repeat ? &*repeat : nullptr, assignments);
}

std::optional<FlipperMessage> FlipperMessageOf(const std::string& format, const KeyEntry& key) {
    const Variant* v = FindFormat(format);
    if (v == nullptr || key.OnceCount != 1 || key.Codes.size() > 2) return std::nullopt;
    auto item = [](const KeyCode& code) -> std::optional<Item> {
        if (code.DeviceCode < 0 || code.FunctionCode < 0 || code.Count < 0) return std::nullopt;
        return Item{static_cast<uint32_t>(code.DeviceCode), static_cast<uint32_t>(code.FunctionCode),
                    static_cast<uint32_t>(code.Count)};
    };
    const auto once = item(key.Codes[0]);
    if (!once) return std::nullopt;
    std::optional<Item> repeat;
    if (key.HasRepeat()) {
        repeat = item(key.Codes[1]);
        if (!repeat) return std::nullopt;
    }
    return MessageOf(*v, *once, repeat ? &*repeat : nullptr, key.KeyDefines);
}

bool IsFlipperFormat(const std::string& format) { return FindFormat(format) != nullptr; }

}  // namespace corvale
