// What the newer writers cannot send is left out by name, the rest written:
// keys without a mark, and carriers outside what each format holds.
#include <gtest/gtest.h>

#include "tests/formats/RoundTrip.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

const std::pair<const char*, bool> kNewFormats[] = {
    {"home-assistant", false}, {"esphome", false}, {"esphome", true},          {"esphome-pronto", false},
    {"tasmota", false},        {"tasmota", true},  {"tasmota-compact", false}, {"globalcache", false}};

std::string Named(const char* word, bool smartIr) { return std::string(word) + (smartIr ? " (SmartIR)" : ""); }

TEST(LeftOut, AKeyWithoutAMarkIsLeftOutByEveryNewWriter) {
    KeyRemote device;
    device.Manufacturer = "Acme";
    device.Model = "Fan";
    device.Frequency = 38000;
    for (const auto& [name, once, repeat] : {std::tuple<const char*, Durations, Durations>{"GOOD", {500, -500}, {}},
                                             {"NONE", {}, {}},
                                             {"SPACE", {-500}, {}},
                                             {"HELD", {}, {500, -500}}}) {
        KeySignal& key = device.Keys.emplace_back();
        key.Name = name;
        key.Once = once;
        key.Repeat = repeat;
    }
    for (const auto& [word, smartIr] : kNewFormats) {
        SCOPED_TRACE(Named(word, smartIr));
        std::vector<std::string> leftOut;
        const std::string text = WriteFormat(device, *ExportFormatNamed(word), smartIr, &leftOut);
        EXPECT_EQ(leftOut, (std::vector<std::string>{"The key NONE has no mark to send; it is not written",
                                                     "The key SPACE has no mark to send; it is not written"}));
        std::vector<std::string> names;
        for (const KeySignal& key : test::ReadBack(text)) names.push_back(key.Name);
        EXPECT_EQ(names, (std::vector<std::string>{"GOOD", "HELD"}));
    }
}

// A format that names the carrier writes only one it holds: ESPHome's any
// carrier of receivers, Tasmota's up to 65535 Hz in its 16 bits, sendir's
// from 15 kHz; Broadlink's packet and SmartIR's ESPHome controller name none.
TEST(LeftOut, EachNewWriterWritesTheCarriersItHolds) {
    const struct {
        int32_t frequency;
        std::vector<std::string> written;
    } cases[] = {
        {9999, {"home-assistant", "esphome (SmartIR)"}},
        {10000, {"home-assistant", "esphome", "esphome (SmartIR)", "tasmota", "tasmota (SmartIR)", "tasmota-compact"}},
        {14999,
         {"home-assistant", "esphome", "esphome (SmartIR)", "esphome-pronto", "tasmota", "tasmota (SmartIR)",
          "tasmota-compact"}},
        {15000,
         {"home-assistant", "esphome", "esphome (SmartIR)", "esphome-pronto", "tasmota", "tasmota (SmartIR)",
          "tasmota-compact", "globalcache"}},
        {65535,
         {"home-assistant", "esphome", "esphome (SmartIR)", "esphome-pronto", "tasmota", "tasmota (SmartIR)",
          "tasmota-compact", "globalcache"}},
        {65536, {"home-assistant", "esphome", "esphome (SmartIR)", "esphome-pronto", "globalcache"}},
        {500000, {"home-assistant", "esphome", "esphome (SmartIR)", "globalcache"}},
        {500001, {"home-assistant", "esphome (SmartIR)"}},
    };
    for (const auto& c : cases) {
        KeyRemote device;
        device.Frequency = c.frequency;
        KeySignal& key = device.Keys.emplace_back();
        key.Name = "FAN";
        key.Once = {900, -900, 1800, -900};
        std::vector<std::string> written;
        for (const auto& [word, smartIr] : kNewFormats) {
            SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + Named(word, smartIr));
            std::vector<std::string> leftOut;
            const std::string text = WriteFormat(device, *ExportFormatNamed(word), smartIr, &leftOut);
            if (leftOut.empty()) {
                written.push_back(Named(word, smartIr));
                ASSERT_EQ(test::ReadBack(text).size(), 1u);
            } else {
                ASSERT_EQ(leftOut.size(), 1u);
                EXPECT_NE(leftOut[0].find("The carrier of " + std::to_string(c.frequency) + " Hz "), std::string::npos)
                    << leftOut[0];
                EXPECT_NE(leftOut[0].find("the key FAN is not written"), std::string::npos) << leftOut[0];
            }
        }
        EXPECT_EQ(written, c.written) << c.frequency;
    }
}

}  // namespace
}  // namespace corvale
