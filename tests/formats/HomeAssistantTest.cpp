// Broadlink codes as Home Assistant takes them and keeps them: the "b64:"
// lines, the codes read back in each of their forms, the stored codes file,
// and SmartIR's files with its command names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/broadlink/Broadlink.h"
#include "formats/smartir/SmartIr.h"
#include "import/Import.h"
#include "tests/formats/RoundTrip.h"
#include "tests/support/Golden.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

// 9024 us is 275 ticks, 4512 137, 564 17: what they come back as.
const Durations kSent = {9024, -4512, 564, -564, 564};
const Durations kBack = {9031, -4499, 558, -558, 558};

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
    return out;
}

struct Read {
    std::vector<KeyRemote> remotes;
    std::vector<std::string> messages;
};

Read ReadText(const std::string& text) {
    ImportMessages messages;
    messages.File = "f";
    Read read;
    read.remotes = ReadImportFile(text, "/a/b/c.txt", messages);
    read.messages = messages.Lines;
    return read;
}

TEST(HomeAssistant, TheB64AndPlainLinesOfEveryBundledDeviceReadBackWithinATick) {
    for (const char* word : {"broadlink", "home-assistant"}) test::ExpectBundledDevicesReadBack(word, 32.84);
    const auto device = test::CollectDevice("NEC TV");
    ASSERT_TRUE(device);
    const std::string text = WriteFormat(*device, *ExportFormatNamed("home-assistant"), false);
    EXPECT_EQ(text.substr(0, 15), "POWER: b64:JgBI") << text;
    EXPECT_EQ(WriteFormat(*device, *ExportFormatNamed("broadlink"), false).substr(0, 11), "POWER: JgBI");
}

// A code is read as a line gives it: base64 with or without "b64:" and its
// padding, or the packet's hexadecimal digits; what is no infrared code is
// told by its line, and the good line after it is kept.
TEST(HomeAssistant, BroadlinkCodesAreReadInEachOfTheirForms) {
    const std::vector<uint8_t> packet = BroadlinkPacket(kSent);
    const std::string code = Base64(packet);
    ASSERT_EQ(code.back(), '=');
    std::vector<uint8_t> twice = packet;
    twice[1] = 1;  // the repeat byte: sent once more
    std::vector<uint8_t> radio = packet;
    radio[0] = 0xB2;
    std::vector<uint8_t> zero = {0x26, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x05};
    std::vector<uint8_t> overlong = packet;
    overlong[2] = 0x40;
    const std::string good = "GOOD: " + code + "\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        Durations durations;  // of the first key
        const char* message;  // null: none
    } cases[] = {
        {"base64", "POWER: " + code + "\n", {"POWER"}, kBack, nullptr},
        {"b64:", "POWER: b64:" + code + "\n", {"POWER"}, kBack, nullptr},
        {"b64: without a blank", "VOL UP:b64:" + code + "\n", {"VOL UP"}, kBack, nullptr},
        {"a tab, no padding", "POWER\t" + code.substr(0, code.find('=')) + "\n", {"POWER"}, kBack, nullptr},
        {"hex", "# learned\nPOWER: " + Hex(packet) + "\n", {"POWER"}, kBack, nullptr},
        {"a code alone", code + "\n" + good, {"KEY 1", "GOOD"}, kBack, nullptr},
        {"the repeat byte",
         "TWICE: " + Base64(twice) + "\n",
         {"TWICE"},
         {9031, -4499, 558, -558, 558, 9031, -4499, 558, -558, 558},
         nullptr},
        {"a radio code",
         "RF: " + Base64(radio) + "\n" + good,
         {"GOOD"},
         kBack,
         "f, line 1: the Broadlink code is a radio code, not an infrared one; the line is left out"},
        {"a duration of 0",
         "Z: " + Base64(zero) + "\n" + good,
         {"GOOD"},
         kBack,
         "f, line 1: the Broadlink code has a duration of 0; the line is left out"},
        {"a length past the end",
         "L: " + Base64(overlong) + "\n" + good,
         {"GOOD"},
         kBack,
         "f, line 1: the Broadlink code announces 64 bytes of durations but has 9; the line is left out"},
        {"no code",
         good + "BAD: Jg!!\n",
         {"GOOD"},
         kBack,
         "f, line 2: \"Jg!!\" is neither base64 nor hexadecimal digits of a Broadlink code; the line is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        ASSERT_EQ(read.remotes.size(), 1u);
        std::vector<std::string> names;
        for (const KeySignal& key : read.remotes[0].Keys) names.push_back(key.Name);
        EXPECT_EQ(names, c.keys);
        ASSERT_FALSE(read.remotes[0].Keys.empty());
        EXPECT_EQ(read.remotes[0].Keys[0].Once, c.durations);
        EXPECT_EQ(read.remotes[0].Keys[0].Frequency, 38000);
    }
}

