#include "formats/smartir/SmartIr.h"

#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "defs/Subroutines.h"
#include "formats/ReaderSupport.h"
#include "formats/WriterSupport.h"
#include "formats/broadlink/Broadlink.h"
#include "formats/tasmota/Tasmota.h"

namespace corvale {

namespace {

using Json = nlohmann::ordered_json;

// A name as the table below spells it: upper case, without blanks, "_", "."
// and "/", and without a "-" inside a word ("VOLUME-UP"); a trailing "-" or
// "+" stays, it says the direction ("VOL-").
std::string Spelled(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ' ' || c == '_' || c == '.' || c == '/' || c == '\t') continue;
        if (c == '-' && i + 1 < name.size() && std::isalnum(static_cast<unsigned char>(name[i + 1]))) continue;
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

bool Among(const std::string& spelled, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (spelled == name) return true;
    return false;
}

}  // namespace

SmartIrPlace SmartIrPlaceOf(const std::string& keyName) {
    const std::string s = Spelled(keyName);
    if (Among(s, {"POWER", "PWR", "POWERTOGGLE", "ONOFF", "STANDBYON"})) return {"", false, true};
    if (Among(s, {"ON", "POWERON", "PWRON"})) return {"on"};
    if (Among(s, {"OFF", "POWEROFF", "PWROFF", "STANDBY"})) return {"off"};
    if (Among(s, {"VOL+", "VOLUP", "VOLUME+", "VOLUMEUP", "V+"})) return {"volumeUp"};
    if (Among(s, {"VOL-", "VOLDOWN", "VOLDN", "VOLUME-", "VOLUMEDOWN", "V-"})) return {"volumeDown"};
    if (Among(s, {"MUTE", "MUTING"})) return {"mute"};
    if (Among(s, {"CH+", "CHUP", "CHANNEL+", "CHANNELUP", "NEXTCHANNEL", "P+", "PROG+", "PROGUP"}))
        return {"nextChannel"};
    if (Among(s, {"CH-", "CHDOWN", "CHDN", "CHANNEL-", "CHANNELDOWN", "PREVCHANNEL", "P-", "PROG-", "PROGDOWN"}))
        return {"previousChannel"};
    // Digits are the channels SmartIR's play_media sends digit by digit.
    for (const char* prefix : {"", "DIGIT", "NUM", "NUMBER"}) {
        const std::string p = prefix;
        if (s.size() == p.size() + 1 && s.compare(0, p.size(), p) == 0 && s.back() >= '0' && s.back() <= '9')
            return {std::string("Channel ") + s.back(), true};
    }
    if (Among(s, {"INPUT", "SOURCE", "SRC", "INPUTSELECT", "TVAV", "AV", "VGA", "COMPONENT", "COMPOSITE", "SCART"}) ||
        (s.size() <= 6 && (s.rfind("HDMI", 0) == 0 || s.rfind("AV", 0) == 0)))
        return {formats::WrittenName(keyName), true};
    return {};
}

namespace {

class SmartIrWriter : public SignalWriter {
public:
    SmartIrWriter(const KeyRemote& remote, SmartIrController controller, SmartIrCode code, Sink sink)
        : code_(std::move(code)), sink_(std::move(sink)) {
        json_["manufacturer"] = Utf8(remote.Manufacturer);
        json_["supportedModels"] = Json::array({Utf8(remote.Model)});
        json_["supportedController"] = controller.Controller;
        json_["commandsEncoding"] = controller.Encoding;
        json_["commands"] = Json::object();
    }

    std::string Add(const KeySignal& key) override {
        std::string problem;
        const std::string code = code_(key, problem);
        if (!problem.empty()) return problem;
        Json& commands = json_["commands"];
        const SmartIrPlace place = SmartIrPlaceOf(key.Name);
        if (place.Toggle) {
            // A key of its own for "on" or "off" wins over the toggle, before
            // or after it.
            bool placed = false;
            for (const char* command : {"off", "on"}) {
                if (own_.count(command) != 0 || commands.contains(command)) continue;
                commands[command] = code;
                placed = true;
            }
            if (placed) return {};
        } else if (!place.Command.empty()) {
            Json& into = place.Source ? Sources(commands) : commands;
            // A source keeps the key's name, which JSON holds as UTF-8.
            const std::string command = place.Source ? Utf8(place.Command) : place.Command;
            const bool taken = place.Source ? into.contains(command) : own_.count(command) != 0;
            if (!taken) {
                into[command] = code;
                if (!place.Source) own_.insert(place.Command);
                return {};
            }
        }
        // Under its own name; a name already taken gets " 2", " 3" ....
        const std::string wanted = Utf8(formats::WrittenName(key.Name));
        std::string name = wanted;
        for (int n = 2; commands.contains(name); ++n) name = wanted + " " + std::to_string(n);
        commands[name] = code;
        return {};
    }

    void Finish() override { sink_(json_.dump(2) + "\n"); }

private:
    static Json& Sources(Json& commands) {
        if (!commands.contains("sources")) commands["sources"] = Json::object();
        return commands["sources"];
    }

