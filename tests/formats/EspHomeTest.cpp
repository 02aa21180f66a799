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

// transmit_pronto's data is the Pronto hex export's learned code (ESPHome
// sends no other type), and is read back as the Pronto hex import reads
// that.
TEST(EspHome, TheProntoButtonsHoldTheProntoHexExportsLearnedCodes) {
    for (const std::string& name : test::BundledDeviceNames()) {
        SCOPED_TRACE(name);
        auto device = test::CollectDevice(name);
        ASSERT_TRUE(device);
        std::vector<std::string> leftOut;
        const std::string yaml = WriteFormat(*device, *ExportFormatNamed("esphome-pronto"), false, &leftOut);
        EXPECT_TRUE(leftOut.empty()) << leftOut.front();
        device->Short.reset();
        const std::string pronto = WriteFormat(*device, *ExportFormatNamed("pronto-hex"), false);
        EXPECT_EQ(yaml.find("data: \"5000"), std::string::npos);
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
        }
    }
}

// A button of the YAML people write, its action's lines given.
std::string Button(const std::string& name, const std::string& action) {
    return "  - platform: template\n    name: " + name + "\n    on_press:\n      - remote_transmitter." + action;
}

// The YAML people write: a flow list over lines or a block list, kHz,
// quotes and comments; what cannot be sent is told by its line, the good
// action after it kept.
TEST(EspHome, ActionsAreReadAsTheyAreWritten) {
    const std::string good = Button("GOOD", "transmit_raw:\n          code: [900, -450, 900]\n");
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        Durations durations;  // of the first key
        int32_t frequency;
        const char* message;  // null: none
    } cases[] = {
        {"ours",
         "button:\n" + Button("\"VOL \\\"UP\\\"\"",
                              "transmit_raw:\n          carrier_frequency: 36000Hz\n"
                              "          code: [9000, -4500, 560]\n"),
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
        {"a block list, a flow mapping",
         "button:\n" + Button("B", "transmit_raw:\n          code:\n            - 100\n            - -200\n") +
             Button("C", "transmit_raw: {code: [300, -400], carrier_frequency: 40kHz}\n"),
         {"B", "C"},
         {100, -200},
         38000,
         nullptr},
        {"no carrier: 38 kHz, no name",
         "on_press:\n  - remote_transmitter.transmit_raw:\n      code: [100, -100]\n",
         {"KEY 1"},
         {100, -100},
         38000,
         nullptr},
        {"a lambda",
         "button:\n" + Button("L", "transmit_raw:\n          code: !lambda 'return x;'\n") + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 5: the action of L has a code that is not a list of durations (\"return x;\"); it is left out"},
        {"a duration of 0",
         "button:\n" + Button("Z", "transmit_raw:\n          code: [100, 0]\n") + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 5: the action of Z has \"0\" among its durations (whole microseconds from 1 to 2000000, spaces "
         "negative); it is left out"},
        {"a carrier of 1 kHz",
         "button:\n" + Button("C", "transmit_raw:\n          carrier_frequency: 1kHz\n          code: [100]\n") + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 5: the action of C has no carrier_frequency between 10000 and 500000 Hz; it is left out"},
        {"Pronto data",
         "button:\n" + Button("P", "transmit_pronto:\n          data: \"0000 006D 0001 0000 0156 00AB\"\n"),
         {"P"},
         {8993, -4497},
         38029,
         nullptr},
        {"bad Pronto data",
         "button:\n" + Button("P", "transmit_pronto:\n          data: \"0000 006D\"\n") + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 5: the action of P a Pronto code has at least four words; it is left out"},
        {"no code",
         "button:\n" + Button("N", "transmit_raw:\n          carrier_frequency: 38kHz\n") + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 5: the action of N has no code:; it is left out"},
        {"no YAML after a good action",
         "button:\n" + good + "  - name: [unclosed\n    remote_transmitter.transmit_raw:\n",
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 8: is not YAML from here on (did not find expected ',' or ']'); what follows is left out"},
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