// Home Assistant's .storage/broadlink_remote_<mac>_codes: one device per
// device of the file; a list of codes is a toggle, of which Home Assistant
// sends the first two in turn.
TEST(HomeAssistant, TheStoredCodesFileImportsOneDevicePerDevice) {
    const std::string a = Base64(BroadlinkPacket(kSent));
    const std::string b = Base64(BroadlinkPacket({564, -564}));
    nlohmann::ordered_json store = {{"version", 1},
                                    {"minor_version", 1},
                                    {"key", "broadlink_remote_34ea34b43b5a_codes"},
                                    {"data",
                                     {{"tv", {{"power", a}, {"volume up", {a, b}}}},
                                      {"fan", {{"speed", {b, a, a}}, {"light", "sgAIAA=="}, {"timer", 5}}}}}};
    test::TempDir dir;
    const std::string file = dir.Write(".storage/broadlink_remote_34ea34b43b5a_codes", store.dump(4));
    const Read read = ReadText(store.dump(4));
    EXPECT_EQ(read.messages,
              (std::vector<std::string>{
                  "f: the command speed of the device fan has 3 codes, of which Home Assistant sends only the first "
                  "two; the rest are left out",
                  "f: the command light of the device fan: the Broadlink code is a radio code, not an infrared one; "
                  "it is left out",
                  "f: the command timer of the device fan: the Broadlink code is not text; it is left out"}));
    ASSERT_EQ(read.remotes.size(), 2u);
    const struct {
        const char* model;
        std::vector<std::string> keys;
        std::vector<Durations> durations;
    } expected[] = {
        {"tv", {"power", "volume up", "volume up (alternative)"}, {kBack, kBack, {558, -558}}},
        {"fan", {"speed", "speed (alternative)"}, {{558, -558}, kBack}},
    };
    for (size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(read.remotes[r].Model, expected[r].model);
        EXPECT_EQ(read.remotes[r].Manufacturer, "");
        ASSERT_EQ(read.remotes[r].Keys.size(), expected[r].keys.size());
        for (size_t k = 0; k < expected[r].keys.size(); ++k) {
            EXPECT_EQ(read.remotes[r].Keys[k].Name, expected[r].keys[k]);
            EXPECT_EQ(read.remotes[r].Keys[k].Once, expected[r].durations[k]);
        }
    }
    // Into a library: a device file for each, on the learned protocol of 38 kHz.
    ImportOptions options;
    options.Library = dir.MakeFolder("Device Library");
    const ImportResult result = ImportFiles(options, {file});
    EXPECT_EQ(result.Written, (std::vector<std::string>{options.Library + "/learned 38000.irp",
                                                        options.Library + "/tv.dvc", options.Library + "/fan.dvc"}));
    const std::string tv = test::ReadWholeFile(options.Library + "/tv.dvc");
    EXPECT_NE(tv.find("volume up (alternative)=3, O=[558 -558]"), std::string::npos) << tv;
}