    SmartIrCode code_;
    Sink sink_;
    Json json_;
    std::set<std::string> own_;  // commands given by a key of their own
};

// The durations of a code of the file, by the file's controller and
// encoding; false with the problem in words.
bool CodeDurations(const std::string& controller, const std::string& encoding, const std::string& code, KeySignal& key,
                   std::string& problem) {
    if (controller == "Broadlink" && (encoding == "Base64" || encoding == "Hex")) {
        std::vector<uint8_t> packet;
        if (!BroadlinkCode(code, packet, problem)) return false;
        key.Frequency = kBroadlinkCarrier;
        return BroadlinkDurations(packet, key.Once, problem);
    }
    if (controller == "ESPHome" && encoding == "Raw") {
        const Json list = Json::parse(code, nullptr, false);
        if (!list.is_array() || list.empty()) {
            problem = "is not a list of durations";
            return false;
        }
        for (const Json& d : list) {
            if (!d.is_number_integer() || d.get<int64_t>() == 0 || d.get<int64_t>() > kMaxDuration ||
                d.get<int64_t>() < -kMaxDuration) {
                problem = "has a duration that is not a whole number of microseconds from 1 to " +
                          std::to_string(kMaxDuration) + ", marks positive and spaces negative";
                return false;
            }
            if (key.Once.size() == kMaxKeyDurations) {
                problem = "has more than the " + std::to_string(kMaxKeyDurations) + " durations a code can hold";
                return false;
            }
            key.Once.push_back(static_cast<int32_t>(d.get<int64_t>()));
        }
        // ESPHome's carrier is the transmitter's; SmartIR's files name none.
        key.Frequency = kBroadlinkCarrier;
        return true;
    }
    // An MQTT payload of durations is the parameters of Tasmota's IRsend.
    if (controller == "MQTT" && encoding == "Raw") return ReadTasmotaRaw(code, 1, key, problem);
    problem = "is for the controller " + controller + " in the encoding " + encoding +
              ", which is not read (Broadlink's Base64 and Hex, ESPHome's Raw, MQTT's Raw of Tasmota's IRsend)";
    return false;
}

// A climate's commands nest its operation, preset, fan and swing modes and
// its temperatures; no file nests deeper.
constexpr int kMaxNesting = 8;

// The codes of an object of commands, nested objects (sources, a climate's
// modes) named by their keys joined with blanks.
void ReadCommands(const Json& commands, const std::string& prefix, const std::string& controller,
                  const std::string& encoding, KeyRemote& remote, ImportMessages& messages, int depth = 0) {
    for (const auto& [name, value] : commands.items()) {
        const std::string full = prefix.empty() ? name : prefix + " " + name;
        if (value.is_object()) {
            if (depth == kMaxNesting) {
                messages.Add(0, "the commands under " + formats::Shown(full) + " are nested deeper than " +
                                    std::to_string(kMaxNesting) + " levels; they are left out");
                continue;
            }
            // "sources" holds the sources by their names alone.
            ReadCommands(value, prefix.empty() && name == "sources" ? "" : full, controller, encoding, remote, messages,
                         depth + 1);
            continue;
        }
        if (remote.Keys.size() == kMaxKeys) {
            messages.Add(0, "more than " + std::to_string(kMaxKeys) + " commands; the rest are left out");
            return;
        }
        KeySignal key;
        key.Name = full;
        std::string problem;
        if (!value.is_string()) problem = "is not a code";
        if (problem.empty() && CodeDurations(controller, encoding, value.get<std::string>(), key, problem)) {
            remote.Keys.push_back(std::move(key));
            continue;
        }
        messages.Add(0, "the command " + formats::Shown(full) + " " + problem + "; it is left out");
    }
}

}  // namespace

std::unique_ptr<SignalWriter> MakeSmartIrWriter(const KeyRemote& remote, SmartIrController controller, SmartIrCode code,
                                                SignalWriter::Sink sink) {
    return std::make_unique<SmartIrWriter>(remote, controller, std::move(code), std::move(sink));
}

std::vector<KeyRemote> ReadSmartIr(const std::string& text, const std::string& path, ImportMessages& messages) {
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) {
        messages.Add(0, "is not a JSON document");
        return {};
    }
    KeyRemote remote;
    formats::HeaderFromPath(path, remote);
    remote.Source = "SmartIR";
    if (json.contains("manufacturer") && json["manufacturer"].is_string())
        remote.Manufacturer = json["manufacturer"].get<std::string>();
    if (json.contains("supportedModels") && json["supportedModels"].is_array() && !json["supportedModels"].empty() &&
        json["supportedModels"][0].is_string())
        remote.Model = json["supportedModels"][0].get<std::string>();
    const auto text_of = [&](const char* field) {
        return json.contains(field) && json[field].is_string() ? json[field].get<std::string>() : std::string();
    };
    if (!json.contains("commands") || !json["commands"].is_object()) {
        messages.Add(0, "has no object of commands");
        return {};
    }
    ReadCommands(json["commands"], "", text_of("supportedController"), text_of("commandsEncoding"), remote, messages);
    return {remote};
}

int RecogniseSmartIr(const std::string& text) {
    const std::string_view head = std::string_view(text).substr(0, 4096);
    const size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && head[first] == '{' &&
                   head.find("\"supportedController\"") != std::string_view::npos
               ? 2
               : 0;
}

}  // namespace corvale
