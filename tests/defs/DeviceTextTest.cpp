// The library's own syntax written with DeviceText reads back as what was
// written: every bundled device, and every device the import makes of the
// export's golden files, read, written again and read once more.
#include <gtest/gtest.h>

#include <filesystem>

#include "defs/Device.h"
#include "defs/DeviceText.h"
#include "defs/ProtocolIndex.h"
#include "defs/Subroutines.h"
#include "import/Import.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;

TEST(DeviceText, KeyCodesInTheDeviceFileSyntax) {
    const struct {
        const char* name;
        KeyCodes codes;
        bool hex;
        const char* text;
    } cases[] = {
        {"a function code alone", {{{"", std::nullopt, 12, 0}}, {}, {}}, false, "12"},
        {"device, function and count", {{{"", 4, 8, 1}}, {{"", 4, 8, 1}}, {}}, false, "4,8,1;4,8,1"},
        {"another protocol's codes", {{{"RC6", 0, 60, 0}, {"", 1, 2, 3}}, {}, {}}, false, "(RC6):0,60/1,2,3"},
        {"hexadecimal numbers", {{{"", 0x1A, 0x2B, 2}}, {}, {}}, true, "1A,2B,2"},
        {"a number assignment", {{{"", 26, 21, 3}}, {{"", 26, 21, 1}}, {{"S", "73"}}}, false, "26,21,3,S=73;26,21,1"},
        {"raw data after a blank", LearnedKeyCodes(7, {9024, -4512}, {}), false, "7, O=[9024 -4512], R=[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCodesText(c.codes, c.hex), c.text);
    }
}

DeviceFile ReadDevice(const std::string& library, ProtocolIndex& index, const std::string& file) {
    std::string text;
    EXPECT_TRUE(ReadTextFile(JoinPath(library, file), text)) << file;
    test::ScriptedHost host;
    DeviceFile device = ReadDeviceFile(text, file, DeviceReadStart{}, ProtocolLibrary{library, &index}, host);
    EXPECT_TRUE(host.messages.empty()) << file << ": " << host.messages.front();
    return device;
}

void ExpectSameDevice(const DeviceFile& a, const DeviceFile& b) {
    EXPECT_EQ(a.Manufacturer, b.Manufacturer);
    EXPECT_EQ(a.Device, b.Device);
    EXPECT_EQ(a.Model, b.Model);
    EXPECT_EQ(a.Certified, b.Certified);
    EXPECT_EQ(a.FormatChoice, b.FormatChoice);
    EXPECT_EQ(a.RawListed, b.RawListed);
    EXPECT_EQ(a.MissingFormat, b.MissingFormat);
    EXPECT_EQ(a.ProtocolSettings, b.ProtocolSettings);
    EXPECT_EQ(a.Protocol.ProtocolName, b.Protocol.ProtocolName);
    EXPECT_EQ(a.Switches.SwitchVaries, b.Switches.SwitchVaries);
    EXPECT_EQ(a.Switches.VaryingSwitch, b.Switches.VaryingSwitch);
    EXPECT_EQ(a.Switches.FirstSwitch, b.Switches.FirstSwitch);
    EXPECT_EQ(a.Switches.SecondSwitch, b.Switches.SecondSwitch);
    ASSERT_EQ(a.KeyTable.size(), b.KeyTable.size());
    for (size_t k = 1; k < a.KeyTable.size(); ++k) {
        const KeyEntry &x = a.KeyTable[k], &y = b.KeyTable[k];
        SCOPED_TRACE(x.Label);
        EXPECT_EQ(x.Label, y.Label);
        EXPECT_EQ(x.RawData, y.RawData);
        EXPECT_EQ(x.KeyDefines, y.KeyDefines);
        EXPECT_EQ(x.DefineCount, y.DefineCount);
        EXPECT_EQ(x.OnceCount, y.OnceCount);
        ASSERT_EQ(x.Codes.size(), y.Codes.size());
        for (size_t i = 0; i < x.Codes.size(); ++i) {
            EXPECT_EQ(x.Codes[i].Protocol, y.Codes[i].Protocol);
            EXPECT_EQ(x.Codes[i].DeviceCode, y.Codes[i].DeviceCode);
            EXPECT_EQ(x.Codes[i].FunctionCode, y.Codes[i].FunctionCode);
            EXPECT_EQ(x.Codes[i].Count, y.Codes[i].Count);
        }
    }
}

TEST(DeviceText, DevicesWrittenAgainReadAsTheSameDeviceAndRenderTheSame) {
    test::TempDir dir;
    const std::string library = dir.MakeFolder("Device Library");
    fs::copy(test::BundledLibrary(), library, fs::copy_options::recursive);
    // The import's devices: of every lircd.conf, Flipper and Pronto hex file the export wrote.
    std::vector<std::string> files;
    for (const char* folder : {"lircd", "flipper", "pronto-hex"})
        for (const auto& entry :
             fs::directory_iterator(fs::path(CORVALE_SOURCE_DIR) / "tests/fixtures/export" / folder))
            files.push_back(entry.path().string());
    ImportOptions options;
    options.Library = library;
    const ImportResult imported = ImportFiles(options, files);
    // Every file, the RC6 remote whose rc6_mask falls on its data bits too.
    ASSERT_TRUE(imported.Messages.empty()) << imported.Messages[0];
    const auto devices = ListFilesWithExtension(library, ".dvc");
    ASSERT_GT(devices.size(), 50u);

    ProtocolIndex index;
    for (const std::string& file : devices) {
        SCOPED_TRACE(file);
        const DeviceFile device = ReadDevice(library, index, file);
        dir.Write("Device Library/zz written again.dvc", DeviceFileText(device));
        ExpectSameDevice(device, ReadDevice(library, index, "zz written again.dvc"));
        const std::string name = file.substr(0, file.size() - 4);
        const auto before = test::RunCorvale("render --library '" + library + "' '" + name + "'");
        const auto after = test::RunCorvale("render --library '" + library + "' 'zz written again'");
        EXPECT_EQ(after.status, before.status);
        EXPECT_EQ(after.out, before.out);
        EXPECT_EQ(after.err, before.err);
    }
}

}  // namespace
}  // namespace corvale