TEST(SmartIr, KeyNamesMapToSmartIrsCommands) {
    const struct {
        const char* name;
        const char* command;  // "": its own name
        bool source;
        bool toggle;
    } cases[] = {
        {"POWER", "", false, true},
        {"Power Toggle", "", false, true},
        {"POWER_ON", "on", false, false},
        {"on", "on", false, false},
        {"POWER OFF", "off", false, false},
        {"STANDBY", "off", false, false},
        {"VOL+", "volumeUp", false, false},
        {"VOLUME_UP", "volumeUp", false, false},
        {"Volume-Up", "volumeUp", false, false},
        {"VOL-", "volumeDown", false, false},
        {"VOL DN", "volumeDown", false, false},
        {"MUTE", "mute", false, false},
        {"CH+", "nextChannel", false, false},
        {"CHANNEL UP", "nextChannel", false, false},
        {"P-", "previousChannel", false, false},
        {"CH-", "previousChannel", false, false},
        {"0", "Channel 0", true, false},
        {"DIGIT 7", "Channel 7", true, false},
        {"NUM_9", "Channel 9", true, false},
        {"INPUT", "INPUT", true, false},
        {"Source", "Source", true, false},
        {"HDMI 2", "HDMI 2", true, false},
        {"KEY 1", "", false, false},
        {"Function: 007", "", false, false},
        {"10", "", false, false},
        {"VOLUME", "", false, false},
        {"PLAY", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartIrPlace place = SmartIrPlaceOf(c.name);
        EXPECT_EQ(place.Command, c.command);
        EXPECT_EQ(place.Source, c.source);
        EXPECT_EQ(place.Toggle, c.toggle);
    }
}

// The NEC TV's SmartIR file turns on SmartIR's features, for each of its
// controllers: its keys under SmartIR's names, each code in the controller's
// form (Broadlink's plain base64: the controller adds "b64:"), read back to
// the key's durations.
TEST(SmartIr, TheNecTvFileHasItsCommandsMappedForEachController) {
    const auto device = test::CollectDevice("NEC TV");
    ASSERT_TRUE(device);
    const struct {
        const char* word;
        const char* controller;
        const char* encoding;
        double resolution;  // of the codes read back
    } controllers[] = {
        {"broadlink", "Broadlink", "Base64", 32.84},
        {"esphome", "ESPHome", "Raw", 0},
        {"tasmota", "MQTT", "Raw", 0},
        {"tasmota-compact", "MQTT", "Raw", 0},
    };
    const struct {
        const char* command;
        const char* key;
    } mapped[] = {{"off", "POWER"},       {"on", "POWER"},        {"mute", "MUTE"},          {"volumeUp", "VOL+"},
                  {"volumeDown", "VOL-"}, {"nextChannel", "CH+"}, {"previousChannel", "CH-"}};
    for (const auto& c : controllers) {
        SCOPED_TRACE(c.word);
        const std::string text = WriteFormat(*device, *ExportFormatNamed(c.word), true);
        const auto json = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(json["supportedController"], c.controller);
        EXPECT_EQ(json["commandsEncoding"], c.encoding);
        EXPECT_EQ(json["commands"]["sources"].size(), 1u);
        EXPECT_TRUE(json["commands"]["sources"].contains("INPUT"));
        const std::vector<KeySignal> back = test::ReadBack(text);
        std::vector<std::string> names;
        for (const KeySignal& key : back) names.push_back(key.Name);
        EXPECT_EQ(names, (std::vector<std::string>{"off", "on", "mute", "volumeUp", "volumeDown", "nextChannel",
                                                   "previousChannel", "INPUT"}));
        ASSERT_EQ(back.size(), 8u);
        for (size_t m = 0; m < std::size(mapped); ++m) {
            SCOPED_TRACE(mapped[m].command);
            const auto key = std::find_if(device->Keys.begin(), device->Keys.end(),
                                          [&](const KeySignal& k) { return k.Name == mapped[m].key; });
            ASSERT_NE(key, device->Keys.end());
            if (std::string(c.word) == "broadlink") {
                EXPECT_EQ(json["commands"][mapped[m].command], Base64(BroadlinkPacket(RawPart(*key))));
            }
            test::ExpectWithin(back[m].Once, RawPart(*key), c.resolution);
        }
    }
}

// A key of its own for "on" or "off" wins over a toggle, wherever it comes;
// a second key for a command taken keeps its own name.
TEST(SmartIr, KeysOfTheirOwnWinAndOthersKeepTheirNames) {
    KeyRemote device;
    device.Manufacturer = "Acme";
    device.Model = "TV";
    int n = 0;
    for (const char* name : {"POWER", "OFF", "VOL+", "VOLUME UP", "on", "PLAY", "Play"}) {
        KeySignal& key = device.Keys.emplace_back();
        key.Name = name;
        key.Once = {564 * ++n, -564};
    }
    const auto json = nlohmann::ordered_json::parse(WriteFormat(device, *ExportFormatNamed("broadlink"), true));
    std::vector<std::string> names;
    for (const auto& [name, code] : json["commands"].items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"off", "on", "volumeUp", "VOLUME UP", "PLAY", "Play"}));
    const auto codeOf = [&](int k) { return Base64(BroadlinkPacket(device.Keys[k].Once)); };
    EXPECT_EQ(json["commands"]["off"], codeOf(1));
    EXPECT_EQ(json["commands"]["on"], codeOf(4));
    EXPECT_EQ(json["commands"]["volumeUp"], codeOf(2));
}

// Commands nested deeper than any SmartIR file nests them are told and left
// out: a file of a hundred thousand levels is read in a moment.
TEST(SmartIr, CommandsNestedTooDeepAreLeftOut) {
    const std::string code = Base64(BroadlinkPacket(kSent));
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "{\"a\":";
    nested += "\"" + code + "\"" + std::string(100000, '}');
    const std::string text =
        "{\"supportedController\":\"Broadlink\",\"commandsEncoding\":\"Base64\",\"commands\":{"
        "\"cool\":{\"low\":{\"16\":\"" +
        code + "\"}},\"deep\":" + nested + "}}";
    const Read read = ReadText(text);
    EXPECT_EQ(read.messages, std::vector<std::string>{"f: the commands under deep a a a a a a a a are nested deeper "
                                                      "than 8 levels; they are left out"});
    ASSERT_EQ(read.remotes.size(), 1u);
    ASSERT_EQ(read.remotes[0].Keys.size(), 1u);
    EXPECT_EQ(read.remotes[0].Keys[0].Name, "cool low 16");
    EXPECT_EQ(read.remotes[0].Keys[0].Once, kBack);
}

}  // namespace
}  // namespace corvale
