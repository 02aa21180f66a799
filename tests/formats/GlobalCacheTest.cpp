// Global Caché's sendir lines: written for every bundled device and read
// back within a period of the carrier, and the commands people paste.
#include <gtest/gtest.h>

#include "formats/globalcache/GlobalCache.h"
#include "tests/formats/RoundTrip.h"

namespace corvale {
namespace {

using Durations = std::vector<int32_t>;

// Lengths in periods of the carrier, rounded to the nearest: within half a
// period (and the microsecond the reading rounds to); the once part and the
// repeat part both, split at the offset.
TEST(GlobalCache, TheSendirLinesOfEveryBundledDeviceReadBackWithinHalfAPeriod) {
    test::ExpectBundledDevicesReadBack("globalcache", 1, test::Parts::OnceAndRepeat, 0.5);
    const auto device = test::CollectDevice("NEC TV");
    ASSERT_TRUE(device);
    const std::string text = WriteFormat(*device, *ExportFormatNamed("globalcache"), false);
    // NEC's frame of 34 pairs, then its repeat from the 69th length on.
    EXPECT_EQ(text.substr(0, 49), "POWER: sendir,1:1,1,38000,1,69,343,171,21,21,21,2") << text;
}

TEST(GlobalCache, CommandsAreReadAsTheyAreWritten) {
    const std::string good = "GOOD: sendir,1:1,1,40000,1,1,96,24\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        Durations once, repeat;  // of the first key
        const char* message;
    } cases[] = {
        {"a repeat part from the offset",
         "sendir,1:2,7,40000,1,3,96,24,48,24,24,1000\n",
         {"KEY 1"},
         {2400, -600},
         {1200, -600, 600, -25000},
         nullptr},
        {"repeat 3 sends the repeat part twice more",
         "VOL+\tsendir,1:1,1,40000,3,3,96,24,48,1000\n",
         {"VOL+"},
         {2400, -600, 1200, -25000, 1200, -25000},
         {1200, -25000},
         nullptr},
        {"compressed",
         "A: sendir,1:1,1,38000,1,1,343,171,21,21A\n" + good,
         {"GOOD"},
         {},
         {2400, -600},
         "f, line 1: the sendir command is compressed (letters for pairs met before), which is not read; the line "
         "is left out"},
        {"an even offset",
         "B: sendir,1:1,1,40000,1,2,96,24,48,24\n" + good,
         {"GOOD"},
         {},
         {2400, -600},
         "f, line 1: the sendir command's offset \"2\" is not an odd place among its 4 lengths; the line is left "
         "out"},
        {"half a pair",
         "C: sendir,1:1,1,40000,1,1,96,24,48\n" + good,
         {"GOOD"},
         {},
         {2400, -600},
         "f, line 1: the sendir command's lengths are not pairs of an on and an off length; the line is left out"},
        {"10 kHz",
         "D: sendir,1:1,1,10000,1,1,96,24\n" + good,
         {"GOOD"},
         {},
         {2400, -600},
         "f, line 1: the sendir command's frequency \"10000\" is not between 15000 and 500000 Hz; the line is left "
         "out"},
        {"a length of 0",
         "E: sendir,1:1,1,40000,1,1,96,0\n" + good,
         {"GOOD"},
         {},
         {2400, -600},
         "f, line 1: the sendir command has \"0\" among its lengths (periods of the carrier, from 1 to 65535); the "
         "line is left out"},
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
        EXPECT_EQ(remotes[0].Keys[0].Once, c.once);
        EXPECT_EQ(remotes[0].Keys[0].Repeat, c.repeat);
        EXPECT_EQ(remotes[0].Keys[0].Frequency, 40000);
    }
}

// What sendir cannot hold leaves the key out by name.
TEST(GlobalCache, KeysSendirCannotHoldAreLeftOut) {
    const struct {
        const char* name;
        int32_t frequency;
        Durations once;
        const char* message;
    } cases[] = {
        {"12 kHz",
         12000,
         {500, -500},
         "The carrier of 12000 Hz is not between 15000 and 500000 Hz, those of sendir; the key K is not written"},
        {"2 s at 38 kHz",
         38000,
         {500, -2000000},
         "The key K has a length of 2000000 us, more than the 65535 periods of its carrier sendir holds; it is not "
         "written"},
        {"261 pairs", 38000, Durations(522, 500),
         "The key K has more lengths than sendir takes (520 in all, the repeat part starting within the first "
         "383); it is not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRemote device;
        device.Frequency = c.frequency;
        KeySignal& key = device.Keys.emplace_back();
        key.Name = "K";
        key.Once = c.once;
        for (size_t i = 1; i < key.Once.size(); i += 2) key.Once[i] = -std::abs(key.Once[i]);
        std::vector<std::string> leftOut;
        EXPECT_EQ(WriteFormat(device, *ExportFormatNamed("globalcache"), false, &leftOut), "");
        EXPECT_EQ(leftOut, std::vector<std::string>{c.message});
    }
}

}  // namespace
}  // namespace corvale
