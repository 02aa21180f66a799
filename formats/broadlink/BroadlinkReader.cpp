#include <cmath>
#include <nlohmann/json.hpp>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/broadlink/Broadlink.h"

namespace corvale {

namespace {

using formats::Shown;

constexpr double kTick = 32.84;  // microseconds, as python-broadlink counts
constexpr uint8_t kIrPacket = 0x26;

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsHex(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    if (text.empty() || text.size() % 4 == 1) return false;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = Base64Value(c);
        if (v < 0) return false;
        bits = (bits << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return true;
}

bool BroadlinkDurations(const std::vector<uint8_t>& packet, std::vector<int32_t>& durations, std::string& problem) {
    durations.clear();
    if (packet.size() < 4) {
        problem = "the Broadlink code is shorter than its four bytes of header";
        return false;
    }
    if (packet[0] != kIrPacket) {
        problem = packet[0] == 0xB2 || packet[0] == 0xD7 || packet[0] == 0xB4 || packet[0] == 0xB1
                      ? "the Broadlink code is a radio code, not an infrared one"
                      : "the Broadlink code does not start with 0x26, the mark of an infrared code";
        return false;
    }
    const size_t end = 4 + (packet[2] | static_cast<size_t>(packet[3]) << 8);
    if (end > packet.size()) {
        problem = "the Broadlink code announces " + std::to_string(end - 4) + " bytes of durations but has " +
                  std::to_string(packet.size() - 4);
        return false;
    }
    // A value of 0 announces two bytes, big-endian (read past the count as
    // python-broadlink reads them).
    std::vector<int32_t> once;
    for (size_t i = 4; i < end; ++i) {
        uint32_t ticks = packet[i];
        if (ticks == 0) {
            if (i + 2 >= packet.size()) {
                problem = "the Broadlink code ends within a long duration";
                return false;
            }
            ticks = static_cast<uint32_t>(packet[i + 1]) << 8 | packet[i + 2];
            i += 2;
        }
        if (ticks == 0) {
            problem = "the Broadlink code has a duration of 0";
            return false;
        }
        const auto micro = static_cast<int32_t>(std::lround(ticks * kTick));
        once.push_back(once.size() % 2 == 0 ? micro : -micro);
    }
    if (once.empty()) {
        problem = "the Broadlink code has no durations";
        return false;
    }
    // The repeat byte sends the code that many times more.
    const size_t times = 1 + static_cast<size_t>(packet[1]);
    if (once.size() * times > kMaxKeyDurations) {
        problem =
            "the Broadlink code has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
        return false;
    }
    for (size_t t = 0; t < times; ++t) durations.insert(durations.end(), once.begin(), once.end());
    return true;
}

bool BroadlinkCode(std::string_view code, std::vector<uint8_t>& packet, std::string& problem) {
    if (code.size() >= 4 && formats::Lower(std::string(code.substr(0, 4))) == "b64:") code.remove_prefix(4);
    // Hexadecimal digits of a packet start "26"; base64 of one starts "Jg".
    if (IsHex(code) && code.size() % 2 == 0 && code.size() >= 8) {
        packet.clear();
        for (size_t i = 0; i < code.size(); i += 2)
            packet.push_back(static_cast<uint8_t>(std::stoul(std::string(code.substr(i, 2)), nullptr, 16)));
        return true;
    }
    if (DecodeBase64(code, packet)) return true;
    problem = "\"" + Shown(code) + "\" is neither base64 nor hexadecimal digits of a Broadlink code";
    return false;
}

namespace {

// A line's name and code: the code is its last word, "b64:" and all; what
// comes before it, without a closing ":", is the name.
void SplitLine(std::string_view line, std::string& name, std::string_view& code) {
    const size_t last = line.find_last_of(" \t");
    code = last == std::string_view::npos ? line : line.substr(last + 1);
    std::string_view before = last == std::string_view::npos ? std::string_view() : line.substr(0, last);
    // "NAME:code", without a blank: the code after the last colon that is not b64's.
    const size_t b64 = formats::Lower(std::string(code)).find("b64:");
    const size_t colon = b64 != std::string::npos ? b64 : code.find_last_of(':');
    if (colon != std::string_view::npos && colon > 0) {
        const std::string_view head = code.substr(0, colon);
        before =
            before.empty() ? head : std::string_view(before.data(), static_cast<size_t>(head.end() - before.data()));
        code.remove_prefix(b64 != std::string::npos ? colon : colon + 1);
    }
    std::string trimmed = Trim(before);
    if (!trimmed.empty() && (trimmed.back() == ':' || trimmed.back() == '\t')) trimmed.pop_back();
    name = Trim(trimmed);
}

}  // namespace

std::vector<KeyRemote> ReadBroadlink(const std::string& text, const std::string& path, ImportMessages& messages) {
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "Broadlink";
    formats::LineViews lines(text);
    std::vector<uint8_t> packet;
    int number = 0;
    while (!lines.AtEnd()) {
        const std::string_view line = TrimView(lines.Next());
        if (line.empty() || line[0] == '#') continue;
        KeySignal key;
        std::string_view code;
        SplitLine(line, key.Name, code);
        ++number;
        if (key.Name.empty()) key.Name = "KEY " + std::to_string(number);
        key.Frequency = kBroadlinkCarrier;
        std::string problem;
        if (!BroadlinkCode(code, packet, problem) || !BroadlinkDurations(packet, key.Once, problem)) {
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

int RecogniseBroadlink(const std::string& text) {
    formats::LineViews lines(text);
    std::vector<uint8_t> packet;
    std::vector<int32_t> durations;
    for (int n = 0; !lines.AtEnd() && n < 1000; ++n) {
        const std::string_view line = TrimView(lines.Next());
        if (line.empty() || line[0] == '#') continue;
        std::string name, problem;
        std::string_view code;
        SplitLine(line, name, code);
        if (code.size() < 8 || code.size() > 200000) continue;
        if (BroadlinkCode(code, packet, problem) && BroadlinkDurations(packet, durations, problem)) return 1;
    }
    return 0;
}

namespace {

using Json = nlohmann::ordered_json;

// "broadlink_remote_<mac>_codes", the key of Home Assistant's store.
bool IsCodesKey(const std::string& key) {
    const std::string head = "broadlink_remote_", tail = "_codes";
    return key.size() > head.size() + tail.size() && key.compare(0, head.size(), head) == 0 &&
           key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<KeyRemote> ReadHomeAssistantCodes(const std::string& text, const std::string& path,
                                              ImportMessages& messages) {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("data") || !json["data"].is_object()) {
        messages.Add(0, "is not Home Assistant's stored codes (a JSON object with the devices under \"data\")");
        return {};
    }
    std::vector<KeyRemote> remotes;
    std::vector<uint8_t> packet;
    for (const auto& [device, commands] : json["data"].items()) {
        KeyRemote& remote = remotes.emplace_back();
        formats::HeaderFromPath(path, remote);
        // One remote per device of Home Assistant's; the file's place says
        // nothing of what the device is.
        remote.Manufacturer.clear();
        remote.Type.clear();
        remote.Model = device;
        remote.Source = "Home Assistant";
        if (!commands.is_object()) {
            messages.Add(0, "the device " + Shown(device) + " has no object of commands; it is left out");
            continue;
        }
        for (const auto& [command, value] : commands.items()) {
            // A list is a toggle: each send_command sends the next of its
            // first two codes in turn (one flag per device switches between them).
            std::vector<std::pair<std::string, const Json*>> codes;
            if (value.is_array()) {
                for (size_t i = 0; i < value.size() && i < 2; ++i)
                    codes.emplace_back(i == 0 ? command : command + " (alternative)", &value[i]);
                if (value.size() > 2)
                    messages.Add(0, "the command " + Shown(command) + " of the device " + Shown(device) + " has " +
                                        std::to_string(value.size()) +
                                        " codes, of which Home Assistant sends only the first two; the rest are "
                                        "left out");
            } else {
                codes.emplace_back(command, &value);
            }
            for (const auto& [name, code] : codes) {
                KeySignal key;
                key.Name = name;
                key.Frequency = kBroadlinkCarrier;
                std::string problem = code->is_string() ? "" : "the Broadlink code is not text";
                if (problem.empty() && BroadlinkCode(code->get<std::string>(), packet, problem) &&
                    BroadlinkDurations(packet, key.Once, problem)) {
                    if (remote.Keys.size() == kMaxKeys) {
                        messages.Add(0, "the device " + Shown(device) + " has more than " + std::to_string(kMaxKeys) +
                                            " commands; the rest are left out");
                        break;
                    }
                    remote.Keys.push_back(std::move(key));
                    continue;
                }
                messages.Add(0, "the command " + Shown(name) + " of the device " + Shown(device) + ": " + problem +
                                    "; it is left out");
            }
        }
    }
    return remotes;
}

int RecogniseHomeAssistantCodes(const std::string& text) {
    // The store's key comes before its data; the head of the file is enough.
    const std::string_view head = std::string_view(text).substr(0, 4096);
    const size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || head[first] != '{') return 0;
    const size_t at = head.find("\"broadlink_remote_");
    if (at == std::string_view::npos) return 0;
    const size_t close = head.find('"', at + 1);
    return close != std::string_view::npos && IsCodesKey(std::string(head.substr(at + 1, close - at - 1))) ? 2 : 0;
}

}  // namespace corvale
