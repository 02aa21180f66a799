// Tasmota's IRsend raw command, standard and compact: written for every
// bundled device and read back, its 16-bit values, and the commands people
// paste.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/tasmota/Tasmota.h"
#include "tests/formats/RoundTrip.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

// Whole microseconds: the durations come back exactly, on the carrier.
TEST(Tasmota, BothFormsOfEveryBundledDeviceReadBackExactly) {
    for (const char* word : {"tasmota", "tasmota-compact"}) {
        test::ExpectBundledDevicesReadBack(word, 0);
        for (const std::string& name : test::BundledDeviceNames()) {
            SCOPED_TRACE(std::string(word) + ": " + name);
            const auto device = test::CollectDevice(name);
            ASSERT_TRUE(device);
            for (const KeySignal& key : test::ReadBack(WriteFormat(*device, *ExportFormatNamed(word), false)))
                EXPECT_EQ(key.Frequency, device->Frequency) << key.Name;
        }
    }
}

// Tasmota holds a carrier and each duration in 16 bits (a longer value would
// be sent as its value modulo 65536): a longer duration goes as lengths of
// at most 65535 us with lengths of 0 between, which send nothing, so that it
// is sent whole; a carrier above 65535 Hz leaves the key out by name.
TEST(Tasmota, LengthsPastSixteenBitsAreSentWhole) {
    const struct {
        const char* name;
        Durations once;
        int32_t frequency;
        const char* standard;  // the parameters; null: left out
        const char* compact;
        const char* message;
    } cases[] = {
        {"fits", {9000, -65535, 560}, 38000, "38000,9000,65535,560", "38000,+9000-65535+560", nullptr},
        {"a space of 100 ms",
         {9000, -4500, 560, -100000},
         38000,
         "38000,9000,4500,560,65535,0,34465",
         "38000,+9000-4500+560-65535+0-34465",
         nullptr},
        {"a space of 140 ms inside",
         {9000, -140000, 560},
         38000,
         "38000,9000,65535,0,65535,0,8930,560",
         "38000,+9000-65535+0b+0-8930+560",
         nullptr},
        {"a mark of 70 ms", {70000, -500}, 38000, "38000,65535,0,4465,500", "38000,+65535-0+4465-500", nullptr},
        {"455 kHz",
         {500, -500},
         455000,
         nullptr,
         nullptr,
         "The carrier of 455000 Hz is more than the 65535 Hz Tasmota's IRsend takes; the key K is not written"},
        {"letters for lengths met",
         {500, -500, 500, -1500, 500, -500},
         36000,
         "36000,500,500,500,1500,500,500",
         "36000,+500aA-1500Aa",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeySignal key;
        key.Name = "K";
        key.Once = c.once;
        for (const bool compact : {false, true}) {
            std::string problem;
            const std::string parameters = TasmotaParameters(key, c.frequency, compact, problem);
            if (c.message != nullptr) {
                EXPECT_EQ(problem, c.message);
                continue;
            }
            EXPECT_EQ(problem, "");
            EXPECT_EQ(parameters, compact ? c.compact : c.standard);
            KeySignal back;
            ASSERT_TRUE(ReadTasmotaRaw(parameters, 1, back, problem)) << problem;
            EXPECT_EQ(back.Once, c.once);
            EXPECT_EQ(back.Frequency, c.frequency);
        }
    }
}

// The commands as people paste them; what is no raw code is told by line.
TEST(Tasmota, CommandsAreReadAsTheyAreWritten) {
    const std::string good = "GOOD: IRsend 38000,900,450,900\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        Durations durations;  // of the first key
        int32_t frequency;
        const char* message;
    } cases[] = {
        {"Tasmota's example",
         "IRsend 0,+8570-4240+550-1580C-510+565-1565F-505Fh\n",
         {"KEY 1"},
         {8570, -4240, 550, -1580, 550, -510, 565, -1565, 565, -505, 565, -505},
         38000,
         nullptr},
        {"IRsend2 sends it twice", "Power\tirsend2 40000,600,600\n", {"Power"}, {600, -600, 600, -600}, 40000, nullptr},
        {"the JSON form",
         "A: IRsend {\"Protocol\":\"NEC\",\"Bits\":32,\"Data\":\"0x20DF10EF\"}\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 1: IRsend's JSON form names a protocol and bits, not durations; the line is left out"},
        {"the bit-stream form",
         "B: IRsend raw,0,889,1778,000000100110\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 1: IRsend's raw form is not read (only its durations, standard or compact); the line is left out"},
        {"a value past 16 bits",
         "C: IRsend 38000,900,70000,900\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 1: IRsend's value 70000 is more than the 65535 us Tasmota holds; the line is left out"},
        {"a letter met before nothing",
         "D: IRsend 38000,+900B\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 1: IRsend's letter B stands for no length met before it; the line is left out"},
        {"a carrier of 1 kHz",
         "E: IRsend 1000,900,450\n" + good,
         {"GOOD"},
         {900, -450, 900},
         38000,
         "f, line 1: IRsend's carrier of 1000 Hz is not between 10000 and 500000 Hz; the line is left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportMessages messages;
        messages.File = "f";
        const auto remotes = ReadImportFile(c.text, "/a/b/c.txt", messages);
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

// SmartIR's MQTT controller publishes each code as the payload of a topic:
// the parameters of IRsend, for cmnd/<device>/IRsend.
TEST(Tasmota, TheSmartIrFileForTheMqttControllerHoldsIrsendPayloads) {
    const auto device = test::CollectDevice("NEC TV");
    ASSERT_TRUE(device);
    for (const char* word : {"tasmota", "tasmota-compact"}) {
        SCOPED_TRACE(word);
        const std::string text = WriteFormat(*device, *ExportFormatNamed(word), true);
        const auto json = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(json["supportedController"], "MQTT");
        EXPECT_EQ(json["commandsEncoding"], "Raw");
        std::string problem;
        EXPECT_EQ(json["commands"]["mute"],
                  TasmotaParameters(device->Keys[1], 38000, std::string(word) == "tasmota-compact", problem));
        const auto back = test::ReadBack(text);
        ASSERT_EQ(back.size(), 8u);
        EXPECT_EQ(back[2].Name, "mute");
        EXPECT_EQ(back[2].Once, device->Keys[1].Once);
    }
}

}  // namespace
}  // namespace corvale
