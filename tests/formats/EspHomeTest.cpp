// ESPHome's transmit_raw and transmit_pronto buttons: written for every
// bundled device and read back, and the YAML people write read as it comes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/esphome/EspHome.h"
#include "formats/prontohex/ProntoHex.h"
#include "tests/formats/RoundTrip.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

// transmit_raw holds whole microseconds: the durations come back exactly,
// on the device's carrier.
TEST(EspHome, TheRawButtonsOfEveryBundledDeviceReadBackExactly) {
    test::ExpectBundledDevicesReadBack("esphome", 0);
    for (const std::string& name : test::BundledDeviceNames()) {
        SCOPED_TRACE(name);
        const auto device = test::CollectDevice(name);
        ASSERT_TRUE(device);
        for (const KeySignal& key : test::ReadBack(WriteFormat(*device, *ExportFormatNamed("esphome"), false)))
            EXPECT_EQ(key.Frequency, device->Frequency) << key.Name;
    }
}

// transmit_pronto's data is the Pronto hex export's code, and is read back
// as the Pronto hex import reads that.
TEST(EspHome, TheProntoButtonsHoldTheProntoHexExportsCodes) {
    for (const std::string& name : test::BundledDeviceNames()) {
        SCOPED_TRACE(name);
        const auto device = test::CollectDevice(name);
        ASSERT_TRUE(device);
        const std::string yaml = WriteFormat(*device, *ExportFormatNamed("esphome-pronto"), false);
        const std::string pronto = WriteFormat(*device, *ExportFormatNamed("pronto-hex"), false);
        std::istringstream lines(pronto);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(yaml.find("data: \"" + line.substr(line.find(": ") + 2) + "\"\n"), std::string::npos) << line;
        const auto fromYaml = test::ReadBack(yaml);
        const auto fromPronto = test::ReadBack(pronto);
        ASSERT_EQ(fromYaml.size(), fromPronto.size());
        for (size_t k = 0; k < fromYaml.size(); ++k) {
            EXPECT_EQ(fromYaml[k].Name, fromPronto[k].Name);
            EXPECT_EQ(fromYaml[k].Once, fromPronto[k].Once);
            EXPECT_EQ(fromYaml[k].Repeat, fromPronto[k].Repeat);
            EXPECT_EQ(fromYaml[k].Frequency, fromPronto[k].Frequency);
            EXPECT_EQ(fromYaml[k].Codes, fromPronto[k].Codes);
        }
    }
}

// The YAML people write: a flow list over lines, kHz, quotes and comments;
// what cannot be sent is told by its line, the good action after it kept.
TEST(EspHome, ActionsAreReadAsTheyAreWritten) {
    const std::string good =
        "  - platform: template\n    name: GOOD\n    on_press:\n      - remote_transmitter.transmit_raw:\n"
        "          code: [900, -450, 900]\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        Durations durations;  // of the first key
        int32_t frequency;
        const char* message;  // null: none
    } cases[] = {
        {"ours",
         "button:\n  - platform: template\n    name: \"VOL \\\"UP\\\"\"\n    on_press:\n"
         "      - remote_transmitter.transmit_raw:\n          carrier_frequency: 36000Hz\n"
         "          code: [9000, -4500, 560]\n",
         {"VOL \"UP\""},
         {9000, -4500, 560},
         36000,
         nullptr},
        {"a list over lines, kHz after the code",
         "switch:\n  - platform: template\n    name: 'Fan' # the fan\n    turn_on_action:\n"
         "      remote_transmitter.transmit_raw:\n        code: [4088, -1542,\n          1019, -510]\n"
         "        carrier_frequency: 38.5kHz\n",
         {"Fan"},
         {4088, -1542, 1019, -510},
         38500,
         nullptr},
        {"no carrier: 38 kHz, no name",
         "on_press:\n  - remote_transmitter.transmit_raw:\n      code: [100, -100]\n",
         {"KEY 1"},
         {100, -100},
         38000,
         nullptr},
        {"a lambda",
         "    name: L\n      - remote_transmitter.transmit_raw:\n          code: !lambda 'return x;'\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 2: the action of L has a code that is not a list of durations (\"!lambda 'return x;'\"); it is "
         "left out"},
        {"a duration of 0",
         "    name: Z\n      - remote_transmitter.transmit_raw:\n          code: [100, 0]\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 2: the action of Z has \"0\" among its durations (whole microseconds from 1 to 2000000, spaces "
         "negative); it is left out"},
        {"a carrier of 1 kHz",
         "    name: C\n      - remote_transmitter.transmit_raw:\n          carrier_frequency: 1kHz\n"
         "          code: [100]\n" +
             good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 2: the action of C has no carrier_frequency between 10000 and 500000 Hz; it is left out"},
        {"Pronto data",
         "    name: P\n      - remote_transmitter.transmit_pronto:\n"
         "          data: \"0000 006D 0001 0000 0156 00AB\"\n",
         {"P"},
         {8993, -4497},
         38029,
         nullptr},
        {"bad Pronto data",
         "    name: P\n      - remote_transmitter.transmit_pronto:\n          data: \"0000 006D\"\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 2: the action of P a Pronto code has at least four words; it is left out"},
        {"no code",
         "    name: N\n      - remote_transmitter.transmit_raw:\n          carrier_frequency: 38kHz\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 2: the action of N has no code:; it is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportMessages messages;
        messages.File = "f";
        const auto remotes = ReadImportFile(c.text, "/a/b/c.yaml", messages);
        EXPECT_EQ(messages.Lines, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        ASSERT_EQ(remotes.size(), 1u);
        std::vector<std::string> names;
        for (const KeySignal& key : remotes[0].Keys) names.push_back(key.Name);
        EXPECT_EQ(names, c.keys);
        ASSERT_FALSE(remotes[0].Keys.empty());
        EXPECT_EQ(remotes[0].Keys[0].Once, c.durations);
        EXPECT_EQ(remotes[0].Keys[0].Frequency, c.frequency);
    }
}

// SmartIR's ESPHome controller: the raw lists as its service takes them.
TEST(EspHome, TheSmartIrFileForTheEspHomeControllerHoldsRawLists) {
    const auto device = test::CollectDevice("NEC TV");
    ASSERT_TRUE(device);
    const std::string text = WriteFormat(*device, *ExportFormatNamed("esphome"), true);
    const auto json = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(json["supportedController"], "ESPHome");
    EXPECT_EQ(json["commandsEncoding"], "Raw");
    EXPECT_EQ(json["commands"]["volumeUp"], EspHomeRawList(device->Keys[2].Once));
    EXPECT_EQ(json["commands"]["volumeUp"].get<std::string>().substr(0, 14), "[9024, -4512, ");
    const auto back = test::ReadBack(text);
    ASSERT_EQ(back.size(), 8u);
    EXPECT_EQ(back[3].Name, "volumeUp");
    EXPECT_EQ(back[3].Once, device->Keys[2].Once);
}

}  // namespace
}  // namespace corvale
