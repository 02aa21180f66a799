// What corvale export writes in each format for every bundled device, and for
// Auto Generate ranges of the bi-phase protocols, against golden files; a
// refusal is recorded there too (exit status and message).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "defs/Subroutines.h"
#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

std::string Library() { return "--library '" + test::BundledLibrary() + "'"; }

struct Format {
    const char* arguments;  // after "export"
    const char* folder;     // under tests/fixtures/export/
    const char* extension;
};
constexpr Format kFormats[] = {
    {"--to lircd", "lircd", ".conf"},
    {"--to flipper", "flipper", ".ir"},
    {"--to broadlink", "broadlink", ".txt"},
    {"--to broadlink --smartir", "smartir", ".json"},
    {"--to pronto-hex", "pronto-hex", ".txt"},
    {"--to home-assistant", "home-assistant", ".txt"},
    {"--to esphome", "esphome", ".yaml"},
    {"--to esphome-pronto", "esphome-pronto", ".yaml"},
    {"--to tasmota", "tasmota", ".txt"},
    {"--to tasmota-compact", "tasmota-compact", ".txt"},
    {"--to globalcache", "globalcache", ".txt"},
};

TEST(ExportGolden, EveryFormatOfEveryBundledDevice) {
    const auto devices = ListFilesWithExtension(test::BundledLibrary(), ".dvc");
    ASSERT_GE(devices.size(), 10u);
    for (const Format& format : kFormats) {
        for (const std::string& file : devices) {
            const std::string device = file.substr(0, file.size() - 4);
            SCOPED_TRACE(std::string(format.arguments) + " " + device);
            const auto result =
                test::RunCorvale(std::string("export ") + format.arguments + " " + Library() + " '" + device + "'");
            test::ExpectGolden(test::Recorded(result),
                               std::string("export/") + format.folder + "/" + device + format.extension);
        }
    }
}

// Ranges of codes without a device: the short Pronto forms and lircd.conf's
// bi-phase remotes come from these.
TEST(ExportGolden, EveryFormatOfAutoGenerateRanges) {
    const struct {
        const char* name;
        const char* arguments;
    } ranges[] = {
        {"rc5 range", "--format RC5 --device-code 3 --functions 12-15"},
        {"rc6 range", "--format RC6 --device-code 4 --functions 1-3"},
        {"nec1 range", "--format NEC1 --device-code 4 --functions 8-10"},
        {"sony12 range", "--format SONY12 --device-code 1 --functions 20-22"},
    };
    for (const Format& format : kFormats) {
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::string(format.arguments) + " " + range.name);
            const auto result =
                test::RunCorvale(std::string("export ") + format.arguments + " " + Library() + " " + range.arguments);
            test::ExpectGolden(test::Recorded(result),
                               std::string("export/") + format.folder + "/" + range.name + format.extension);
        }
    }
}

// Devices of the Flipper's protocols (tests/fixtures/export/devices/, in a
// copy of the bundled library): the Flipper's parsed entries come from these.
TEST(ExportGolden, EveryFormatOfDevicesOfTheFlippersProtocols) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    std::filesystem::copy(test::BundledLibrary(), library, std::filesystem::copy_options::recursive);
    const auto fixtures = std::filesystem::path(CORVALE_SOURCE_DIR) / "tests/fixtures/export/devices";
    const auto devices = ListFilesWithExtension(fixtures.string(), ".dvc");
    ASSERT_EQ(devices.size(), 2u);
    for (const std::string& file : devices)
        std::filesystem::copy(fixtures / file, std::filesystem::path(library) / file);
    for (const Format& format : kFormats) {
        for (const std::string& file : devices) {
            const std::string device = file.substr(0, file.size() - 4);
            SCOPED_TRACE(std::string(format.arguments) + " " + device);
            const auto result = test::RunCorvale(std::string("export ") + format.arguments + " --library '" + library +
                                                 "' '" + device + "'");
            test::ExpectGolden(test::Recorded(result, dir.Path()),
                               std::string("export/") + format.folder + "/" + device + format.extension);
        }
    }
}

}  // namespace
}  // namespace corvale
