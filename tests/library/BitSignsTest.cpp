// ONE and ZERO are written two ways in the protocol files users have: as
// lengths (ONE=1,3; a space first as -1,-1) and with signs, as raw data is
// written (ONE=1,-3; ONE=-1,1). Both must send the same signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "defs/Subroutines.h"
#include "host/Files.h"
#include "tests/support/Render.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;

// BitBurst takes the sign of the second duration from the first and its size from the value given:
// 564 with 1692 and 564 with -1692 both end as -1692. A zero stays 0.
TEST(BitSigns, TheSecondDurationOfABitHasTheOppositeSignOfTheFirst) {
    const struct {
        const char* name;
        int32_t first, second;
        BurstPair pair;
    } cases[] = {
        {"mark and space written as lengths", 564, 1692, {564, -1692}},
        {"mark and space written with signs", 564, -1692, {564, -1692}},
        {"space then mark written as lengths", -889, -889, {-889, 889}},
        {"space then mark written with signs", -889, 889, {-889, 889}},
        {"a zero second duration", 564, 0, {564, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BurstPair pair = BitBurst(c.first, c.second);
        EXPECT_EQ(pair.Mark, c.pair.Mark);
        EXPECT_EQ(pair.Space, c.pair.Space);
    }
}

// The bundled library with every ONE and ZERO line of its protocols written
// with signs: "ONE=1,3" becomes "ONE=1,-3", "ONE=-1,-1" becomes "ONE=-1,1".
std::string SignedLibrary(const test::TempDir& dir) {
    const std::string folder = dir.MakeFolder("Device Library");
    const std::regex bit(R"(^(ONE|ZERO)=(-?)([0-9.]+),(-?)([0-9.]+))");
    for (const auto& entry : fs::directory_iterator(test::BundledLibrary())) {
        std::string text;
        EXPECT_TRUE(ReadTextFile(entry.path().string(), text));
        if (entry.path().extension() == ".irp") {
            std::string written;
            for (size_t start = 0; start < text.size();) {
                size_t end = text.find('\n', start);
                end = end == std::string::npos ? text.size() : end + 1;
                std::string line = text.substr(start, end - start);
                std::smatch m;
                if (std::regex_search(line, m, bit)) {
                    EXPECT_EQ(m[2], m[4]) << entry.path() << ": " << line;
                    const std::string second = m[2] == "-" ? std::string(m[5]) : "-" + std::string(m[5]);
                    line = std::string(m[1]) + "=" + std::string(m[2]) + std::string(m[3]) + "," + second +
                           std::string(m.suffix());
                }
                written += line;
                start = end;
            }
            // SYMBOLS lines are written with signs already; ONE and ZERO stand in the rest.
            if (text.find("SYMBOLS=") == std::string::npos) {
                EXPECT_NE(written, text) << entry.path();
            }
            text = written;
        }
        dir.Write("Device Library/" + entry.path().filename().string(), text);
    }
    return folder;
}

TEST(BitSigns, EveryBundledDeviceSendsTheSameWithSignedBitTimings) {
    test::TempDir dir;
    const std::string library = SignedLibrary(dir);
    for (const std::string& file : ListFilesWithExtension(test::BundledLibrary(), ".dvc")) {
        // Cutting four characters takes off the extension: d.dvc is the device D.
        const std::string device = UpperCase(file.substr(0, file.size() - 4));
        if (device.rfind("RAW", 0) == 0) continue;  // raw devices have no bits
        SCOPED_TRACE(device);
        EXPECT_EQ(test::RenderDevice(device, 0, library), test::RenderDevice(device));
    }
}

// The device file's own ONE and ZERO must win over the protocol's, in either writing.
TEST(BitSigns, ADeviceFilesOneAndZeroLinesTakeBothWritings) {
    const struct {
        const char* name;
        const char* one;
        const char* zero;
    } cases[] = {
        {"as lengths", "ONE=1,2", "ZERO=1,1"},
        {"with signs", "ONE=1,-2", "ZERO=1,-1"},
    };
    std::vector<test::RenderedCode> rendered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.Write("Device Library/p.irp", "PROTOCOL=P\r\nTIMEBASE=500\r\nONE=1,3\r\nZERO=1,1\r\nFORM=F:4\r\n");
        dir.Write("Device Library/d.dvc",
                  "FORMAT=P\r\n" + std::string(c.one) + "\r\n" + c.zero + "\r\n[KEYCODES]\r\nK=5\r\n");
        const auto codes = test::RenderDevice("D", 0, dir.Path("Device Library"));
        ASSERT_EQ(codes.size(), 1u);
        // Function 5 in four bits goes out lowest bit first as 1, 0, 1, 0. With a timebase of 500
        // the device's ONE gives 500, -1000; the protocol's ONE=1,3 would have given -1500.
        EXPECT_EQ(codes[0].once, (std::vector<int32_t>{500, -1000, 500, -500, 500, -1000, 500, -500}));
    }
}

}  // namespace
}  // namespace corvale
